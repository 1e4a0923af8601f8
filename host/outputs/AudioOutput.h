#ifndef AUDIO_OUTPUT_H
#define AUDIO_OUTPUT_H

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>

class PulseOutput;

// The sound card: 16-bit interleaved stereo, on the sound server where
// one answers (unless SDL_AUDIODRIVER names another driver), else through
// SDL. Through SDL, Play() keeps a little queued and waits while there is
// more, so the caller goes at the pace of the sound actually heard; on the
// server the caller waits for room itself (HasRoom, WaitForRoom), which
// lets it hand on pictures in the same wake-ups.
class AudioOutput {
public:
							AudioOutput();
							~AudioOutput();

	// False with one line in *error when there is no device to play on.
			bool			Open(int32 sampleRate, std::string* error);
			void			Close();
			bool			IsOpen() const;
			int32			SampleRate() const { return fRate; }

	// Queues the frames; through SDL, then waits until no more than the
	// lead is queued. False when the device failed.
			bool			Play(const int16* stereo, int32 frames);
	// Whether Play takes the frames now without the queue growing past
	// what the device means to hold.
			bool			HasRoom(int32 frames) const;
	// Sleeps until HasRoom(frames), at most timeout (less than 0: as long
	// as it takes), or less when the room comes while the queue runs low.
			void			WaitForRoom(int32 frames, bigtime_t timeout);
	// Sleeps, the device served meanwhile where it needs it.
			void			Nap(bigtime_t duration);
	// Plays what is queued even if it is less than the device waits for
	// before it starts.
			void			Start();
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
			std::unique_ptr<PulseOutput> fServer;
};

#endif
