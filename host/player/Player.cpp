#include "player/Player.h"

#include "outputs/AudioOutput.h"
#include "session/MediaPlayerWatcher.h"
#include "session/SessionBus.h"
#include "shared/InputFile.h"
#include "shared/PlaybackObserver.h"
#include "sources/DemoTune.h"
#include "sources/ListenSource.h"
#include "sources/PulseCapture.h"
#include "sources/SoundFile.h"
#include "windows/MainWindow.h"
#include "windows/SongView.h"

#include <AppDefs.h>
#include <Clock.h>
#include <Display.h>
#include <KeyStroke.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>


using BPrivate::Clock;
using BPrivate::Display;

// A card whose queue stops moving for this long is given up on.
static const bigtime_t kLongestHeardWait = 2000000;
// A paused or stopped player on the desktop is woken by every request; it
// looks again now and then all the same.
static const bigtime_t kIdleWait = 1000000;
// Bars at the top fall in a third of a second; this is for any gravity.
static const double kLongestFall = 2.0;
// How long listening waits for the media players to say what they play,
// so that the first name is already theirs.
static const std::chrono::milliseconds kPlayersAnswer(1000);


static bigtime_t
WallNow()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch()).count();
}


Player::Player(const Options& options, const Script& script,
	MainWindow* window, PlayerRequests* requests)
	:
	fOptions(options),
	fScript(script),
	fWindow(window),
	fWindowMessenger(window),
	fRequests(requests),
	fController(new HostController(options.settings.empty()
		? PreferenceStore::DefaultFolder() : options.settings)),
	fAddOns(fController.get(), window,
		[this](const std::string& message) { _Fail(message); }),
	fRecorder(options.seconds),
	fAudioFailed(false),
	fPausedRate(0),
	fNextTimeUpdate(0),
	fDemo(false),
	fIndex(0),
	fSettings(options.settings.empty()
		? PreferenceStore::DefaultFolder() : options.settings),
	fStoredVolume(1.0),
	fObserver(NULL),
	fBus(NULL),
	fSong(-1),
	fSongFrame(0),
	fNextEvent(0),
	fAudioTime(0),
	fTimeline(0),
	fReadTime(0),
	fClockTime(0),
	fWallStart(0),
	fLimit(options.seconds),
	fStop(false),
	fRepace(false),
	fStatus(0)
{
	if (window != NULL)
		fSongMessenger = BMessenger(window->Song());
	fController->SetAdaptiveLevels(options.adaptiveLevels);
	fController->SetQuitHandler([requests] { requests->Wake(); });
}


Player::~Player()
{
}


void
Player::_Fail(const std::string& message)
{
	fprintf(stderr, "orphix: %s\n", message.c_str());
	fStatus = 1;
}


void
Player::_FillPlaylist()
{
	fDemo = fOptions.files.empty();
	// A stop asked for while a large folder or a playlist bomb is walked
	// ends the walk at once.
	fPlaylist.SetStopCheck([this] {
		return fRequests->StopRequested() || fController->QuitRequested();
	});
	std::vector<std::string> problems;
	fPlaylist.Add(fOptions.files, &problems);
	for (const std::string& problem : problems)
		_Fail(problem);
}


int32
Player::_CountSongs() const
{
	return fPlaylist.CountSongs() + (fDemo ? 1 : 0);
}


std::unique_ptr<AudioSource>
Player::_OpenSong(int32 index, std::string* error)
{
	if (fDemo) {
		if (index == 0)
			return std::unique_ptr<AudioSource>(new DemoTune);
		index--;
	}
	std::unique_ptr<SoundFile> sound(new SoundFile);
	if (!sound->Open(fPlaylist.SongAt(index).c_str(), error))
		return nullptr;
	return sound;
}


