#include "session/RunningPlayer.h"

#include "commandline/Options.h"
#include "session/SessionBus.h"
#include "shared/InputFile.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

const char* const RunningPlayer::kBusName = "org.orphix.Player";
const char* const RunningPlayer::kObjectPath = "/org/orphix/Player";
const char* const RunningPlayer::kInterface = "org.orphix.Player";

namespace {

// Long enough for a player busy reading a large folder between its turns.
const int kOpenTimeoutMs = 10000;


bool
PlayerOnBus(SessionBus& bus)
{
	std::string error;
	GVariant* reply = bus.Call("org.freedesktop.DBus", "/org/freedesktop/DBus",
		"org.freedesktop.DBus", "NameHasOwner",
		g_variant_new("(s)", RunningPlayer::kBusName), 2000, error);
	if (reply == nullptr)
		return false;
	gboolean owned = FALSE;
	g_variant_get(reply, "(b)", &owned);
	g_variant_unref(reply);
	return owned;
}

}	// namespace


bool
RunningPlayer::CanHandOver(const Options& options)
{
	// What changes how a run goes, or what it plays from, is honoured only
	// by a run of its own.
	if (options.newInstance || options.files.empty() || options.headless
		|| !options.script.empty() || !options.record.empty()
		|| !options.screenshot.empty() || options.seconds >= 0
		|| !options.settings.empty() || !options.addOns.empty()
		|| options.listen || options.mute) {
		return false;
	}
	for (const std::string& file : options.files) {
		if (file == "-")
			return false;
	}
	return true;
}


bool
RunningPlayer::HandOver(const Options& options, int* status)
{
	if (!CanHandOver(options))
		return false;
	std::string error;
	std::unique_ptr<SessionBus> bus = SessionBus::Connect(error);
	if (!bus || !PlayerOnBus(*bus))
		return false;

	// The running player started elsewhere: it is told absolute paths.
	// What is not there is said here, where the user looks.
	GVariantBuilder paths;
	g_variant_builder_init(&paths, G_VARIANT_TYPE("aay"));
	bool missing = false;
	bool any = false;
	for (const std::string& file : options.files) {
		struct stat st;
		if (stat(file.c_str(), &st) != 0) {
			fprintf(stderr, "orphix: %s: no such file or folder\n",
				EscapedBytes(file).c_str());
			missing = true;
			continue;
		}
		gchar* absolute = g_canonicalize_filename(file.c_str(), nullptr);
		g_variant_builder_add(&paths, "@ay",
			g_variant_new_bytestring(absolute));
		g_free(absolute);
		any = true;
	}
	GVariant* list = g_variant_builder_end(&paths);
	if (!any) {
		g_variant_unref(g_variant_ref_sink(list));
		*status = 1;
		return true;
	}
	GVariant* reply = bus->Call(kBusName, kObjectPath, kInterface, "Open",
		g_variant_new("(@aayb)", list, (gboolean)options.play), kOpenTimeoutMs,
		error);
	if (reply == nullptr) {
		// Gone in the meantime: this start plays them itself.
		if (error.find("org.freedesktop.DBus.Error.ServiceUnknown")
				!= std::string::npos
			|| error.find("org.freedesktop.DBus.Error.NameHasNoOwner")
				!= std::string::npos) {
			return false;
		}
		fprintf(stderr,
			"orphix: warning: the running player did not take the files "
			"(%s); starting another\n",
			error.c_str());
		return false;
	}
	g_variant_unref(reply);
	*status = missing ? 1 : 0;
	return true;
}
