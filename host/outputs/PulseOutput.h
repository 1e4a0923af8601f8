#ifndef PULSE_OUTPUT_H
#define PULSE_OUTPUT_H

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

// A playback stream on the sound server (PulseAudio, or the pulse server
// of a PipeWire desktop), served entirely on the caller's thread: no
// thread of the library's or ours stands between the player and the
// server. Its buffer holds tens of milliseconds, so that neither side
// wakes much more often than the buffers go by, and the server tells how
// long what was written still has to go before it is heard.
class PulseOutput {
public:
	typedef std::function<bool()> StopCheck;

							PulseOutput();
							~PulseOutput();

	// False with one line in *error when no server answers or it refuses
	// the stream.
			bool			Open(int32 sampleRate, StopCheck stopping,
								std::string* error);
			void			Close();
			bool			IsOpen() const { return fStream != NULL; }

	// Frames the stream takes now without growing past its target.
			int32			Room() const;
	// Frames its buffer is meant to hold.
			int32			TargetFrames() const { return fTarget; }
	// Answers the server until the stream has room for frames, or for at
	// most timeout (less than 0: no limit but the stop check).
			void			WaitForRoom(int32 frames, bigtime_t timeout);
	// Answers the server for this long.
			void			Nap(bigtime_t duration);
	// False when the server or the stream failed. What is written may wait
	// for the next write to go with it while the stream has plenty.
			bool			Write(const int16* stereo, int32 frames);
	// Frames written and not yet heard, as the server's latency says.
			int64			WaitingFrames() const;
	// Waits until everything written was heard.
			void			Drain();
	// Drops what was written and not yet heard.
			void			Flush();
	// Plays what was written even if it is less than the server waits
	// for before it starts.
			void			Start();
			void			SetCorked(bool corked);
			bool			Failed() const;

private:
							PulseOutput(const PulseOutput&) = delete;
			PulseOutput&	operator=(const PulseOutput&) = delete;

			bool			_Good() const;
			bool			_Broken() const;
	// One round of the server's messages, waiting at most timeout for
	// the first.
			void			_Serve(bigtime_t timeout);
			bool			_Wait(const std::function<bool()>& done,
								bigtime_t timeout);
			void			_AskTiming();
			bool			_Send();
			int64			_ServerFrames() const;
			void			_Forget(struct pa_operation* operation);

	static	void			_PaceChanged(pa_stream* stream, void* self);

			pa_mainloop*	fLoop;
			pa_context*		fContext;
			pa_stream*		fStream;
			int32			fRate;
			int32			fTarget;
			// How much the server asks for at a time.
			int32			fAskedFrames;
			StopCheck		fStopping;
			// Written since the stream opened or was flushed: all of it is
			// taken as unheard until the server first says otherwise.
			int64			fWritten;
			bigtime_t		fTimingAskedAt;
			// Written by the caller, not yet sent.
			std::vector<int16> fPending;
};

#endif
