/*
 * Records from a sound server source through PulseAudio's threaded main loop and hands the sound
 * out as 16-bit stereo frames. Open connects, resolves the source, then starts the stream; Read
 * afterwards drains fragments until the request is filled. Server callbacks run on the loop's
 * thread and only set a flag and signal, while the calling thread does the work. Two locks are in
 * play: the loop's lock guards the PulseAudio objects, and fWakeLock guards fWoken. Waiting is
 * done with the loop unlocked, since callbacks need that lock to run.
 */
#include "sources/PulseCapture.h"

#include "shared/InputFile.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>


// How long one wait on the server lasts before the cancel test is asked
// again: short enough for a quit to feel immediate.
static const std::chrono::milliseconds kWaitSlice(50);


PulseCapture::PulseCapture()
	:
	fLoop(NULL),
	fContext(NULL),
	fStream(NULL),
	fWoken(false),
	fRate(0),
	fPendingAt(0)
{
}


PulseCapture::~PulseCapture()
{
	_Disconnect();
}


// Runs on the loop's thread with the loop locked. The flag stays set until _Nap clears it, so a
// signal that comes between a test and the wait is not lost.
void
PulseCapture::_Wake(void* self)
{
	PulseCapture* capture = (PulseCapture*)self;
	std::lock_guard<std::mutex> guard(capture->fWakeLock);
	capture->fWoken = true;
	capture->fWakeUp.notify_all();
}


void
PulseCapture::_ContextChanged(pa_context*, void* self)
{
	_Wake(self);
}


void
PulseCapture::_StreamChanged(pa_stream*, void* self)
{
	_Wake(self);
}


void
PulseCapture::_Readable(pa_stream*, size_t, void* self)
{
	_Wake(self);
}


bool
PulseCapture::_ContextGood() const
{
	return fContext != NULL
		&& PA_CONTEXT_IS_GOOD(pa_context_get_state(fContext));
}


bool
PulseCapture::_StreamGood() const
{
	return fStream != NULL && PA_STREAM_IS_GOOD(pa_stream_get_state(fStream));
}


// The test and the context state are read under one lock, and a finished test wins even if the
// context has just failed. The callbacks say only that something changed, so the test is asked
// again after each nap.
bool
PulseCapture::_WaitFor(const std::function<bool()>& done)
{
	for (;;) {
		pa_threaded_mainloop_lock(fLoop);
		bool finished = done();
		bool good = _ContextGood();
		pa_threaded_mainloop_unlock(fLoop);
		if (finished)
			return true;
		if (!good || (fCancelled && fCancelled()))
			return false;
		_Nap();
	}
}


// Must be called with the loop unlocked, or the callbacks could not run to end the wait early. A
// wake that arrived beforehand makes it return at once.
void
PulseCapture::_Nap()
{
	std::unique_lock<std::mutex> lock(fWakeLock);
	fWakeUp.wait_for(lock, kWaitSlice, [this] { return fWoken; });
	fWoken = false;
}


// Takes over the caller's reference to the operation. An unfinished one is cancelled so that its
// callback can no longer write to the caller's local variables, which are gone once the caller
// returns. NULL, from a request that could not be sent, counts as failure.
bool
PulseCapture::_Finish(pa_operation* operation)
{
	if (operation == NULL)
		return false;
	bool finished = _WaitFor([operation] {
		return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
	});
	pa_threaded_mainloop_lock(fLoop);
	if (!finished)
		pa_operation_cancel(operation);
	pa_operation_unref(operation);
	pa_threaded_mainloop_unlock(fLoop);
	return finished;
}


