#ifndef PLAYER_H
#define PLAYER_H

#include "commandline/Options.h"
#include "delivery/HostController.h"
#include "player/AddOnHost.h"
#include "player/CardPacer.h"
#include "player/PlayClock.h"
#include "player/PlayerSettings.h"
#include "player/Recorder.h"
#include "player/ScriptDriver.h"
#include "player/StatePublisher.h"
#include "player/Transport.h"
#include "script/Script.h"
#include "shared/PlayerRequests.h"

#include <Messenger.h>

#include <memory>
#include <string>

class MainWindow;
class SessionBus;

// Plays the playlist (or the demo) through every add-on, as the keys, the
// menus, the script and the session bus direct. Run() is the host thread:
// it alone calls the add-ons, from loading to unloading. It wires the
// songs and commands (Transport), the add-ons (AddOnHost), the card
// (CardPacer), the script (ScriptDriver) and the recording (Recorder) to
// one clock (PlayClock).
class Player : private Transport::Deck {
public:
							Player(const Options& options,
								const Script& script, MainWindow* window,
								PlayerRequests* requests);
							~Player();

	// Hears every change of state; set before Run.
			void			SetObserver(PlaybackObserver* observer)
								{ fPublisher.SetObserver(observer); }
	// Where listening learns what the media players play; set before Run.
	// Without it the names come from the sound source alone.
			void			SetSessionBus(SessionBus* bus) { fBus = bus; }

	// The exit status: 0, or 1 after a run-time failure.
			int				Run();

	// Loads the add-ons the options name without instantiating them, and
	// prints what they are.
	static	int				List(const Options& options)
								{ return AddOnHost::List(options); }

private:
	// Transport::Deck
	virtual	bool			StopAsked();
	virtual	void			Fail(const std::string& message);
	// Announces the song the buffer opens, if any, delivers the buffer
	// and moves the audio time past it.
	virtual	void			Heard(int16* buffer, int32 frames, int32 rate,
								int32 song, int64 songFrame);
	virtual	void			SongStarts(const std::string& name,
								const std::string& path);
	virtual	void			Idle();
	virtual	void			FallSilent();
	virtual	bool			ScriptDone();

			// The files, the folders and playlists, or the demo.
			void			_PlayFiles();
			// Plays the desktop's sound as one endless song.
			void			_Listen();
			void			_Deliver(int16* buffer, int32 frames);
			// Moves the clock on by this much time and does what falls due.
			void			_AfterTime(double seconds);
			void			_Screenshot(const std::string& path);

			const Options&	fOptions;
			MainWindow*		fWindow;
			BMessenger		fWindowMessenger;
			PlayerRequests*	fRequests;
			std::unique_ptr<HostController> fController;
			AddOnHost		fAddOns;
			ScriptDriver	fScriptDriver;
			Recorder		fRecorder;
			PlayClock		fClock;
			CardPacer		fPacer;
			bigtime_t		fNextTimeUpdate;

			PlayerSettings	fSettings;
			double			fStoredVolume;
			int				fStoredRepeat;
			bool			fStoredShuffle;
			StatePublisher	fPublisher;
			SessionBus*		fBus;
			Transport		fTransport;
			// Of every song so far: what reached the add-ons.
			double			fDeliveredSeconds;
			int				fStatus;
};

#endif
