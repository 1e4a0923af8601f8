#include "player/Player.h"

#include "session/MediaPlayerWatcher.h"
#include "session/SessionBus.h"
#include "sources/ListenSource.h"
#include "sources/PulseCapture.h"
#include "windows/MainWindow.h"

#include <Clock.h>
#include <Window.h>

#include <chrono>
#include <cstdio>
#include <vector>


using BPrivate::Clock;

// A paused or stopped player on the desktop is woken by every request; it
// looks again now and then all the same.
static const bigtime_t kIdleWait = 1000000;
// Bars at the top fall in a third of a second; this is for any gravity.
static const double kLongestFall = 2.0;
// How long listening waits for the media players to say what they play,
// so that the first name is already theirs.
static const std::chrono::milliseconds kPlayersAnswer(1000);
// As player.settings spells them, in the order of PlaybackState::Repeat.
// Plain arrays: nothing may allocate before main sets up for running out.
static const char* const kRepeatNames[] = {"off", "list", "song"};
static const char* const kShuffleNames[] = {"off", "on"};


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
		[this](const std::string& message) { Fail(message); }),
	fScriptDriver(script, options.script, window, requests, &fAddOns,
		[this](const std::string& message) { Fail(message); }),
	fRecorder(options.seconds),
	fPacer(
		options.headless || options.mute || options.listen, &fClock,
		[this](int16* buffer, int32 frames, int32 rate, int32 song,
			int64 songFrame) { Heard(buffer, frames, rate, song, songFrame); },
		[this] { return StopAsked(); }, [this] { return fTransport.Volume(); }),
	fNextTimeUpdate(0),
	fSettings(options.settings.empty() ? PreferenceStore::DefaultFolder()
									   : options.settings),
	fStoredVolume(1.0),
	fStoredRepeat(PlaybackState::kRepeatOff),
	fStoredShuffle(false),
	fPublisher(window, options.listen),
	fBus(NULL),
	fTransport(options, requests, &fPacer, &fClock, &fPublisher, this),
	fDeliveredSeconds(0),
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


bool
Player::StopAsked()
{
	return fRequests->StopRequested() || fController->QuitRequested();
}


void
Player::Fail(const std::string& message)
{
	fprintf(stderr, "orphix: %s\n", message.c_str());
	fStatus = 1;
}


int
Player::Run()
{
	fSettings.Load();
	fStoredVolume = fSettings.Number("volume", 1.0, 0.0, 1.0);
	fTransport.SetVolume(fStoredVolume);
	// An offline picture is of the list once through, in its order,
	// whatever the desktop's player was left at.
	if (!fOptions.headless) {
		fStoredRepeat = fSettings.Choice("repeat", kRepeatNames,
			PlaybackState::kRepeatOff);
		fStoredShuffle = fSettings.Choice("shuffle", kShuffleNames, 0) == 1;
		fTransport.SetRepeat((PlaybackState::Repeat)fStoredRepeat);
		fTransport.SetShuffle(fStoredShuffle);
	}
	fAddOns.Load(fOptions);

	if (!fOptions.record.empty()) {
		std::string error;
		if (!fRecorder.Start(fOptions.record, &error))
			Fail(error);
	}

	fAddOns.Settle();
	if (!fScriptDriver.RunDue(0))
		fTransport.StopRun();
	fClock.Repace();

	if (fOptions.listen)
		_Listen();
	else
		_PlayFiles();
	// What is still in the card's queue is drawn as it is heard, or at once
	// when the user stopped, as the card's queue is then dropped.
	fPacer.DeliverHeard(!StopAsked());
	fTransport.Finish();
	fPacer.WriteDelays();

	fAddOns.Settle();
	fScriptDriver.WarnUnreached(fDeliveredSeconds);
	if (!fOptions.screenshot.empty())
		_Screenshot(fOptions.screenshot);
	std::string error;
	if (!fRecorder.Finish(fClock.Now(), &error))
		Fail(error);

	// The end of the song is still in the card's queue.
	fPacer.Finish(!StopAsked());

	fAddOns.Unload();
	if (fTransport.Volume() != fStoredVolume)
		fSettings.SetNumber("volume", fTransport.Volume());
	if (!fOptions.headless) {
		if (fTransport.RepeatMode() != fStoredRepeat)
			fSettings.SetString("repeat",
				kRepeatNames[fTransport.RepeatMode()]);
		if (fTransport.IsShuffled() != fStoredShuffle)
			fSettings.SetString("shuffle",
				kShuffleNames[fTransport.IsShuffled() ? 1 : 0]);
	}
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
	fTransport.Fill();
	// How long the whole run is, for the progress bar.
	if (fRecorder.IsRecording())
		fRecorder.SetTotal(fTransport.TotalLength());
	fTransport.PlayList();
}


