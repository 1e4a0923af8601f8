#include "outputs/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>


// What the stream and the server's output hold together: tens of
// milliseconds, as desktop players keep, the server asking for more about
// twenty times a second. Writes go in the same steps.
static const bigtime_t kTargetLatency = 120000;
static const bigtime_t kAskEvery = 46000;
// A server that does not answer within this long is given up on.
static const bigtime_t kLongestAnswer = 3000000;
// A drain that makes no progress is given up on after this long.
static const bigtime_t kLongestDrain = 2000000;
// How often the server is asked where it plays. Between answers the
// library counts on at the sample rate, which is what the card does too.
static const bigtime_t kTimingEvery = 1000000;
// One wait at most, so that a stop is seen at once.
static const bigtime_t kWaitSlice = 50000;


static bigtime_t
now()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}


PulseOutput::PulseOutput()
	:
	fLoop(NULL),
	fContext(NULL),
	fStream(NULL),
	fRate(0),
	fTarget(0),
	fAskedFrames(0),
	fWritten(0),
	fTimingAskedAt(0)
{
}


PulseOutput::~PulseOutput()
{
	Close();
}


bool
PulseOutput::_Good() const
{
	return fContext != NULL
		&& pa_context_get_state(fContext) == PA_CONTEXT_READY && fStream != NULL
		&& pa_stream_get_state(fStream) == PA_STREAM_READY;
}


bool
PulseOutput::_Broken() const
{
	return fContext == NULL
		|| !PA_CONTEXT_IS_GOOD(pa_context_get_state(fContext))
		|| (fStream != NULL
			&& !PA_STREAM_IS_GOOD(pa_stream_get_state(fStream)));
}


bool
PulseOutput::Failed() const
{
	return fLoop == NULL || !_Good();
}


void
PulseOutput::_Serve(bigtime_t timeout)
{
	if (pa_mainloop_prepare(fLoop, (int)std::max<bigtime_t>(timeout, 0)) < 0)
		return;
	if (pa_mainloop_poll(fLoop) < 0)
		return;
	pa_mainloop_dispatch(fLoop);
	if (fStream != NULL && _Good() && now() - fTimingAskedAt >= kTimingEvery)
		_AskTiming();
}


bool
PulseOutput::_Wait(const std::function<bool()>& done, bigtime_t timeout)
{
	bigtime_t until = now() + timeout;
	for (;;) {
		if (done())
			return true;
		bigtime_t left = until - now();
		if (_Broken() || left <= 0 || (fStopping && fStopping()))
			return false;
		_Serve(std::min(left, kWaitSlice));
	}
}


void
PulseOutput::_Forget(pa_operation* operation)
{
	if (operation != NULL)
		pa_operation_unref(operation);
}


