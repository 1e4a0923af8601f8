#ifndef _KITS_SESSION_BUS_LINK_H
#define _KITS_SESSION_BUS_LINK_H

#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace BPrivate {

// A connection of the kits' own to the session bus, apart from any the
// program has, so that what the kits do there never meets its traffic.
class SessionBusLink {
public:
							SessionBusLink();
							~SessionBusLink();

	// False with one line in *error (when given).
			bool			Open(std::string* error);
			GDBusConnection* Connection() const { return fConnection; }
	// The bus's unique name of this connection.
			std::string		UniqueName() const;
	// The unique name that owns a well-known one, or "".
			std::string		OwnerOf(const char* name) const;
			bool			HasOwner(const char* name) const
								{ return !OwnerOf(name).empty(); }

private:
			GDBusConnection* fConnection;
};

}	// namespace BPrivate

#endif
