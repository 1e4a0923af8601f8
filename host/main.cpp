#include "commandline/Options.h"
#include "delivery/PreferenceStore.h"
#include "player/Player.h"
#include "player/TraySetting.h"
#include "process/OutOfMemoryExit.h"
#include "process/TerminationSignals.h"
#include "script/Script.h"
#include "session/HandOverService.h"
#include "session/MprisService.h"
#include "session/PortalFileChooser.h"
#include "session/RunningPlayer.h"
#include "session/SessionBus.h"
#include "session/StatusNotifierItem.h"
#include "session/Tray.h"
#include "shared/InputFile.h"
#include "shared/PlaybackObservers.h"
#include "shared/PlayerRequests.h"
#include "sources/PulseCapture.h"
#include "windows/DesktopSession.h"
#include "windows/MainWindow.h"

#include <Application.h>
#include <Clock.h>
#include <Display.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <unistd.h>


// Out of memory and termination signals stop this run while it lasts,
// also when a failed allocation unwinds out of it.
struct StopRequests {
	explicit StopRequests(PlayerRequests* requests)
	{
		StopOnOutOfMemory(requests);
		StopOnTerminationSignals(requests);
	}
	~StopRequests()
	{
		StopOnOutOfMemory(NULL);
		RestoreTerminationSignals();
	}
};


// What runs on the session bus beside the player; any of it may be missing.
struct BusServices {
	std::unique_ptr<SessionBus> bus;
	std::unique_ptr<MprisService> mpris;
	std::unique_ptr<HandOverService> handOver;
	std::unique_ptr<PortalFileChooser> chooser;
	std::unique_ptr<TraySetting> traySetting;
	std::unique_ptr<Tray> tray;
};


// What the options ask that ends the run before anything plays; -1 when
// they ask to play.
static int
Answer(const Options& options)
{
	if (options.help) {
		fputs(Options::Usage(), stdout);
		return 0;
	}
	if (options.version) {
		printf("orphix %s\n", ORPHIX_VERSION);
		return 0;
	}
	if (options.diagnose) {
		DesktopSession::DiagnosePointer(options.headless,
			options.pointerSource);
		return 0;
	}
	if (options.list)
		return Player::List(options);
	if (options.sources) {
		std::vector<SoundSourceInfo> sources;
		std::string error;
		if (!PulseCapture::ListSources(&sources, &error)) {
			fprintf(stderr, "orphix: %s\n", error.c_str());
			return 1;
		}
		for (const SoundSourceInfo& source : sources)
			printf("%s\t%s\n", source.name.c_str(), source.description.c_str());
		return 0;
	}
	return -1;
}


// Real windows when there is a desktop; else the screen is virtual.
// Time is virtual too for what renders pictures offline; a song played
// from a console is heard, in real time.
static void
OpenScreen(Options& options, DesktopSession& desktop)
{
	std::string error;
	bool offline = options.headless || !options.script.empty()
		|| !options.record.empty() || !options.screenshot.empty();
	if (DesktopSession::Wanted(options.headless)) {
		if (!desktop.Open(options.scale, options.pointerSource, &error)) {
			fprintf(stderr, "orphix: warning: %s; using the virtual screen\n",
				error.c_str());
		}
	} else if (!offline) {
		fprintf(stderr, "orphix: no display; playing on a virtual screen\n");
	}
	options.windowless = !desktop.IsOpen() && !offline;
	options.headless = !desktop.IsOpen() && offline;

	BPrivate::Clock::Default().SetMode(
		options.headless ? BPrivate::Clock::kVirtual : BPrivate::Clock::kReal);
	if (!desktop.IsOpen()) {
		BPrivate::Display::Default().SetScreenSize(options.screenWidth,
			options.screenHeight);
	}
	// Pictures of the screen are enlarged only when asked for.
	if (options.scale > 0)
		BPrivate::Display::Default().SetPictureScale(options.scale);
	if (options.pointerSet) {
		BPrivate::Display::Default().MovePointer(
			BPoint(options.pointerX, options.pointerY));
	}
}


// The panel's tray shows the menu bar's box while there is a desktop;
// true when the window is to start hidden in it.
static bool
StartTray(const Options& options, BusServices& services, MainWindow* window)
{
	if (services.bus && !options.headless) {
		services.traySetting.reset(new TraySetting(options.settings.empty()
				? PreferenceStore::DefaultFolder()
				: options.settings));
		Tray::Commands commands;
		commands.player = {kMsgPlayPause, kMsgNext, kMsgPrevious};
		commands.last = {kMsgQuitPlayer};
		TraySetting* setting = services.traySetting.get();
		Tray::StartSetting start{[setting] { return setting->StartInTray(); },
			[setting](bool on) { setting->SetStartInTray(on); }};
		services.tray.reset(new Tray(*services.bus, window, commands, start));
		std::string error;
		if (!services.tray->Start(&error)) {
			fprintf(stderr, "orphix: warning: %s; no tray icon\n",
				error.c_str());
			services.tray.reset();
		}
	}
	if (!options.tray
		&& !(services.tray && services.traySetting->StartInTray())) {
		return false;
	}
	if (options.headless)
		fprintf(stderr, "orphix: warning: no desktop for a tray icon\n");
	else if (!services.tray)
		fprintf(stderr,
			"orphix: warning: no session bus for a tray icon; "
			"showing the window\n");
	else if (!StatusNotifierItem::WatcherPresent(*services.bus))
		fprintf(stderr,
			"orphix: warning: the desktop has no tray for "
			"icons (no %s on the session bus); showing the window\n",
			StatusNotifierItem::kWatcherName);
	else
		return true;
	return false;
}