int
Player::Run()
{
	fSettings.Load();
	fStoredVolume = fSettings.Number("volume", 1.0, 0.0, 1.0);
	if (fStoredVolume != fControl.Volume()) {
		PlaybackCommand command;
		command.kind = PlaybackCommand::kSetVolume;
		command.volume = fStoredVolume;
		fControl.Apply(command, PlaybackControl::Song());
	}
	fAddOns.Load(fOptions);

	if (!fOptions.record.empty()) {
		std::string error;
		if (!fRecorder.Start(fOptions.record, &error))
			_Fail(error);
	}

	_Settle();
	while (!fStop && fNextEvent < fScript.Events().size()
		&& fScript.Events()[fNextEvent].time <= 0) {
		_RunEvent(fScript.Events()[fNextEvent++]);
	}
	fWallStart = WallNow();

	if (fOptions.listen)
		_Listen();
	else
		_PlayFiles();
	// What is still in the card's queue is drawn as it is heard, or at once
	// when the user stopped, as the card's queue is then dropped.
	_DeliverHeard(!fRequests->StopRequested() && !fController->QuitRequested());
	fControl.Stop();
	_Publish();
	fHeardDelays.Write();

	_Settle();
	for (; fNextEvent < fScript.Events().size(); fNextEvent++) {
		const ScriptEvent& event = fScript.Events()[fNextEvent];
		if (event.kind == ScriptEvent::kScreenshot) {
			fprintf(stderr, "orphix: warning: %s:%d: playback ended at "
				"%.2f s, before this screenshot\n",
				EscapedBytes(fOptions.script).c_str(),
				(int)event.line, fAudioTime);
		}
	}
	if (!fOptions.screenshot.empty())
		_Screenshot(fOptions.screenshot);
	std::string error;
	if (!fRecorder.Finish(fClockTime, &error))
		_Fail(error);

	// The end of the song is still in the card's queue.
	if (fAudio && fAudio->IsOpen() && !fRequests->StopRequested()
		&& !fController->QuitRequested())
		fAudio->Drain();
	fAudio.reset();

	fAddOns.Unload();
	if (fControl.Volume() != fStoredVolume)
		fSettings.SetNumber("volume", fControl.Volume());
	// Each failure has been reported as it happened; the run has lost them.
	if (fController->Preferences().StoreFailed() || !fSettings.Save())
		fStatus = 1;
	if (fWindowMessenger.LockTarget())
		fWindow->Quit();
	fWindow = NULL;
	return fStatus;
}


void
Player::_PlayFiles()
{
	_FillPlaylist();
	if (fRecorder.IsRecording()) {
		// How long the whole run is, for the progress bar.
		bigtime_t total = 0;
		for (int32 i = 0; i < _CountSongs()
				&& !fRequests->StopRequested(); i++) {
			std::string ignored;
			std::unique_ptr<AudioSource> probe = _OpenSong(i, &ignored);
			if (probe && probe->CountFrames() > 0)
				total += probe->CountFrames() * 1000000 / probe->SampleRate();
		}
		fRecorder.SetTotal(total);
	}
	_PlayList();
}


void
Player::_Listen()
{
	PulseCapture capture;
	std::string error;
	auto stopping = [this] {
		return fRequests->StopRequested() || fController->QuitRequested();
	};
	if (!capture.Open(fOptions.source, fOptions.bufferFrames, stopping,
			&error)) {
		if (!stopping())
			_Fail(error);
		return;
	}
	std::unique_ptr<MediaPlayerWatcher> players;
	if (fBus != NULL) {
		players.reset(new MediaPlayerWatcher(*fBus));
		players->WaitUntilKnown(kPlayersAnswer);
	}
	MediaPlayerWatcher* watcher = players.get();
	ListenSource source(capture, [watcher] {
		return watcher != NULL ? watcher->Playing() : std::string();
	});
	fControl.Play();
	_Play(source, -1);
}


void
Player::_PlayList()
{
	fIndex = 0;
	fControl.Play();
	// Previous skips back past a song that cannot be played.
	bool backwards = false;
	while (!fStop) {
		if (fIndex >= _CountSongs()
			|| fControl.Status() == PlaybackState::kStopped) {
			// Headless runs end with the playlist, as do those without a
			// display; a window stays open.
			if (fOptions.headless || fOptions.windowless) {
				// The bars fall after the last sound is heard.
				_DeliverHeard(true);
				_FallSilent();
				break;
			}
			_WaitStopped();
			continue;
		}
		std::string error;
		std::unique_ptr<AudioSource> source = _OpenSong(fIndex, &error);
		if (!source) {
			// Said once: it leaves the playlist, so that the count and the
			// numbers are of what plays, and no later pass tries it again.
			_Fail(error);
			_RemoveSong(fIndex);
			if (backwards && fIndex > 0)
				fIndex--;
			_Publish();
			continue;
		}
		backwards = false;
		bigtime_t total = source->CountFrames() >= 0 && source->SampleRate() > 0
			? source->CountFrames() * 1000000 / source->SampleRate() : -1;
		switch (_Play(*source, total)) {
			case kGoOn:
			case kEnded:
				fIndex++;
				break;
			case kNext:
				fIndex++;
				break;
			case kPrevious:
				fIndex = std::max(0, fIndex - 1);
				backwards = true;
				break;
			case kStopped:
				break;
		}
	}
}