// On failure the loop and context may be left half set up; the caller clears them with _Disconnect
// or the destructor.
bool
PulseCapture::_Connect(std::string* error)
{
	fLoop = pa_threaded_mainloop_new();
	if (fLoop == NULL) {
		*error = "cannot listen: out of memory";
		return false;
	}
	fContext = pa_context_new(pa_threaded_mainloop_get_api(fLoop), "orphix");
	if (fContext == NULL) {
		*error = "cannot listen: out of memory";
		return false;
	}
	pa_context_set_state_callback(fContext, _ContextChanged, this);
	// Listening must not start a sound server of its own.
	if (pa_context_connect(fContext, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) < 0
		|| pa_threaded_mainloop_start(fLoop) < 0) {
		*error = std::string("cannot listen: no sound server (")
			+ pa_strerror(pa_context_errno(fContext)) + ")";
		return false;
	}
	bool ready = _WaitFor(
		[this] { return pa_context_get_state(fContext) == PA_CONTEXT_READY; });
	if (!ready) {
		// The loop's thread is running by now, so the context is read under the lock. PA_OK here
		// means that the wait was cancelled, not that the server refused.
		pa_threaded_mainloop_lock(fLoop);
		int code = pa_context_errno(fContext);
		pa_threaded_mainloop_unlock(fLoop);
		*error = code != PA_OK
			? std::string("cannot listen: no sound server (")
				+ pa_strerror(code) + ")"
			: std::string("cannot listen: stopped while connecting");
		return false;
	}
	return true;
}


// Safe to repeat, as fLoop is NULL afterwards. Callbacks are removed before disconnecting so that
// the teardown does not call back into this object.
void
PulseCapture::_Disconnect()
{
	if (fLoop == NULL)
		return;
	pa_threaded_mainloop_lock(fLoop);
	if (fStream != NULL) {
		pa_stream_set_state_callback(fStream, NULL, NULL);
		pa_stream_set_read_callback(fStream, NULL, NULL);
		pa_stream_disconnect(fStream);
		pa_stream_unref(fStream);
		fStream = NULL;
	}
	if (fContext != NULL) {
		pa_context_set_state_callback(fContext, NULL, NULL);
		pa_context_disconnect(fContext);
		pa_context_unref(fContext);
		fContext = NULL;
	}
	// The lock must be released first: stopping waits for the loop's thread to end, and that
	// thread needs the lock to finish.
	pa_threaded_mainloop_unlock(fLoop);
	pa_threaded_mainloop_stop(fLoop);
	pa_threaded_mainloop_free(fLoop);
	fLoop = NULL;
}


namespace {

struct SourceQuery {
	bool			found = false;
	std::string		name;
	std::string		description;
	uint32			rate = 0;
};


// Called for the entry found and again with eol set at the end of the list, or on an error. An
// unknown name therefore leaves found false.
void
SourceFound(pa_context*, const pa_source_info* info, int eol, void* data)
{
	SourceQuery* query = (SourceQuery*)data;
	if (eol != 0 || info == NULL)
		return;
	query->found = true;
	query->name = info->name != NULL ? info->name : "";
	query->description = info->description != NULL ? info->description
												   : query->name;
	query->rate = info->sample_spec.rate;
}


void
DefaultSinkFound(pa_context*, const pa_server_info* info, void* data)
{
	if (info != NULL && info->default_sink_name != NULL)
		*(std::string*)data = info->default_sink_name;
}


void
MonitorFound(pa_context*, const pa_sink_info* info, int eol, void* data)
{
	if (eol == 0 && info != NULL && info->monitor_source_name != NULL)
		*(std::string*)data = info->monitor_source_name;
}


void
SourceListed(pa_context*, const pa_source_info* info, int eol, void* data)
{
	if (eol != 0 || info == NULL || info->name == NULL)
		return;
	((std::vector<SoundSourceInfo>*)data)
		->push_back(SoundSourceInfo{info->name,
			info->description != NULL ? info->description : ""});
}

}	// namespace


