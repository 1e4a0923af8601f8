#ifndef TRANSPORT_H
#define TRANSPORT_H

#include "commandline/Options.h"
#include "player/PlayOrder.h"
#include "player/PlaybackControl.h"
#include "player/Playlist.h"
#include "shared/PlaybackState.h"

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AudioSource;
class CardPacer;
class PlayClock;
class PlayerRequests;
class StatePublisher;

// The songs and the way through them: the playlist (or the demo), what the
// keys, menus and the bus ask, seeking, and where the heard sound has got
// to. What it reads goes to the card, or straight on to the deck when no
// card paces the run.
class Transport {
public:
	// What the rest of the player does for the transport.
	class Deck {
	public:
		virtual					~Deck() {}

		// A stop was asked for, or the add-ons asked to quit.
		virtual	bool			StopAsked() = 0;
		virtual	void			Fail(const std::string& message) = 0;
		// A buffer no card paces, to the add-ons at once; as CardPacer's
		// HeardHandler.
		virtual	void			Heard(int16* buffer, int32 frames, int32 rate,
									int32 song, int64 songFrame) = 0;
		// The add-ons hear that a song starts.
		virtual	void			SongStarts(const std::string& name,
									const std::string& path) = 0;
		// Time goes on without sound: paused or stopped.
		virtual	void			Idle() = 0;
		// Silence until the bars have fallen as they would in play.
		virtual	void			FallSilent() = 0;
		// Nothing is left in the script that could resume a pause.
		virtual	bool			ScriptDone() = 0;
	};

							Transport(const Options& options,
								PlayerRequests* requests, CardPacer* pacer,
								PlayClock* clock, StatePublisher* publisher,
								Deck* deck);

	// The files, the folders and playlists of the options, or the demo.
			void			Fill();
	// Of every song that opens, for a recording's progress.
			bigtime_t		TotalLength();
	// Until the end of the list, on the desktop until the run ends.
			void			PlayList();
	// Plays the desktop's sound as one endless song.
			void			Listen(AudioSource& source);

	// The run is to end; the transport returns as soon as it can.
			void			StopRun() { fStop = true; }
			bool			RunStopped() const { return fStop; }
	// The end of the run: stopped, and said so.
			void			Finish();

	// A song opens for the add-ons: from the card's queue, or at once.
			void			StartSong(int32 song);
	// The heard sound of the song started last has got to frame.
			void			HeardUpTo(int64 frame) { fSongFrame = frame; }
			bool			HasSong() const { return fSong >= 0; }
	// Of the song heard, or a default rate before the first.
			int32			HeardRate() const;

			bool			IsPaused() const { return fControl.IsPaused(); }
			double			Volume() const { return fControl.Volume(); }
			void			SetVolume(double volume);
			PlaybackState::Repeat RepeatMode() const
								{ return fOrder.RepeatMode(); }
			void			SetRepeat(PlaybackState::Repeat repeat)
								{ fOrder.SetRepeat(repeat); }
			bool			IsShuffled() const { return fOrder.IsShuffled(); }
			void			SetShuffle(bool shuffle)
								{ fOrder.SetShuffle(shuffle); }
	// All that the --seconds option allows has been read.
			bool			LimitReached() const;

			PlaybackState	State() const;
	// Tells the window and the observer what the state is now.
			void			Publish();

private:
	// How a song's playing ended.
	enum Outcome { kGoOn, kEnded, kNext, kPrevious, kStopped, kJump };

			int32			_CountSongs() const;
			std::unique_ptr<AudioSource> _OpenSong(int32 index,
								std::string* error);
	// One that cannot be opened; the songs after it move up, and the one
	// to play is the next in the order, or with backwards the one before.
			void			_RemoveSong(int32 index, bool backwards);
	// On the desktop, while stopped: waits for Play or the end.
			void			_WaitStopped();
			Outcome			_Play(AudioSource& source, bigtime_t total);
	// Carries out what was asked; what ends the song is returned.
			Outcome			_TakeCommands(AudioSource* source,
								int64* readFrame, bool* opening);
			Outcome			_SeekTo(AudioSource& source, int64 frame,
								int64* readFrame, bool* opening);
	// Warns of files dropped while the desktop's sound plays.
			void			_DropCommandsListening();
	// Where the song being read is heard now, for the controls.
			PlaybackControl::Song _SongHeard(AudioSource* source) const;
	// Asked once the song ended, these wait for the next one.
	static	bool			_MovesSong(const PlaybackCommand& command);
	// Files at the end; with play, the first of them plays at once.
			Outcome			_Append(const PlaybackCommand& command,
								bool wasPaused, Outcome outcome);
	// Files in place of the playlist, played from the first.
			Outcome			_Replace(const PlaybackCommand& command);
	// What cannot be added is said on stderr; the count added is returned.
			int32			_AddPaths(const std::vector<std::string>& paths);
	// The playlist window's requests: play a song, take one out, move
	// one, put files in at a place. reading: a song is being read.
	static	bool			_EditsPlaylist(const PlaybackCommand& command);
			Outcome			_EditPlaylist(const PlaybackCommand& command,
								Outcome outcome, bool reading);
	// Every place in the playlist held, after the songs moved.
			void			_Renumber(const std::function<int32(int32)>& map);
			int32			_ListIndex(int32 index) const
								{ return fDemo ? index - 1 : index; }
	// Tells the playlist window the songs, after they or what is known of
	// them changed.
			void			_PublishPlaylist();
	// The card holds still or goes on with the player.
			void			_PausedChanged();

			const Options&	fOptions;
			PlayerRequests*	fRequests;
			CardPacer*		fPacer;
			PlayClock*		fClock;
			StatePublisher*	fPublisher;
			Deck*			fDeck;

			Playlist		fPlaylist;
			bool			fDemo;			// the demo tune is the only song
			// Its Current() is the song being read.
			PlayOrder		fOrder;
			int32			fJumpTo = -1;	// where kJump goes
	// What opening a song told of it, by path, for the playlist window.
			struct Details {
				std::string	name;
				bigtime_t	length;
			};
			std::unordered_map<std::string, Details> fDetails;
			PlaybackControl	fControl;

			struct Song {
				std::string	name;
				std::string	title;
				std::string	artist;
				std::string	path;
				bigtime_t	total;
				int32		index;		// in the playlist
				int32		rate;
			};
	// Every song read so far; fSong is the one heard now.
			std::vector<Song> fSongs;
			int32			fSong;
	// Where in fSong the heard sound has got to.
			int64			fSongFrame;
	// Of every song so far, what was read (ahead of what is heard by the
	// card's queue).
			double			fReadSeconds;
			double			fLimit;			// seconds, < 0 for none
			bool			fStop;
};

#endif