// One connection to the session bus: media keys and other programs reach
// a player on the desktop through it, and listening learns from it what
// the media players play. Listening offers no controls, so that the media
// keys go to the program that plays. Without a bus it all works the same,
// but for those. The window is shown here, between the tray and the
// controls.
static void
StartSession(const Options& options, BusServices& services, MainWindow* window,
	PlayerRequests& requests)
{
	std::string error;
	bool offered = !options.headless && !options.listen;
	if (offered || options.listen)
		services.bus = SessionBus::Connect(error);
	// The desktop's own file chooser when it has one; the kits' panel
	// otherwise, which needs no bus.
	if (services.bus && !options.headless) {
		services.chooser.reset(new PortalFileChooser(*services.bus));
		window->SetFileChooser(services.chooser.get());
	}
	// Hidden before its first Show, the window runs without appearing.
	if (StartTray(options, services, window))
		window->Hide();
	window->Show();
	if (offered) {
		if (services.bus) {
			services.mpris.reset(new MprisService(*services.bus, requests));
			if (!services.mpris->Start(&error))
				services.mpris.reset();
			services.handOver.reset(
				new HandOverService(*services.bus, requests));
			std::string handOverError;
			if (!services.handOver->Start(&handOverError))
				services.handOver.reset();
		}
		// Without a display there is mostly no session either; that is
		// no news.
		if (!services.mpris && !options.windowless) {
			fprintf(stderr,
				"orphix: warning: %s; media keys and other "
				"programs cannot control the player\n",
				error.c_str());
		}
	}
	// A bus that goes away later is said once; the player plays on.
	if (services.bus) {
		bool listening = options.listen;
		services.bus->WhenClosed([listening] {
			fprintf(stderr, "orphix: warning: lost the session bus; %s\n",
				listening ? "the names of what plays are no longer known"
						  : "media keys and other programs cannot control the "
							"player");
		});
	}
	if (options.listen && window->LockLooper()) {
		window->SetPlaybackEnabled(false);
		window->UnlockLooper();
	}
}


// The player is the host thread; this one stays free for the display
// until the player is done. The player's exit status.
static int
PlayOnDesktop(const Options& options, const Script& script,
	BApplication& application, DesktopSession& desktop, MainWindow* window,
	PlayerRequests& requests, BusServices& services)
{
	// A display server that goes away ends the run as a termination signal
	// does. Its windows and whatever thread met the loss are left as they
	// are: once the run is over the process ends without them.
	std::atomic<bool> displayLost{false};
	desktop.SetLostHandler([&displayLost, &requests] {
		const char* name = getenv("DISPLAY");
		fprintf(stderr, "orphix: lost the display %s; ending the run\n",
			EscapedBytes(name != NULL ? name : "").c_str());
		displayLost = true;
		requests.RequestStop();
	});

	int status = 0;
	std::thread player([&]() {
		try {
			// Unwinding destroys the add-ons, which store their settings.
			PlaybackObservers observers;
			observers.Add(services.mpris.get());
			observers.Add(services.tray.get());
			Player run(options, script, window, &requests);
			run.SetObserver(observers.IsEmpty() ? NULL : &observers);
			run.SetSessionBus(services.bus.get());
			status = run.Run();
		} catch (const std::bad_alloc&) {
			ReportOutOfMemory();
		}
		if (displayLost) {
			fflush(stdout);
			fflush(stderr);
			_exit(1);
		}
		application.Quit();
	});
	// A termination signal or the last window closed on the desktop ends
	// the run as File/Quit does, the settings stored.
	desktop.SetQuitHandler([&requests] { requests.RequestStop(); });
	application.Run();
	player.join();
	return status;
}


static int
Run(int argc, char** argv)
{
	Options options;
	std::string error;
	if (!options.Parse(argc, argv, &error)) {
		fprintf(stderr, "orphix: %s\n", error.c_str());
		return 2;
	}
	int answered = Answer(options);
	if (answered >= 0)
		return answered;
	if (RunningPlayer::HandOver(options, &answered))
		return answered;

	// Every script error shows before anything plays.
	Script script;
	if (!options.script.empty()
		&& !script.Load(options.script.c_str(), &error)) {
		fprintf(stderr, "orphix: %s\n", error.c_str());
		return 2;
	}

	DesktopSession desktop;
	OpenScreen(options, desktop);

	BApplication application("application/x-vnd.orphix-player");
	PlayerRequests requests;
	StopRequests stopRequests(&requests);
	MainWindow* window = new MainWindow(BRect(20, 20, 379, 143), &requests);
	BusServices services;
	StartSession(options, services, window, requests);

	int status = PlayOnDesktop(options, script, application, desktop, window,
		requests, services);
	// What failed may have left windows and locks behind: nothing more is
	// torn down.
	if (OutOfMemoryReported()) {
		fflush(stdout);
		_exit(1);
	}
	services.tray.reset();
	services.handOver.reset();
	services.mpris.reset();
	services.chooser.reset();
	services.bus.reset();
	desktop.Close();
	return status;
}


int
main(int argc, char** argv)
{
	EndRunOnOutOfMemory();
	try {
		return Run(argc, argv);
	} catch (const std::bad_alloc&) {
		ReportOutOfMemory();
		fflush(stdout);
		_exit(1);
	}
}