void
Player::_RemoveSong(int32 index)
{
	fPlaylist.RemoveSong(fDemo ? index - 1 : index);
	for (Song& song : fSongs) {
		if (song.index > index)
			song.index--;
	}
}


void
Player::_WaitStopped()
{
	// What was read ahead of the end is heard first.
	_DeliverHeard(true);
	_FallSilent();
	// An open device would go on playing silence; Play opens it again.
	if (fAudio)
		fAudio->Close();
	fControl.Stop();
	fSongFrame = 0;
	_Publish();
	while (!fStop) {
		Outcome outcome = _TakeCommands(NULL, NULL, NULL);
		if (fStop)
			break;
		if (outcome == kNext)
			fIndex = std::min(fIndex + 1, std::max(0, _CountSongs() - 1));
		else if (outcome == kPrevious)
			fIndex = std::max(0, std::min(fIndex, _CountSongs()) - 1);
		if (fControl.Status() == PlaybackState::kPlaying) {
			// Play after the end starts the playlist again.
			if (fIndex >= _CountSongs())
				fIndex = 0;
			fRepace = true;
			return;
		}
		if (outcome != kGoOn)
			_Publish();
		_Idle();
	}
}


Player::Outcome
Player::_Play(AudioSource& source, bigtime_t total)
{
	std::string name = source.Name();
	std::string path = source.Path();
	// The song starts for the add-ons with its first delivered buffer, so
	// on a sound card a new title shows when its song is heard.
	int32 rate = source.SampleRate();
	fSongs.push_back(Song{name, source.Title(), source.Artist(), path, total,
		fIndex, rate});
	int32 song = (int32)fSongs.size() - 1;
	bool opening = true;
	int64 readFrame = 0;

	std::vector<int16> buffer((size_t)fOptions.bufferFrames * 2);
	while (!fStop) {
		Outcome outcome = _TakeCommands(&source, &readFrame, &opening);
		if (outcome != kGoOn) {
			if (outcome != kEnded)
				_DropQueued();
			return outcome;
		}
		if (fStop)
			break;
		if (fControl.IsPaused()) {
			if (fOptions.headless && fNextEvent >= fScript.Events().size()) {
				// Nothing is left that could play it on.
				fprintf(stderr, "orphix: warning: paused with nothing left "
					"in the script to resume; ending the run\n");
				fStop = true;
				break;
			}
			_Idle();
			continue;
		}
		if (fRepace) {
			fWallStart = WallNow() - fClockTime;
			fRepace = false;
		}
		int32 wanted = fOptions.bufferFrames;
		if (fLimit >= 0) {
			double left = (fLimit - fReadTime) * rate;
			if (left < 0.5) {
				fStop = true;
				break;
			}
			if (left < wanted)
				wanted = (int32)std::ceil(left - 1e-6);
		}
		int32 got = source.Read(buffer.data(), wanted);
		std::string problem = source.TakeProblem();
		if (!problem.empty())
			_Fail(problem);
		if (got < 0) {
			std::string why = source.Failure();
			_Fail(!why.empty() ? why
				: EscapedBytes(path.empty() ? name : path)
					+ ": read error; skipping the rest");
			break;
		}
		if (got == 0)
			break;

		std::string renamed;
		if (source.TakeNewName(&renamed)) {
			fSongs.push_back(Song{renamed, "", "", path, total, fIndex, rate});
			song = (int32)fSongs.size() - 1;
			opening = true;
		}
		int32 opens = opening ? song : -1;
		opening = false;
		if (_Hear(buffer.data(), got, rate)) {
			fHeard.Push(buffer.data(), got, WallNow(), opens, readFrame);
			_DeliverHeard(false);
		} else
			_Step(buffer.data(), got, rate, opens, readFrame);
		readFrame += got;
		fReadTime += (double)got / rate;
	}
	// A song without frames still starts, after what is queued before it.
	if (opening && !fStop) {
		if (!fHeard.IsEmpty()) {
			fHeard.Push(NULL, 0, WallNow(), song);
			_DeliverHeard(false);
		} else
			_StartSong(song);
	}
	return kEnded;
}


