#ifndef TEST_MEDIA_PLAYER_H
#define TEST_MEDIA_PLAYER_H

#include <session/SessionBus.h>

#include <memory>
#include <mutex>
#include <string>

// A media player of the test's own on a private bus: it owns an MPRIS
// name, answers for PlaybackStatus and Metadata, and announces changes.
class TestMediaPlayer {
public:
							TestMediaPlayer(const std::string& busAddress,
								const std::string& name);
							~TestMediaPlayer();

	// True once the name is held, so watchers can find it.
			bool			IsOnTheBus() const { return fOwned; }
	// Changes both properties and signals the change.
			void			Play(const std::string& artist,
								const std::string& title);
			void			Pause();
	// Stopped, with no song, as many players clear it at a stop.
			void			Stop();
	// Leaves the bus, its name released.
			void			Leave();

private:
			GVariant*		_Property(const std::string& name);
			GVariant*		_Metadata();
			void			_Announce();

			std::unique_ptr<SessionBus> fBus;
			mutable std::mutex fLock;
			std::string		fStatus = "Stopped";
			std::string		fArtist;
			std::string		fTitle;
			bool			fOwned = false;
};

#endif
