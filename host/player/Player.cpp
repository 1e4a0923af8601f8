#include "player/Player.h"

#include "session/MediaPlayerWatcher.h"
#include "session/SessionBus.h"
#include "shared/InputFile.h"
#include "sources/DemoTune.h"
#include "sources/ListenSource.h"
#include "sources/PulseCapture.h"
#include "sources/SoundFile.h"
#include "windows/MainWindow.h"

#include <AppDefs.h>
#include <Clock.h>
#include <Window.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>


using BPrivate::Clock;

// A paused or stopped player on the desktop is woken by every request; it
// looks again now and then all the same.
static const bigtime_t kIdleWait = 1000000;
// Bars at the top fall in a third of a second; this is for any gravity.
static const double kLongestFall = 2.0;
// How long listening waits for the media players to say what they play,
// so that the first name is already theirs.
static const std::chrono::milliseconds kPlayersAnswer(1000);


Player::Player(const Options& options, const Script& script, MainWindow* window,
	PlayerRequests* requests)
	:
	fOptions(options),
	fWindow(window),
	fWindowMessenger(window),
	fRequests(requests),
	fController(new HostController(options.settings.empty()
			? PreferenceStore::DefaultFolder()
			: options.settings)),
	fAddOns(fController.get(), window, requests,
		[this](const std::string& message) { _Fail(message); }),
	fScriptDriver(script, options.script, window, requests, &fAddOns,
		[this](const std::string& message) { _Fail(message); }),
	fRecorder(options.seconds),
	fPacer(
		options.headless || options.mute || options.listen, &fClock,
		[this](int16* buffer, int32 frames, int32 rate, int32 song,
			int64 songFrame) { _Step(buffer, frames, rate, song, songFrame); },
		[this] {
			return fRequests->StopRequested() || fController->QuitRequested();
		},
		[this] { return fControl.Volume(); }),
	fNextTimeUpdate(0),
	fDemo(false),
	fIndex(0),
	fSettings(options.settings.empty() ? PreferenceStore::DefaultFolder()
									   : options.settings),
	fStoredVolume(1.0),
	fPublisher(window, options.listen),
	fBus(NULL),
	fSong(-1),
	fSongFrame(0),
	fDeliveredSeconds(0),
	fReadSeconds(0),
	fLimit(options.seconds),
	fStop(false),
	fStatus(0)
{
	fController->SetAdaptiveLevels(options.adaptiveLevels);
	fController->SetQuitHandler([requests] { requests->Wake(); });
}


