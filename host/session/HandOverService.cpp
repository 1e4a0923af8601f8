#include "session/HandOverService.h"

#include "session/RunningPlayer.h"
#include "shared/InputFile.h"
#include "shared/PlaybackCommand.h"
#include "shared/PlayerRequests.h"

#include <vector>

namespace {

const char* const kIntrospection =
	"<node>"
	"<interface name='org.orphix.Player'>"
	"<method name='Open'>"
	"<arg name='Paths' type='aay' direction='in'/>"
	"<arg name='Play' type='b' direction='in'/>"
	"</method>"
	"</interface>"
	"</node>";

}	// namespace


HandOverService::HandOverService(SessionBus& bus, PlayerRequests& requests)
	:
	fBus(bus),
	fRequests(requests),
	fObjectId(0),
	fNameId(0)
{
}


HandOverService::~HandOverService()
{
	if (fNameId != 0)
		fBus.ReleaseName(fNameId);
	if (fObjectId != 0)
		fBus.Unexport(fObjectId);
}


bool
HandOverService::Start(std::string* error)
{
	SessionBus::Interface handlers;
	handlers.callerMethod = [this](const std::string& sender,
								const std::string& method,
								GVariant* parameters) {
		return _Method(sender, method, parameters);
	};
	fObjectId = fBus.Export(RunningPlayer::kObjectPath, kIntrospection,
		RunningPlayer::kInterface, handlers, *error);
	if (fObjectId == 0)
		return false;
	// Held by the first player that asks; a later one with a run of its
	// own waits in line and takes over when the first ends.
	fNameId = fBus.OwnName(RunningPlayer::kBusName);
	return true;
}


SessionBus::Reply
HandOverService::_Method(const std::string& sender, const std::string& method,
	GVariant* parameters)
{
	if (method != "Open") {
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.UnknownMethod", method);
	}
	// What a session bus lets in is the user's own; a bus set up to let
	// others in does not bring their files into this player.
	if (!fBus.IsOwnUser(sender)) {
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.AccessDenied",
			"only the player's own user may hand it files");
	}
	GVariant* list = nullptr;
	gboolean play = FALSE;
	g_variant_get(parameters, "(@aayb)", &list, &play);
	PlaybackCommand command;
	command.kind = PlaybackCommand::kAppend;
	command.play = play;
	GVariantIter iter;
	g_variant_iter_init(&iter, list);
	const gchar* path = nullptr;
	bool relative = false;
	std::string refused;
	while (g_variant_iter_next(&iter, "^&ay", &path)) {
		// The two players' working folders differ: a relative path would
		// name another file here.
		if (path[0] != '/') {
			relative = true;
			refused = path;
			break;
		}
		command.paths.push_back(path);
	}
	g_variant_unref(list);
	if (relative) {
		gchar* shown = g_utf8_make_valid(EscapedBytes(refused).c_str(), -1);
		std::string message = std::string("not an absolute path: '") + shown
			+ "'";
		g_free(shown);
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.InvalidArgs", message);
	}
	if (command.paths.empty()) {
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.InvalidArgs", "no paths");
	}
	fRequests.Request(command);
	return SessionBus::Reply();
}
