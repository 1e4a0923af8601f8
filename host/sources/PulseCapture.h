#ifndef PULSE_CAPTURE_H
#define PULSE_CAPTURE_H

#include "sources/AudioSource.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

// What a sound server source is called: its name and what people read.
struct SoundSourceInfo {
	std::string		name;
	std::string		description;
};

// The sound of a source of the sound server (PulseAudio, or the pulse
// server of a PipeWire desktop), as it is captured. Read blocks until the
// server has sent enough, so whoever reads is paced by the sound itself.
class PulseCapture : public AudioSource {
public:
	// Asked while waiting on the server; true ends the wait.
	typedef std::function<bool()> CancelTest;

							PulseCapture();
	virtual					~PulseCapture();

	// Captures source, or the monitor of the default output when it is
	// empty, at the source's own rate in fragments of about fragmentFrames.
	// False with a one-line reason.
			bool			Open(const std::string& source,
								int32 fragmentFrames, CancelTest cancelled,
								std::string* error);

	// Fills all the frames asked for unless the wait is cancelled (then
	// what came, 0 for none) or the capture failed (then what came, and -1
	// on the next call, with Failure() saying why).
	virtual	int32			Read(int16* stereo, int32 frames);
	virtual	int32			SampleRate() const { return fRate; }
	// The source's description, as the desktop shows it.
	virtual	std::string		Name() const { return fDescription; }
	virtual	std::string		Path() const { return ""; }
	virtual	std::string		Failure() const { return fFailure; }

			const std::string& SourceName() const { return fSourceName; }

	// Every source of the server, in the server's order.
	static	bool			ListSources(std::vector<SoundSourceInfo>* sources,
								std::string* error);

private:
							PulseCapture(const PulseCapture&) = delete;
			PulseCapture&	operator=(const PulseCapture&) = delete;

			bool			_Connect(std::string* error);
			void			_Disconnect();
			// Waits, the server unlocked, until done() holds (asked with
			// it locked); false when cancelled or the server is lost.
			bool			_WaitFor(const std::function<bool()>& done);
			// Until the server calls back, or one slice of waiting.
			void			_Nap();
			bool			_Finish(pa_operation* operation);
			bool			_FindSource(const std::string& wanted,
								std::string* error);
			bool			_StartStream(int32 fragmentFrames,
								std::string* error);
			int32			_TakeCaptured(int16* stereo, int32 frames);
			bool			_ContextGood() const;
			bool			_StreamGood() const;

	static	void			_Wake(void* self);
	static	void			_ContextChanged(pa_context* context, void* self);
	static	void			_StreamChanged(pa_stream* stream, void* self);
	static	void			_Readable(pa_stream* stream, size_t bytes,
								void* self);

			pa_threaded_mainloop* fLoop;
			pa_context*		fContext;
			pa_stream*		fStream;
			CancelTest		fCancelled;

			std::mutex		fWakeLock;
			std::condition_variable fWakeUp;
			bool			fWoken;

			int32			fRate;
			std::string		fSourceName;
			std::string		fDescription;
			std::string		fFailure;
			// Captured but not read yet: the server hands out whole fragments.
			std::vector<int16> fPending;
			size_t			fPendingAt;
};

#endif
