#include "player/CardPacer.h"

#include "outputs/AudioOutput.h"
#include "player/PlayClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>


// A card whose queue stops moving for this long is given up on.
static const bigtime_t kLongestHeardWait = 2000000;


CardPacer::CardPacer(bool silent, PlayClock* clock, HeardHandler heard,
	StopCheck stopping, VolumeSource volume)
	:
	fSilent(silent),
	fClock(clock),
	fHeardHandler(heard),
	fStopping(stopping),
	fVolume(volume),
	fPausedRate(0)
{
}


CardPacer::~CardPacer()
{
}


bool
CardPacer::IsPlaying() const
{
	return fAudio && fAudio->IsOpen();
}


bool
CardPacer::Queue(const int16* buffer, int32 frames, int32 rate, int32 song,
	int64 songFrame)
{
	if (!_Hear(buffer, frames, rate))
		return false;
	fHeard.Push(buffer, frames, PlayClock::WallNow(), song, songFrame);
	DeliverHeard(false);
	return true;
}


bool
CardPacer::QueueEmptySong(int32 song)
{
	if (fHeard.IsEmpty())
		return false;
	fHeard.Push(NULL, 0, PlayClock::WallNow(), song);
	DeliverHeard(false);
	return true;
}


void
CardPacer::Pause()
{
	if (!IsPlaying())
		return;
	// A paused device would still have its thread feed the sound server
	// silence, as often as in play. The card is let go instead, and what
	// it had not begun to play is queued again on resume.
	fPausedRate = fAudio->SampleRate();
	HeardQueue::Buffer buffer;
	while (fHeard.Pop(&buffer))
		fUnheard.push_back(std::move(buffer));
	fAudio->Close();
	fHeard.Reset();
}


void
CardPacer::Resume()
{
	if (fPausedRate <= 0)
		return;
	int32 rate = fPausedRate;
	fPausedRate = 0;
	std::vector<HeardQueue::Buffer> unheard;
	unheard.swap(fUnheard);
	std::string error;
	if (!fAudio->Open(rate, &error)) {
		_PlaySilently(error);
		for (HeardQueue::Buffer& buffer : unheard) {
			fHeardHandler(buffer.samples.data(), buffer.frames, rate,
				buffer.song, buffer.songFrame);
		}
		fClock->Repace();
		return;
	}
	for (HeardQueue::Buffer& buffer : unheard) {
		fHeard.Push(buffer.samples.data(), buffer.frames, PlayClock::WallNow(),
			buffer.song, buffer.songFrame);
		fAudio->Play(_Scaled(buffer.samples.data(), buffer.frames),
			buffer.frames);
	}
}


void
CardPacer::Close()
{
	if (fAudio)
		fAudio->Close();
}


void
CardPacer::Finish(bool drain)
{
	if (drain && IsPlaying())
		fAudio->Drain();
	fAudio.reset();
}


const int16*
CardPacer::_Scaled(const int16* buffer, int32 frames)
{
	// The add-ons see the sound as it is; only the card plays it softer.
	double volume = fVolume();
	if (volume >= 1.0)
		return buffer;
	fScaled.assign(buffer, buffer + (size_t)frames * 2);
	for (int16& sample : fScaled)
		sample = (int16)std::lround(sample * volume);
	return fScaled.data();
}


void
CardPacer::Drop()
{
	if (IsPlaying())
		fAudio->Clear();
	fHeard.Reset();
	fUnheard.clear();
}


int64
CardPacer::_HeardFrame(bigtime_t emptySince) const
{
	int64 waiting = fAudio->QueuedFrames();
	int64 heard = HeardQueue::HeardFrame(fHeard.QueuedFrames(), waiting,
		fAudio->DeviceFrames());
	// With the queue empty only the device's buffer is left, and it plays
	// on at the sample rate.
	if (waiting == 0 && emptySince >= 0) {
		heard += (PlayClock::WallNow() - emptySince) * fAudio->SampleRate()
			/ 1000000;
	}
	return heard;
}


void
CardPacer::_Deliver(HeardQueue::Buffer& buffer)
{
	if (buffer.frames > 0)
		fDelays.Add(PlayClock::WallNow() - buffer.queuedAt);
	fHeardHandler(buffer.samples.data(), buffer.frames, fAudio->SampleRate(),
		buffer.song, buffer.songFrame);
}


void
CardPacer::_WaitForRoom(int32 frames, int32 rate)
{
	// Each wake-up both hands on the pictures now heard and fills the
	// card, so the wait ends when the next picture is due.
	while (!fAudio->HasRoom(frames) && !fStopping()) {
		DeliverHeard(false);
		bigtime_t timeout = -1;
		if (!fHeard.IsEmpty()) {
			timeout = std::max<bigtime_t>(1000,
				fHeard.FramesUntilDue(_HeardFrame(-1)) * 1000000 / rate);
		}
		fAudio->WaitForRoom(frames, timeout);
	}
	DeliverHeard(false);
}


void
CardPacer::DeliverHeard(bool untilEmpty)
{
	HeardQueue::Buffer buffer;
	if (!IsPlaying()) {
		fHeard.Reset();
		return;
	}
	// The last of the sound plays even if the card waits for more.
	if (untilEmpty)
		fAudio->Start();
	bigtime_t emptySince = -1;
	bigtime_t stuck = 0;
	int64 last = -1;
	for (;;) {
		if (emptySince < 0 && fAudio->QueuedFrames() == 0)
			emptySince = PlayClock::WallNow();
		int64 heard = _HeardFrame(emptySince);
		while (fHeard.PopDue(heard, &buffer))
			_Deliver(buffer);
		if (!untilEmpty || fHeard.IsEmpty())
			return;
		if (fStopping() || stuck >= kLongestHeardWait) {
			while (fHeard.Pop(&buffer))
				_Deliver(buffer);
			return;
		}
		bigtime_t nap = fHeard.FramesUntilDue(heard) * 1000000
			/ fAudio->SampleRate();
		nap = std::max<bigtime_t>(1000, std::min<bigtime_t>(nap, 20000));
		fAudio->Nap(nap);
		stuck = heard == last ? stuck + nap : 0;
		last = heard;
	}
}


bool
CardPacer::_Hear(const int16* buffer, int32 frames, int32 rate)
{
	if (fSilent || !fProblem.empty())
		return false;
	if (!fAudio) {
		fAudio.reset(new AudioOutput);
		fAudio->SetStopping(fStopping);
	}
	if (!fAudio->IsOpen() || fAudio->SampleRate() != rate) {
		// The last song's end is heard before the card changes its rate;
		// a run that ends meanwhile opens no card again.
		if (fAudio->IsOpen()) {
			DeliverHeard(true);
			fAudio->Drain();
		}
		if (fStopping())
			return false;
		fHeard.Reset();
		std::string error;
		if (!fAudio->Open(rate, &error)) {
			// Not an error: the pictures go on, paced by the wall clock.
			_PlaySilently(error);
			fClock->Repace();
			return false;
		}
	}
	_WaitForRoom(frames, rate);
	if (!fAudio->Play(_Scaled(buffer, frames), frames)) {
		_PlaySilently("the sound device stopped");
		// What it took will not be heard; its pictures go now.
		HeardQueue::Buffer queued;
		while (fHeard.Pop(&queued))
			_Deliver(queued);
		fAudio->Close();
		fClock->Repace();
		return false;
	}
	return true;
}


void
CardPacer::_PlaySilently(const std::string& why)
{
	fprintf(stderr, "orphix: warning: %s; playing silently\n", why.c_str());
	fProblem = why + "; playing silently";
}