Player::Outcome
Player::_TakeCommands(AudioSource* source, int64* readFrame, bool* opening)
{
	if (fRequests->StopRequested() || fController->QuitRequested()) {
		fStop = true;
		return kGoOn;
	}
	if (fOptions.listen) {
		// The desktop's sound is not ours to pause, seek or skip: the
		// program that plays it has the controls.
		for (const PlaybackCommand& command : fRequests->TakeCommands()) {
			if (command.kind == PlaybackCommand::kAppend) {
				fprintf(stderr, "orphix: warning: listening to the desktop; "
					"dropped files are not played\n");
			}
		}
		return kGoOn;
	}
	PlaybackControl::Song song;
	if (source != NULL) {
		song.rate = source->SampleRate();
		song.frames = source->CountFrames();
		// Until its first buffer is heard, a song is heard at its start.
		song.position = fSong == (int32)fSongs.size() - 1 ? fSongFrame : 0;
		song.index = fIndex;
	}
	Outcome outcome = kGoOn;
	for (const PlaybackCommand& command : fRequests->TakeCommands()) {
		bool moves = command.kind == PlaybackCommand::kStop
			|| command.kind == PlaybackCommand::kNext
			|| command.kind == PlaybackCommand::kPrevious
			|| command.kind == PlaybackCommand::kSeek
			|| command.kind == PlaybackCommand::kSetPosition;
		if (outcome != kGoOn && moves) {
			// Asked after the song already ended: for the next one.
			fRequests->Request(command);
			continue;
		}
		bool paused = fControl.IsPaused();
		PlaybackControl::Decision decision = fControl.Apply(command, song);
		if (fControl.IsPaused() != paused)
			_PausedChanged();
		switch (decision.move) {
			case PlaybackControl::kStay:
				break;
			case PlaybackControl::kSeek:
				if (source != NULL) {
					outcome = _SeekTo(*source, decision.frame, readFrame,
						opening);
					song.position = fSongFrame;
				}
				break;
			case PlaybackControl::kNextSong:
				outcome = kNext;
				break;
			case PlaybackControl::kPreviousSong:
				outcome = kPrevious;
				break;
			case PlaybackControl::kStopSong:
				outcome = kStopped;
				break;
			case PlaybackControl::kAppend:
			{
				std::vector<std::string> problems;
				fPlaylist.Add(command.paths, &problems);
				for (const std::string& problem : problems)
					fprintf(stderr, "orphix: %s\n", problem.c_str());
				break;
			}
		}
		_Publish();
	}
	return outcome;
}


Player::Outcome
Player::_SeekTo(AudioSource& source, int64 frame, int64* readFrame,
	bool* opening)
{
	if (!source.Seek(frame))
		return kGoOn;
	_DropQueued();
	*readFrame = frame;
	fSongFrame = frame;
	// A song whose first buffer was dropped unheard still has to start;
	// the song being read is always the last one recorded.
	*opening = fSong != (int32)fSongs.size() - 1;
	int32 rate = source.SampleRate();
	if (fObserver != NULL && rate > 0)
		fObserver->Seeked(frame * 1000000 / rate);
	return kGoOn;
}


void
Player::_PausedChanged()
{
	if (fControl.IsPaused()) {
		if (!fAudio || !fAudio->IsOpen())
			return;
		// A paused device would still have its thread feed the sound server
		// silence, as often as in play. The card is let go instead, and
		// what it had not begun to play is queued again on resume.
		fPausedRate = fAudio->SampleRate();
		HeardQueue::Buffer buffer;
		while (fHeard.Pop(&buffer))
			fUnheard.push_back(std::move(buffer));
		fAudio->Close();
		fHeard.Reset();
		return;
	}
	fRepace = true;
	if (fPausedRate <= 0)
		return;
	int32 rate = fPausedRate;
	fPausedRate = 0;
	std::vector<HeardQueue::Buffer> unheard;
	unheard.swap(fUnheard);
	std::string error;
	if (!fAudio->Open(rate, &error)) {
		fprintf(stderr, "orphix: warning: %s; playing silently\n",
			error.c_str());
		fAudioFailed = true;
		for (HeardQueue::Buffer& buffer : unheard) {
			_Step(buffer.samples.data(), buffer.frames, rate, buffer.song,
				buffer.songFrame);
		}
		fWallStart = WallNow() - fClockTime;
		return;
	}
	for (HeardQueue::Buffer& buffer : unheard) {
		fHeard.Push(buffer.samples.data(), buffer.frames, WallNow(),
			buffer.song, buffer.songFrame);
		fAudio->Play(_Scaled(buffer.samples.data(), buffer.frames),
			buffer.frames);
	}
}