// An empty name takes two lookups, from the default output to its monitor source, before the
// source itself is queried. When a request fails or is cancelled, error is left as it was and Open
// supplies the text.
bool
PulseCapture::_FindSource(const std::string& wanted, std::string* error)
{
	std::string name = wanted;
	if (name.empty()) {
		std::string sink;
		pa_threaded_mainloop_lock(fLoop);
		pa_operation* operation = pa_context_get_server_info(fContext,
			DefaultSinkFound, &sink);
		pa_threaded_mainloop_unlock(fLoop);
		if (!_Finish(operation))
			return false;
		if (sink.empty()) {
			*error = "cannot listen: the sound server has no default output";
			return false;
		}
		pa_threaded_mainloop_lock(fLoop);
		operation = pa_context_get_sink_info_by_name(fContext, sink.c_str(),
			MonitorFound, &name);
		pa_threaded_mainloop_unlock(fLoop);
		if (!_Finish(operation))
			return false;
		if (name.empty()) {
			*error = "cannot listen: the default output '" + EscapedBytes(sink)
				+ "' has no monitor source";
			return false;
		}
	}

	SourceQuery query;
	pa_threaded_mainloop_lock(fLoop);
	pa_operation* operation = pa_context_get_source_info_by_name(fContext,
		name.c_str(), SourceFound, &query);
	pa_threaded_mainloop_unlock(fLoop);
	if (!_Finish(operation))
		return false;
	if (!query.found) {
		*error = "cannot listen: unknown source '" + EscapedBytes(name)
			+ "' (orphix --sources lists them)";
		return false;
	}
	// The server's own name for the source is kept, and its rate is what the stream will ask for.
	fSourceName = query.name;
	fDescription = query.description;
	fRate = (int32)query.rate;
	return true;
}


bool
PulseCapture::_StartStream(int32 fragmentFrames, std::string* error)
{
	// The server converts whatever channels and sample format the source has to native-endian
	// 16-bit stereo.
	pa_sample_spec sampleFormat;
	sampleFormat.format = PA_SAMPLE_S16NE;
	sampleFormat.rate = (uint32_t)fRate;
	sampleFormat.channels = 2;
	pa_channel_map map;
	pa_channel_map_init_stereo(&map);

	pa_buffer_attr attributes;
	// The value -1 leaves a setting to the server. Only fragsize matters here, in bytes: 1024
	// frames of two 2-byte samples make 4096.
	attributes.maxlength = (uint32_t)-1;
	attributes.tlength = (uint32_t)-1;
	attributes.prebuf = (uint32_t)-1;
	attributes.minreq = (uint32_t)-1;
	attributes.fragsize = (uint32_t)fragmentFrames * 4;

	pa_threaded_mainloop_lock(fLoop);
	fStream = pa_stream_new(fContext, "Listening", &sampleFormat, &map);
	int result = -1;
	if (fStream != NULL) {
		pa_stream_set_state_callback(fStream, _StreamChanged, this);
		pa_stream_set_read_callback(fStream, _Readable, this);
		// A source that goes away ends the listening; the server would
		// otherwise move us on to whatever it picks, a microphone perhaps.
		result = pa_stream_connect_record(fStream, fSourceName.c_str(),
			&attributes,
			(pa_stream_flags_t)(PA_STREAM_ADJUST_LATENCY
				| PA_STREAM_DONT_MOVE));
	}
	int code = pa_context_errno(fContext);
	pa_threaded_mainloop_unlock(fLoop);
	if (result < 0) {
		*error = "cannot listen to '" + EscapedBytes(fSourceName)
			+ "': " + pa_strerror(code);
		return false;
	}
	// Waits for any state but CREATING, which includes failure, so READY is tested separately
	// below.
	bool ready = _WaitFor(
		[this] { return pa_stream_get_state(fStream) != PA_STREAM_CREATING; });
	pa_threaded_mainloop_lock(fLoop);
	ready = ready && pa_stream_get_state(fStream) == PA_STREAM_READY;
	code = pa_context_errno(fContext);
	pa_threaded_mainloop_unlock(fLoop);
	if (!ready) {
		*error = "cannot listen to '" + EscapedBytes(fSourceName)
			+ "': " + pa_strerror(code);
		return false;
	}
	return true;
}