Player::~Player()
{
	// The add-ons go before the rest of the player, as they came after it.
	fAddOns.Unload();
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

	fAddOns.Settle();
	if (!fScriptDriver.RunDue(0))
		fStop = true;
	fClock.Repace();

	if (fOptions.listen)
		_Listen();
	else
		_PlayFiles();
	// What is still in the card's queue is drawn as it is heard, or at once
	// when the user stopped, as the card's queue is then dropped.
	fPacer.DeliverHeard(
		!fRequests->StopRequested() && !fController->QuitRequested());
	fControl.Stop();
	_Publish();
	fPacer.WriteDelays();

	fAddOns.Settle();
	fScriptDriver.WarnUnreached(fDeliveredSeconds);
	if (!fOptions.screenshot.empty())
		_Screenshot(fOptions.screenshot);
	std::string error;
	if (!fRecorder.Finish(fClock.Now(), &error))
		_Fail(error);

	// The end of the song is still in the card's queue.
	fPacer.Finish(!fRequests->StopRequested() && !fController->QuitRequested());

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
		for (int32 i = 0; i < _CountSongs() && !fRequests->StopRequested();
			 i++) {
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
				fPacer.DeliverHeard(true);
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
			? source->CountFrames() * 1000000 / source->SampleRate()
			: -1;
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
	fPacer.DeliverHeard(true);
	_FallSilent();
	// An open device would go on playing silence; Play opens it again.
	fPacer.Close();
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
			fClock.AskRepace();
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
	fSongs.push_back(
		Song{name, source.Title(), source.Artist(), path, total, fIndex, rate});
	int32 song = (int32)fSongs.size() - 1;
	bool opening = true;
	int64 readFrame = 0;

	std::vector<int16> buffer((size_t)fOptions.bufferFrames * 2);
	while (!fStop) {
		Outcome outcome = _TakeCommands(&source, &readFrame, &opening);
		if (outcome != kGoOn) {
			if (outcome != kEnded)
				fPacer.Drop();
			return outcome;
		}
		if (fStop)
			break;
		if (fControl.IsPaused()) {
			if (fOptions.headless && fScriptDriver.IsDone()) {
				// Nothing is left that could play it on.
				fprintf(stderr,
					"orphix: warning: paused with nothing left "
					"in the script to resume; ending the run\n");
				fStop = true;
				break;
			}
			_Idle();
			continue;
		}
		fClock.RepaceIfAsked();
		int32 wanted = fOptions.bufferFrames;
		if (fLimit >= 0) {
			double left = (fLimit - fReadSeconds) * rate;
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
		if (!fPacer.Queue(buffer.data(), got, rate, opens, readFrame))
			_Step(buffer.data(), got, rate, opens, readFrame);
		readFrame += got;
		fReadSeconds += (double)got / rate;
	}
	// A song without frames still starts, after what is queued before it.
	if (opening && !fStop && !fPacer.QueueEmptySong(song))
		_StartSong(song);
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
				fprintf(stderr,
					"orphix: warning: listening to the desktop; "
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
	fPacer.Drop();
	*readFrame = frame;
	fSongFrame = frame;
	// A song whose first buffer was dropped unheard still has to start;
	// the song being read is always the last one recorded.
	*opening = fSong != (int32)fSongs.size() - 1;
	int32 rate = source.SampleRate();
	if (rate > 0)
		fPublisher.Seeked(frame * 1000000 / rate);
	return kGoOn;
}


void
Player::_PausedChanged()
{
	if (fControl.IsPaused()) {
		fPacer.Pause();
		return;
	}
	fClock.AskRepace();
	fPacer.Resume();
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
	fAddOns.OpenAskedSettings();
}


void
Player::_FallSilent()
{
	int32 rate = fSong >= 0 && fSongs[fSong].rate > 0 ? fSongs[fSong].rate
													  : 44100;
	int32 frames = fOptions.bufferFrames;
	std::vector<int16> silence((size_t)frames * 2, 0);
	double seconds = (double)frames / rate;
	bigtime_t start = PlayClock::WallNow();
	for (int32 count = 1; !fStop && count * seconds <= kLongestFall; count++) {
		_Deliver(silence.data(), frames);
		if (fController->SpectrumEmpty())
			break;
		if (fOptions.headless) {
			_AfterTime(seconds);
			continue;
		}
		// Whatever is asked meanwhile is not kept waiting for the fall.
		fRequests->Wait(
			start + (bigtime_t)(count * seconds * 1e6) - PlayClock::WallNow());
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
	fNextTimeUpdate = fClock.Now() + 1000000;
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
	fDeliveredSeconds += (double)frames / rate;
	_AfterTime((double)frames / rate);
	if (fSong >= 0 && fClock.Now() >= fNextTimeUpdate) {
		_PostSongTime();
		fNextTimeUpdate += 1000000;
	}
}


void
Player::_AfterTime(double seconds)
{
	bigtime_t delta = fClock.Advance(seconds);
	// What is listened to comes at its own pace: waiting more would only
	// fall behind it.
	if (fOptions.headless)
		Clock::Default().Advance(delta);
	else if (!fPacer.IsPlaying() && !fControl.IsPaused() && !fOptions.listen) {
		fClock.WaitForWall();
	}

	if (!fStop && !fScriptDriver.RunDue(fClock.Now()))
		fStop = true;

	if (!fOptions.headless) {
		// Clicks on a real screen may ask for settings at any time.
		fAddOns.OpenAskedSettings();
	}

	if (fRecorder.IsDue(fClock.Now())) {
		fAddOns.Settle();
		std::string error;
		if (!fRecorder.RecordDue(fClock.Now(), &error))
			_Fail(error);
		fRecorder.ShowProgress(fClock.Now(), false);
	}

	if (fLimit >= 0 && fReadSeconds >= fLimit - 1e-9 && !fControl.IsPaused())
		fStop = true;
	if (fRequests->StopRequested() || fController->QuitRequested())
		fStop = true;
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
	fPublisher.Publish(_State());
}
