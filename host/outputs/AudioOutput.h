#ifndef AUDIO_OUTPUT_H
#define AUDIO_OUTPUT_H

#include <SupportDefs.h>

#include <functional>
#include <string>

// The sound card, through SDL: 16-bit interleaved stereo. Play() keeps a
// little queued and waits while there is more, so the caller goes at the
// pace of the sound actually heard.
class AudioOutput {
public:
							AudioOutput();
							~AudioOutput();

	// False with one line in *error when there is no device to play on.
			bool			Open(int32 sampleRate, std::string* error);
			void			Close();
			bool			IsOpen() const { return fDevice != 0; }
			int32			SampleRate() const { return fRate; }

	// Queues the frames, then waits until no more than the lead is queued.
	// False when the device failed.
			bool			Play(const int16* stereo, int32 frames);
	// Waits until everything queued was heard.
			void			Drain();
	// Drops what is queued and not yet heard.
			void			Clear();
	// Holds the sound where it is, or lets it go on.
			void			SetPaused(bool paused);
	// How much is queued and not yet heard.
			bigtime_t		Queued() const;
	// The same in frames.
			int64			QueuedFrames() const;
	// Frames the device takes from the queue at a time: gone from Queued()
	// but not yet heard.
			int32			DeviceFrames() const { return fDeviceFrames; }

			void			SetLead(bigtime_t lead) { fLead = lead; }
	// Play and Drain stop waiting as soon as this says the run ends, so
	// that a slow or stalled card never holds up quitting.
			void			SetStopping(std::function<bool()> stopping)
								{ fStopping = std::move(stopping); }

private:
			void			_WaitBelow(bigtime_t level);

			uint32			fDevice;
			int32			fRate;
			int32			fDeviceFrames;
			bigtime_t		fLead;
			bool			fSubsystem;
			std::function<bool()> fStopping;
};

#endif
