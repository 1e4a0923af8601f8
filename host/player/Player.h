#ifndef PLAYER_H
#define PLAYER_H

#include "AddOn.h"
#include "HeardQueue.h"
#include "HostController.h"
#include "Options.h"
#include "PlayerRequests.h"
#include "Script.h"

#include <Messenger.h>

#include <memory>
#include <string>
#include <vector>

class AudioOutput;
class AudioSource;
class GifRecorder;
class MainWindow;

// Plays the files (or the demo) through every add-on. Run() is the host
// thread: it alone calls the add-ons, from loading to unloading.
class Player {
public:
							Player(const Options& options,
								const Script& script, MainWindow* window,
								PlayerRequests* requests);
							~Player();

	// The exit status: 0, or 1 after a run-time failure.
			int				Run();

	// Loads the add-ons the options name without instantiating them, and
	// prints what they are.
	static	int				List(const Options& options);
	// The add-on files to load: the options' or those of add-ons/ beside
	// the program.
	static	std::vector<std::string> AddOnFiles(const Options& options,
								std::string* error);

private:
			void			_LoadAddOns();
			void			_UnloadAddOns();
			// Plays the desktop's sound as one endless song.
			void			_Listen();
			bool			_Play(AudioSource& source, bigtime_t total);
			void			_Deliver(int16* buffer, int32 frames);
			// Announces the song the buffer opens, if any, delivers the
			// buffer and moves the audio time past it.
			void			_Step(int16* buffer, int32 frames, int32 rate,
								int32 song = -1);
			// FileChange and the song's name in the window, when its first
			// frame is delivered.
			void			_StartSong(int32 song);
			void			_PostSongTime();
			void			_AfterBuffer();
			// Queues the buffer to the sound card on the desktop, paced by
			// it; false when there is no card to hear it.
			bool			_Hear(const int16* buffer, int32 frames, int32 rate);
			// Delivers the queued buffers whose sound has started; with
			// untilEmpty, waits for the rest to be heard too.
			void			_DeliverHeard(bool untilEmpty);
			void			_DeliverQueued(HeardQueue::Buffer& buffer);
			int64			_HeardFrame(bigtime_t emptySince) const;
			void			_LogHeardDelay() const;
			void			_RunEvent(const ScriptEvent& event);
			void			_Settle();
			void			_OpenSettings(int32 instance);
			void			_CloseSettings();
			void			_Screenshot(const std::string& path);
			void			_RecordFrame();
			void			_ShowProgress(bool done);
			void			_PostSong(const std::string& name,
								bigtime_t elapsed, bigtime_t total,
								bool withName);
			void			_Fail(const std::string& message);

			const Options&	fOptions;
			const Script&	fScript;
			MainWindow*		fWindow;
			BMessenger		fWindowMessenger;
			BMessenger		fSongMessenger;
			PlayerRequests*	fRequests;
			std::unique_ptr<HostController> fController;
			std::vector<std::unique_ptr<AddOn>> fAddOns;
			// Every live instance, in load order; settings items index it.
			std::vector<AddOn::Instance*> fInstances;
			std::vector<BMessenger> fSettingsWindows;
			std::vector<int32> fSettingsOwners;

			std::unique_ptr<GifRecorder> fRecorder;
			std::unique_ptr<AudioOutput> fAudio;
			HeardQueue		fHeard;
			std::vector<bigtime_t> fHeardDelays;
			bool			fAudioFailed;
			bool			fRecording;
			bigtime_t		fNextFrame;
			bigtime_t		fNextTimeUpdate;

			struct Song {
				std::string	name;
				std::string	path;
				bigtime_t	total;
			};
			// Every song read so far; fSong is the one delivered now.
			std::vector<Song> fSongs;
			int32			fSong;
			bigtime_t		fSongStart;

			size_t			fNextEvent;
			double			fAudioTime;		// seconds delivered, all files so far
			double			fReadTime;		// seconds read, all files so far
			bigtime_t		fClockTime;		// microseconds advanced
			bigtime_t		fTotalTime;		// of every source, or -1
			bigtime_t		fWallStart;
			double			fLimit;			// seconds, < 0 for none
			bool			fStop;
			int				fStatus;
			int32			fLastProgress;
};

#endif
