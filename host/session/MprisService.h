#ifndef MPRIS_SERVICE_H
#define MPRIS_SERVICE_H

#include "session/SessionBus.h"
#include "shared/PlaybackObserver.h"
#include "shared/PlaybackState.h"

#include <mutex>
#include <string>

class PlayerRequests;

// The player on the session bus as media keys and other programs expect
// it: the MediaPlayer2 interfaces under the name org.mpris.MediaPlayer2.orphix.
// Calls from the bus become requests to the player; what the player
// tells it becomes properties and their change signals.
class MprisService : public PlaybackObserver {
public:
							MprisService(SessionBus& bus,
								PlayerRequests& requests);
	virtual					~MprisService();

	// Exports the objects and asks for the name. False with one line.
			bool			Start(std::string* error);
	// The name it holds, or asked for.
			std::string		BusName() const;

	virtual	void			StateChanged(const PlaybackState& state);
	virtual	void			Seeked(bigtime_t position);

	static	std::string		TrackPath(int32 song);

private:
			SessionBus::Reply _RootMethod(const std::string& method);
			SessionBus::Reply _PlayerMethod(const std::string& method,
								GVariant* parameters);
			GVariant*		_RootProperty(const std::string& name);
			GVariant*		_PlayerProperty(const std::string& name);
			bool			_SetPlayerProperty(const std::string& name,
								GVariant* value);
			void			_NameOwned(bool owned);
	// Bus thread: what the file tells beyond the player's state.
			void			_ReadTags(const std::string& path);

	// Called with fLock held.
			GVariant*		_Metadata() const;
			void			_AddTags(GVariantBuilder* builder) const;
			bigtime_t		_Position() const;

			SessionBus&		fBus;
			PlayerRequests&	fRequests;
	mutable	std::mutex		fLock;
			PlaybackState	fState;
			bigtime_t		fStateTime;	// when fState was true
			// Of the file at fTagsPath, once read.
			std::string		fTagsPath;
			std::string		fAlbum;
			std::string		fAlbumArtist;
			int32			fTrackNumber;
			std::string		fArtUrl;
			std::string		fName;
			bool			fTriedOwnName;
			SessionBus::Id	fRootId;
			SessionBus::Id	fPlayerId;
			SessionBus::Id	fNameId;
};

#endif
