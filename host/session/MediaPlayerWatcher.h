#ifndef MEDIA_PLAYER_WATCHER_H
#define MEDIA_PLAYER_WATCHER_H

#include "session/SessionBus.h"

#include <SupportDefs.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

// Follows the media players on the session bus (their MPRIS names) and
// tells what the one that started playing last plays. Everything but
// Playing() and WaitUntilKnown() runs on the bus thread.
class MediaPlayerWatcher {
public:
							MediaPlayerWatcher(SessionBus& bus);
							~MediaPlayerWatcher();

	// Until the players already on the bus have answered, at most timeout.
			void			WaitUntilKnown(std::chrono::milliseconds timeout);
	// "artist - title", or the title, of the playing player that started
	// last; while none plays, still the last one told as long as its
	// player, paused or stopped, is on the bus; else empty.
			std::string		Playing() const;

private:
							MediaPlayerWatcher(const MediaPlayerWatcher&)
								= delete;
			MediaPlayerWatcher& operator=(const MediaPlayerWatcher&) = delete;

			struct Player {
				std::string	owner;			// the unique name that speaks for it
				bool		ours = false;	// this process's own player
				bool		playing = false;
				int64		startedAt = 0;	// order of starting to play
				std::string	song;
			};

			void			_OwnerChanged(const std::string& name,
								const std::string& oldOwner,
								const std::string& newOwner);
			void			_PropertiesChanged(const std::string& sender,
								GVariant* parameters);
			void			_Add(const std::string& name,
								const std::string& owner);
			void			_Ask(const std::string& name,
								const std::string& owner);
			void			_Apply(Player& player, GVariant* properties);
			void			_Publish();
			// An initial question is out, or has come back.
			void			_Asking();
			void			_Answered();

			SessionBus&		fBus;
			SessionBus::Id	fOwners;
			SessionBus::Id	fChanges;
			// Bus thread only, keyed by well-known name.
			std::map<std::string, Player> fPlayers;
			int64			fStarts;
			// Whose song Playing() tells, once one has played.
			std::string		fNamedBy;

			mutable std::mutex fLock;
			std::condition_variable fKnownChanged;
			int32			fUnanswered;
			std::string		fPlaying;
};

#endif
