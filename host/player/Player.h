#ifndef PLAYER_H
#define PLAYER_H

#include "commandline/Options.h"
#include "delivery/HostController.h"
#include "player/AddOnHost.h"
#include "player/CardPacer.h"
#include "player/PlayClock.h"
#include "player/PlaybackControl.h"
#include "player/PlayerSettings.h"
#include "player/Playlist.h"
#include "player/Recorder.h"
#include "player/ScriptDriver.h"
#include "player/StatePublisher.h"
#include "script/Script.h"
#include "shared/PlaybackState.h"
#include "shared/PlayerRequests.h"

#include <Messenger.h>

#include <memory>
#include <string>
#include <vector>

class AudioSource;
class MainWindow;
class SessionBus;

// Plays the playlist (or the demo) through every add-on, as the keys, the
// menus, the script and the session bus direct. Run() is the host thread:
// it alone calls the add-ons, from loading to unloading. The songs, the
// commands and seeking are its own; it wires the add-ons (AddOnHost), the
// card (CardPacer), the script (ScriptDriver) and the recording (Recorder)
// to one clock (PlayClock).
class Player {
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
	// How a song's playing ended.
	enum Outcome { kGoOn, kEnded, kNext, kPrevious, kStopped };

			void			_FillPlaylist();
			// The files, the folders and playlists, or the demo.
			void			_PlayFiles();
			// Plays the desktop's sound as one endless song.
			void			_Listen();
			int32			_CountSongs() const;
			std::unique_ptr<AudioSource> _OpenSong(int32 index,
								std::string* error);
			void			_PlayList();
			// One that cannot be opened; the songs after it move up.
			void			_RemoveSong(int32 index);
			// On the desktop, while stopped: waits for Play or the end.
			void			_WaitStopped();
			Outcome			_Play(AudioSource& source, bigtime_t total);
			// Carries out what was asked; what ends the song is returned.
			Outcome			_TakeCommands(AudioSource* source,
								int64* readFrame, bool* opening);
			Outcome			_SeekTo(AudioSource& source, int64 frame,
								int64* readFrame, bool* opening);
			// The card holds still or goes on with the player.
			void			_PausedChanged();
			// Time goes on without sound: paused or stopped.
			void			_Idle();
			// Silence until the bars have fallen as they would in play.
			void			_FallSilent();
			void			_Deliver(int16* buffer, int32 frames);
			// Announces the song the buffer opens, if any, delivers the
			// buffer and moves the audio time past it.
			void			_Step(int16* buffer, int32 frames, int32 rate,
								int32 song, int64 songFrame);
			// FileChange and the song's name in the window, when its first
			// frame is delivered.
			void			_StartSong(int32 song);
			void			_PostSongTime();
			// Moves the clock on by this much time and does what falls due.
			void			_AfterTime(double seconds);
			void			_Screenshot(const std::string& path);
			PlaybackState	_State() const;
			// Tells the window and the observer what the state is now.
			void			_Publish();
			void			_Fail(const std::string& message);

			const Options&	fOptions;
			MainWindow*		fWindow;
			BMessenger		fWindowMessenger;
			PlayerRequests*	fRequests;
			std::unique_ptr<HostController> fController;
			AddOnHost		fAddOns;
			ScriptDriver	fScriptDriver;
			Recorder		fRecorder;
			CardPacer		fPacer;
			bigtime_t		fNextTimeUpdate;

			Playlist		fPlaylist;
			bool			fDemo;			// the demo tune is the only song
			int32			fIndex;			// the song being read
			PlaybackControl	fControl;
			PlayerSettings	fSettings;
			double			fStoredVolume;
			StatePublisher	fPublisher;
			SessionBus*		fBus;

			struct Song {
				std::string	name;
				std::string	title;
				std::string	artist;
				std::string	path;
				bigtime_t	total;
				int32		index;		// in the playlist
				int32		rate;
			};
			// Every song read so far; fSong is the one delivered now.
			std::vector<Song> fSongs;
			int32			fSong;
			// Where in fSong the delivered sound has got to.
			int64			fSongFrame;

			PlayClock		fClock;
			// Of every song so far: what reached the add-ons, and what was
			// read (ahead of that by the card's queue).
			double			fDeliveredSeconds;
			double			fReadSeconds;
			double			fLimit;			// seconds, < 0 for none
			bool			fStop;
			int				fStatus;
};

#endif