void
Player::_Listen()
{
	PulseCapture capture;
	std::string error;
	auto stopping = [this] { return StopAsked(); };
	if (!capture.Open(fOptions.source, fOptions.bufferFrames, stopping,
			&error)) {
		if (!stopping())
			Fail(error);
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
	fTransport.Listen(source);
}


void
Player::Idle()
{
	if (fOptions.headless) {
		// The virtual clock goes on a buffer's time at a time, so pulses
		// and the script keep their pace.
		_AfterTime((double)fOptions.bufferFrames / fTransport.HeardRate());
		return;
	}
	fRequests->Wait(kIdleWait);
	fAddOns.OpenAskedSettings();
}


void
Player::FallSilent()
{
	int32 rate = fTransport.HeardRate();
	int32 frames = fOptions.bufferFrames;
	std::vector<int16> silence((size_t)frames * 2, 0);
	double seconds = (double)frames / rate;
	bigtime_t start = PlayClock::WallNow();
	for (int32 count = 1;
		 !fTransport.RunStopped() && count * seconds <= kLongestFall; count++) {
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
		if (StopAsked() || fRequests->HasCommands())
			break;
	}
}


bool
Player::ScriptDone()
{
	return fScriptDriver.IsDone();
}


void
Player::SongStarts(const std::string& name, const std::string& path)
{
	fAddOns.StartSong(name, path);
	fNextTimeUpdate = fClock.Now() + 1000000;
}


void
Player::_Deliver(int16* buffer, int32 frames)
{
	fAddOns.Deliver(buffer, frames, (float)fTransport.Volume());
}


void
Player::Heard(int16* buffer, int32 frames, int32 rate, int32 song,
	int64 songFrame)
{
	if (song >= 0) {
		fController->StartStream(rate);
		fTransport.StartSong(song);
	}
	if (frames <= 0)
		return;
	_Deliver(buffer, frames);
	fTransport.HeardUpTo(songFrame + frames);
	fDeliveredSeconds += (double)frames / rate;
	_AfterTime((double)frames / rate);
	// The song's time in the window moves on once a second.
	if (fTransport.HasSong() && fClock.Now() >= fNextTimeUpdate) {
		fTransport.Publish();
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
	else if (!fPacer.IsPlaying() && !fTransport.IsPaused() && !fOptions.listen)
		fClock.WaitForWall();

	if (!fTransport.RunStopped() && !fScriptDriver.RunDue(fClock.Now()))
		fTransport.StopRun();

	if (!fOptions.headless) {
		// Clicks on a real screen may ask for settings at any time.
		fAddOns.OpenAskedSettings();
	}

	if (fRecorder.IsDue(fClock.Now())) {
		fAddOns.Settle();
		std::string error;
		if (!fRecorder.RecordDue(fClock.Now(), &error))
			Fail(error);
		fRecorder.ShowProgress(fClock.Now(), false);
	}

	if (fTransport.LimitReached() || StopAsked())
		fTransport.StopRun();
}


void
Player::_Screenshot(const std::string& path)
{
	std::string error;
	if (!Recorder::Screenshot(path, &error))
		Fail(error);
}