const int16*
Player::_Scaled(const int16* buffer, int32 frames)
{
	// The add-ons see the sound as it is; only the card plays it softer.
	double volume = fControl.Volume();
	if (volume >= 1.0)
		return buffer;
	fScaled.assign(buffer, buffer + (size_t)frames * 2);
	for (int16& sample : fScaled)
		sample = (int16)std::lround(sample * volume);
	return fScaled.data();
}


void
Player::_DropQueued()
{
	if (fAudio && fAudio->IsOpen())
		fAudio->Clear();
	fHeard.Reset();
	fUnheard.clear();
}


void
Player::_Idle()
{
	if (fOptions.headless) {
		// The virtual clock goes on a buffer's time at a time, so pulses
		// and the script keep their pace.
		int32 rate = fSong >= 0 ? fSongs[fSong].rate : 44100;
		_AfterTime((double)fOptions.bufferFrames / rate);
		return;
	}
	fRequests->Wait(kIdleWait);
	std::vector<int32> requests = fRequests->TakeSettingsRequests();
	for (int32 index : requests)
		fAddOns.OpenSettings(index);
}


void
Player::_FallSilent()
{
	int32 rate = fSong >= 0 && fSongs[fSong].rate > 0
		? fSongs[fSong].rate : 44100;
	int32 frames = fOptions.bufferFrames;
	std::vector<int16> silence((size_t)frames * 2, 0);
	double seconds = (double)frames / rate;
	bigtime_t start = WallNow();
	for (int32 count = 1; !fStop && count * seconds <= kLongestFall;
			count++) {
		_Deliver(silence.data(), frames);
		if (fController->SpectrumEmpty())
			break;
		if (fOptions.headless) {
			_AfterTime(seconds);
			continue;
		}
		// Whatever is asked meanwhile is not kept waiting for the fall.
		fRequests->Wait(start + (bigtime_t)(count * seconds * 1e6) - WallNow());
		if (fRequests->StopRequested() || fController->QuitRequested()
			|| fRequests->HasCommands()) {
			break;
		}
	}
}


void
Player::_StartSong(int32 song)
{
	if (song < 0 || song >= (int32)fSongs.size())
		return;
	fAddOns.StartSong(fSongs[song].name, fSongs[song].path);
	fSong = song;
	fSongFrame = 0;
	fNextTimeUpdate = fClockTime + 1000000;
	_Publish();
}


void
Player::_PostSongTime()
{
	if (fSong >= 0)
		_Publish();
}


void
Player::_Deliver(int16* buffer, int32 frames)
{
	fAddOns.Deliver(buffer, frames, (float)fControl.Volume());
}


void
Player::_Step(int16* buffer, int32 frames, int32 rate, int32 song,
	int64 songFrame)
{
	if (song >= 0) {
		fController->StartStream(rate);
		_StartSong(song);
	}
	if (frames <= 0)
		return;
	_Deliver(buffer, frames);
	fSongFrame = songFrame + frames;
	fAudioTime += (double)frames / rate;
	_AfterTime((double)frames / rate);
	if (fSong >= 0 && fClockTime >= fNextTimeUpdate) {
		_PostSongTime();
		fNextTimeUpdate += 1000000;
	}
}


int64
Player::_HeardFrame(bigtime_t emptySince) const
{
	int64 waiting = fAudio->QueuedFrames();
	int64 heard = HeardQueue::HeardFrame(fHeard.QueuedFrames(), waiting,
		fAudio->DeviceFrames());
	// With the queue empty only the device's buffer is left, and it plays
	// on at the sample rate.
	if (waiting == 0 && emptySince >= 0)
		heard += (WallNow() - emptySince) * fAudio->SampleRate() / 1000000;
	return heard;
}