bool
PulseOutput::Open(int32 sampleRate, StopCheck stopping, std::string* error)
{
	Close();
	fStopping = stopping;
	fRate = sampleRate;
	fLoop = pa_mainloop_new();
	if (fLoop != NULL)
		fContext = pa_context_new(pa_mainloop_get_api(fLoop), "orphix");
	if (fContext == NULL) {
		*error = "no sound: out of memory";
		Close();
		return false;
	}
	// Playing starts no sound server: without one the card is asked.
	if (pa_context_connect(fContext, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) < 0) {
		*error = std::string("no sound server (")
			+ pa_strerror(pa_context_errno(fContext)) + ")";
		Close();
		return false;
	}
	if (!_Wait(
			[this] {
				return pa_context_get_state(fContext) == PA_CONTEXT_READY;
			},
			kLongestAnswer)) {
		*error = "no sound server";
		Close();
		return false;
	}

	pa_sample_spec format;
	format.format = PA_SAMPLE_S16NE;
	format.rate = (uint32_t)sampleRate;
	format.channels = 2;
	pa_channel_map map;
	pa_channel_map_init_stereo(&map);
	pa_buffer_attr attributes;
	attributes.maxlength = (uint32_t)-1;
	attributes.tlength = (uint32_t)pa_usec_to_bytes(kTargetLatency, &format);
	attributes.prebuf = (uint32_t)-1;
	attributes.minreq = (uint32_t)pa_usec_to_bytes(kAskEvery, &format);
	attributes.fragsize = (uint32_t)-1;

	pa_proplist* properties = pa_proplist_new();
	pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
	fStream = pa_stream_new_with_proplist(fContext, "Music", &format, &map,
		properties);
	pa_proplist_free(properties);
	// The server sets its own latency to what the stream holds; where it
	// plays is asked now and then, not after every write, and counted on
	// by the library in between.
	bool ready = fStream != NULL
		&& pa_stream_connect_playback(fStream, NULL, &attributes,
			   (pa_stream_flags_t)(PA_STREAM_ADJUST_LATENCY
				   | PA_STREAM_INTERPOLATE_TIMING),
			   NULL, NULL)
			>= 0
		&& _Wait(
			[this] { return pa_stream_get_state(fStream) == PA_STREAM_READY; },
			kLongestAnswer);
	if (!ready) {
		*error = std::string("the sound server refused the stream (")
			+ pa_strerror(pa_context_errno(fContext)) + ")";
		Close();
		return false;
	}
	// Where it plays changes pace when it starts or runs dry, and the
	// library counts on from the last answer only.
	pa_stream_set_started_callback(fStream, _PaceChanged, this);
	pa_stream_set_underflow_callback(fStream, _PaceChanged, this);
	const pa_buffer_attr* got = pa_stream_get_buffer_attr(fStream);
	fTarget = (int32)((got != NULL && got->tlength > 0 ? got->tlength
													   : attributes.tlength)
		/ 4);
	fAskedFrames = got != NULL && got->minreq > 0 ? (int32)(got->minreq / 4)
												  : 0;
	_AskTiming();
	return true;
}


void
PulseOutput::_PaceChanged(pa_stream*, void* self)
{
	((PulseOutput*)self)->_AskTiming();
}


void
PulseOutput::Close()
{
	if (fLoop == NULL)
		return;
	if (fStream != NULL) {
		pa_stream_set_started_callback(fStream, NULL, NULL);
		pa_stream_set_underflow_callback(fStream, NULL, NULL);
		pa_stream_disconnect(fStream);
		pa_stream_unref(fStream);
		fStream = NULL;
	}
	if (fContext != NULL) {
		pa_context_disconnect(fContext);
		pa_context_unref(fContext);
		fContext = NULL;
	}
	pa_mainloop_free(fLoop);
	fLoop = NULL;
	fPending.clear();
	fWritten = 0;
	fTarget = 0;
	fAskedFrames = 0;
}


void
PulseOutput::_AskTiming()
{
	_Forget(pa_stream_update_timing_info(fStream, NULL, NULL));
	fTimingAskedAt = now();
}


int32
PulseOutput::Room() const
{
	if (fLoop == NULL || !_Good())
		return 0;
	size_t bytes = pa_stream_writable_size(fStream);
	size_t pending = fPending.size() / 2;
	if (bytes == (size_t)-1 || bytes / 4 <= pending)
		return 0;
	return (int32)std::min<size_t>(bytes / 4 - pending, INT32_MAX);
}


void
PulseOutput::WaitForRoom(int32 frames, bigtime_t timeout)
{
	if (fLoop == NULL)
		return;
	int32 wanted = std::min(frames, fTarget);
	bigtime_t until = timeout >= 0 ? now() + timeout : -1;
	// What was held back goes now: the server has asked for it, and asks
	// for no more until it has it.
	if (Room() < wanted && _Good() && !_Send())
		return;
	for (;;) {
		if (Room() >= wanted || _Broken() || (fStopping && fStopping()))
			return;
		bigtime_t left = until >= 0 ? until - now() : kWaitSlice;
		if (left <= 0)
			return;
		_Serve(std::min(left, kWaitSlice));
	}
}