bool
PulseCapture::Open(const std::string& source, int32 fragmentFrames,
	CancelTest cancelled, std::string* error)
{
	fCancelled = cancelled;
	if (!_Connect(error)) {
		_Disconnect();
		return false;
	}
	// An error still empty here means that a request was cancelled or lost; this relies on the
	// caller passing in an empty string.
	if (!_FindSource(source, error) || !_StartStream(fragmentFrames, error)) {
		if (error->empty()) {
			*error = _ContextGood()
				? "cannot listen: stopped while connecting"
				: "cannot listen: the sound server went away";
		}
		_Disconnect();
		return false;
	}
	return true;
}


// Call with the loop locked. It never waits: it returns fewer frames than asked when the server
// has nothing more. Leftovers go out first, so with 300 samples pending and 100 frames wanted, 200
// samples are copied and 100 stay for the next call.
int32
PulseCapture::_TakeCaptured(int16* stereo, int32 frames)
{
	int32 taken = 0;
	while (taken < frames) {
		if (fPendingAt < fPending.size()) {
			size_t samples = std::min(fPending.size() - fPendingAt,
				(size_t)(frames - taken) * 2);
			memcpy(stereo + (size_t)taken * 2, fPending.data() + fPendingAt,
				samples * sizeof(int16));
			fPendingAt += samples;
			taken += (int32)(samples / 2);
			continue;
		}
		const void* data = NULL;
		size_t bytes = 0;
		// Zero bytes means an empty buffer, for which there is no fragment to drop.
		if (!_StreamGood() || pa_stream_peek(fStream, &data, &bytes) < 0
			|| bytes == 0) {
			break;
		}
		// A hole is sound the server lost: it is heard as silence.
		size_t samples = bytes / sizeof(int16);
		fPending.assign(samples, 0);
		if (data != NULL)
			memcpy(fPending.data(), data, samples * sizeof(int16));
		fPendingAt = 0;
		// Dropping invalidates data, so it comes after the copy. Holes have to be dropped too, or
		// the next peek would return them again.
		pa_stream_drop(fStream);
		// An odd sample would tear every later frame in two.
		if (fPending.size() % 2 != 0)
			fPending.pop_back();
	}
	return taken;
}


int32
PulseCapture::Read(int16* stereo, int32 frames)
{
	if (fLoop == NULL || frames <= 0)
		return fLoop == NULL ? -1 : 0;
	int32 filled = 0;
	for (;;) {
		pa_threaded_mainloop_lock(fLoop);
		filled += _TakeCaptured(stereo + (size_t)filled * 2, frames - filled);
		bool contextGood = _ContextGood();
		bool streamGood = _StreamGood();
		pa_threaded_mainloop_unlock(fLoop);
		if (filled == frames)
			return filled;
		// Frames already gathered are delivered before the failure shows: this call returns them,
		// and the next finds nothing and returns -1.
		if (!contextGood || !streamGood) {
			if (fFailure.empty()) {
				fFailure = !contextGood
					? "cannot listen: the sound server went away"
					: "cannot listen: source '" + fSourceName + "' went away";
			}
			return filled > 0 ? filled : -1;
		}
		if (fCancelled && fCancelled())
			return filled;
		// A server that stalls is waited for: it loses nothing of ours.
		_Nap();
	}
}


bool
PulseCapture::ListSources(std::vector<SoundSourceInfo>* sources,
	std::string* error)
{
	// A temporary connection without a stream or cancel test; its destructor disconnects on
	// return.
	PulseCapture capture;
	if (!capture._Connect(error)) {
		capture._Disconnect();
		return false;
	}
	pa_threaded_mainloop_lock(capture.fLoop);
	pa_operation* operation = pa_context_get_source_info_list(capture.fContext,
		SourceListed, sources);
	pa_threaded_mainloop_unlock(capture.fLoop);
	if (!capture._Finish(operation)) {
		*error = "cannot list sources: the sound server went away";
		return false;
	}
	return true;
}