void
Player::_DeliverQueued(HeardQueue::Buffer& buffer)
{
	if (buffer.frames > 0)
		fHeardDelays.Add(WallNow() - buffer.queuedAt);
	_Step(buffer.samples.data(), buffer.frames, fAudio->SampleRate(),
		buffer.song, buffer.songFrame);
}


void
Player::_DeliverHeard(bool untilEmpty)
{
	HeardQueue::Buffer buffer;
	if (!fAudio || !fAudio->IsOpen()) {
		fHeard.Reset();
		return;
	}
	bigtime_t emptySince = -1;
	bigtime_t stuck = 0;
	int64 last = -1;
	for (;;) {
		if (emptySince < 0 && fAudio->QueuedFrames() == 0)
			emptySince = WallNow();
		int64 heard = _HeardFrame(emptySince);
		while (fHeard.PopDue(heard, &buffer))
			_DeliverQueued(buffer);
		if (!untilEmpty || fHeard.IsEmpty())
			return;
		if (fRequests->StopRequested() || fController->QuitRequested()
			|| stuck >= kLongestHeardWait) {
			while (fHeard.Pop(&buffer))
				_DeliverQueued(buffer);
			return;
		}
		bigtime_t nap = fHeard.FramesUntilDue(heard) * 1000000
			/ fAudio->SampleRate();
		nap = std::max<bigtime_t>(1000, std::min<bigtime_t>(nap, 20000));
		std::this_thread::sleep_for(std::chrono::microseconds(nap));
		stuck = heard == last ? stuck + nap : 0;
		last = heard;
	}
}


void
Player::_AfterTime(double seconds)
{
	fTimeline += seconds;
	bigtime_t now = (bigtime_t)std::llround(fTimeline * 1e6);
	bigtime_t delta = now - fClockTime;
	fClockTime = now;
	// What is listened to comes at its own pace: waiting more would only
	// fall behind it.
	if (fOptions.headless)
		Clock::Default().Advance(delta);
	else if ((!fAudio || !fAudio->IsOpen()) && !fControl.IsPaused()
		&& !fOptions.listen) {
		bigtime_t wait = fWallStart + fClockTime - WallNow();
		if (wait > 0)
			std::this_thread::sleep_for(std::chrono::microseconds(wait));
	}

	const std::vector<ScriptEvent>& events = fScript.Events();
	while (!fStop && fNextEvent < events.size()
		&& events[fNextEvent].time <= fClockTime) {
		_RunEvent(events[fNextEvent++]);
	}

	if (!fOptions.headless) {
		// Clicks on a real screen may ask for settings at any time.
		std::vector<int32> requests = fRequests->TakeSettingsRequests();
		for (int32 index : requests)
			fAddOns.OpenSettings(index);
	}

	if (fRecorder.IsDue(fClockTime)) {
		_Settle();
		std::string error;
		if (!fRecorder.RecordDue(fClockTime, &error))
			_Fail(error);
		fRecorder.ShowProgress(fClockTime, false);
	}

	if (fLimit >= 0 && fReadTime >= fLimit - 1e-9 && !fControl.IsPaused())
		fStop = true;
	if (fRequests->StopRequested() || fController->QuitRequested())
		fStop = true;
}


bool
Player::_Hear(const int16* buffer, int32 frames, int32 rate)
{
	// What is listened to is already being heard.
	if (fOptions.headless || fOptions.mute || fAudioFailed || fOptions.listen)
		return false;
	if (!fAudio) {
		fAudio.reset(new AudioOutput);
		fAudio->SetStopping([this] {
			return fRequests->StopRequested() || fController->QuitRequested();
		});
	}
	if (!fAudio->IsOpen() || fAudio->SampleRate() != rate) {
		// The last song's end is heard before the card changes its rate;
		// a run that ends meanwhile opens no card again.
		if (fAudio->IsOpen()) {
			_DeliverHeard(true);
			fAudio->Drain();
		}
		if (fRequests->StopRequested() || fController->QuitRequested())
			return false;
		fHeard.Reset();
		std::string error;
		if (!fAudio->Open(rate, &error)) {
			// Not an error: the pictures go on, paced by the wall clock.
			fprintf(stderr, "orphix: warning: %s; playing silently\n",
				error.c_str());
			fAudioFailed = true;
			fWallStart = WallNow() - fClockTime;
			return false;
		}
	}
	if (!fAudio->Play(_Scaled(buffer, frames), frames)) {
		fprintf(stderr, "orphix: warning: the sound device stopped; playing "
			"silently\n");
		// What it took will not be heard; its pictures go now.
		HeardQueue::Buffer queued;
		while (fHeard.Pop(&queued))
			_DeliverQueued(queued);
		fAudio->Close();
		fAudioFailed = true;
		fWallStart = WallNow() - fClockTime;
		return false;
	}
	return true;
}