void
PulseOutput::Nap(bigtime_t duration)
{
	if (fLoop == NULL)
		return;
	bigtime_t until = now() + duration;
	for (bigtime_t left = duration; left > 0 && !_Broken();
		 left = until - now()) {
		_Serve(std::min(left, kWaitSlice));
	}
}


bool
PulseOutput::Write(const int16* stereo, int32 frames)
{
	if (fLoop == NULL || !_Good())
		return false;
	if (frames > 0)
		fPending.insert(fPending.end(), stereo, stereo + (size_t)frames * 2);
	int32 pending = (int32)(fPending.size() / 2);
	// Held back while the stream still has plenty to play.
	if (pending > 0
		&& (pending >= fAskedFrames || _ServerFrames() < fAskedFrames)) {
		if (!_Send())
			return false;
	}
	return true;
}


bool
PulseOutput::_Send()
{
	if (fPending.empty())
		return true;
	size_t bytes = fPending.size() * sizeof(int16);
	if (pa_stream_write(fStream, fPending.data(), bytes, NULL, 0,
			PA_SEEK_RELATIVE)
		!= 0) {
		return false;
	}
	fWritten += (int64)(fPending.size() / 2);
	fPending.clear();
	if (now() - fTimingAskedAt >= kTimingEvery)
		_AskTiming();
	// Sent now, not when we next wait.
	pa_mainloop_iterate(fLoop, 0, NULL);
	return true;
}


// What the server holds and has not played.
int64
PulseOutput::_ServerFrames() const
{
	pa_usec_t latency = 0;
	int negative = 0;
	// Until the server has said where it plays, nothing counts as heard.
	if (pa_stream_get_latency(fStream, &latency, &negative) < 0)
		return fWritten;
	// Played past the end of what was written: all of it was heard.
	if (negative != 0)
		return 0;
	// Run dry, the stream stands still and the library counts what the
	// server's output held then as still to come; it has been heard.
	const pa_timing_info* timing = pa_stream_get_timing_info(fStream);
	if (timing != NULL && !timing->playing
		&& timing->read_index >= timing->write_index)
		return 0;
	return (int64)(latency * (uint64)fRate / 1000000);
}


int64
PulseOutput::WaitingFrames() const
{
	if (fLoop == NULL || !_Good())
		return 0;
	return _ServerFrames() + (int64)(fPending.size() / 2);
}


void
PulseOutput::Drain()
{
	if (fLoop == NULL || !_Good() || !_Send())
		return;
	pa_operation* operation = pa_stream_drain(fStream, NULL, NULL);
	if (operation == NULL)
		return;
	// The wait is for what is queued to be heard, and a little more.
	bigtime_t longest = WaitingFrames() * 1000000 / std::max(fRate, 1)
		+ kLongestDrain;
	bool done = _Wait(
		[operation] {
			return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
		},
		longest);
	if (!done)
		pa_operation_cancel(operation);
	pa_operation_unref(operation);
}


void
PulseOutput::Flush()
{
	if (fLoop == NULL || !_Good())
		return;
	fPending.clear();
	_Forget(pa_stream_flush(fStream, NULL, NULL));
	fWritten = 0;
	_AskTiming();
	pa_mainloop_iterate(fLoop, 0, NULL);
}


void
PulseOutput::Start()
{
	if (fLoop == NULL || !_Good() || !_Send())
		return;
	_Forget(pa_stream_trigger(fStream, NULL, NULL));
	_AskTiming();
	pa_mainloop_iterate(fLoop, 0, NULL);
}


void
PulseOutput::SetCorked(bool corked)
{
	if (fLoop == NULL || !_Good())
		return;
	_Forget(pa_stream_cork(fStream, corked ? 1 : 0, NULL, NULL));
	pa_mainloop_iterate(fLoop, 0, NULL);
}