void
Player::_RunEvent(const ScriptEvent& event)
{
	Display& display = Display::Default();
	BPoint where(event.x, event.y);
	switch (event.kind) {
		case ScriptEvent::kPointer:
			display.MovePointer(where);
			break;
		case ScriptEvent::kClick:
			display.Click(where);
			break;
		case ScriptEvent::kPress:
			display.MovePointer(where);
			display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
			break;
		case ScriptEvent::kRelease:
			display.MovePointer(where);
			display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
			break;
		case ScriptEvent::kScreenshot:
			_Settle();
			_Screenshot(event.path);
			return;
		case ScriptEvent::kQuit:
			fStop = true;
			return;
		case ScriptEvent::kKey:
		{
			BPrivate::KeyStroke stroke;
			if (BPrivate::KeyStroke::Parse(event.path, &stroke))
				display.TypeKey(stroke);
			break;
		}
		case ScriptEvent::kDrop:
		{
			// On the middle of the main window, as a user would.
			BPoint middle(0, 0);
			if (fWindow != NULL && fWindowMessenger.LockTarget()) {
				BRect frame = fWindow->Frame();
				middle = BPoint(floorf((frame.left + frame.right) / 2),
					floorf((frame.top + frame.bottom) / 2));
				fWindow->Unlock();
			}
			status_t status = display.DropFiles(middle, {event.path});
			if (status != B_OK) {
				fprintf(stderr, "orphix: warning: %s:%d: %s: %s\n",
					EscapedBytes(fOptions.script).c_str(), (int)event.line,
					EscapedBytes(event.path).c_str(),
					status == B_ENTRY_NOT_FOUND
						? "no such file or folder" : "nowhere to drop it");
			}
			break;
		}
	}
	_Settle();
	if (fRequests->StopRequested())
		fStop = true;
}


void
Player::_Settle()
{
	// Until the windows are done, including any settings window a click
	// has just asked for.
	Display::Default().WaitIdle();
	for (int32 round = 0; round < 8; round++) {
		std::vector<int32> requests = fRequests->TakeSettingsRequests();
		if (requests.empty())
			break;
		for (int32 index : requests)
			fAddOns.OpenSettings(index);
		Display::Default().WaitIdle();
	}
}


void
Player::_Screenshot(const std::string& path)
{
	std::string error;
	if (!Recorder::Screenshot(path, &error))
		_Fail(error);
}


PlaybackState
Player::_State() const
{
	PlaybackState state;
	state.status = fControl.Status();
	state.songs = _CountSongs();
	state.volume = fControl.Volume();
	if (fSong >= 0) {
		const Song& song = fSongs[fSong];
		state.song = song.index;
		state.name = song.name;
		state.title = song.title;
		state.artist = song.artist;
		state.path = song.path;
		state.length = song.total;
		if (song.rate > 0 && state.status != PlaybackState::kStopped)
			state.position = fSongFrame * 1000000 / song.rate;
	}
	return state;
}


void
Player::_Publish()
{
	PlaybackState state = _State();
	BMessage message(kMsgSongInfo);
	message.AddString("name", state.name.c_str());
	if (fOptions.listen)
		message.AddBool("listening", true);
	message.AddInt64("elapsed", state.position);
	message.AddInt64("total", state.length);
	message.AddString("status", PlaybackState::StatusName(state.status));
	message.AddInt32("song", state.song);
	message.AddInt32("songs", state.songs);
	message.AddDouble("volume", state.volume);
	fSongMessenger.SendMessage(&message);
	if (fObserver != NULL)
		fObserver->StateChanged(state);
}
