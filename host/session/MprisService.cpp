/*
 * Offers this player on the session bus as an MPRIS object. Method calls and property writes
 * become PlaybackCommands for fRequests and change nothing here; property reads are answered from
 * fState, the last state StateChanged() was given. StateChanged() compares that state with the new
 * one and signals the differences, then has _ReadTags() run later through the bus to add album and
 * cover in a second Metadata signal. fLock guards the state, the tags and the name, and is let go
 * before anything is sent. Start() exports both interfaces before it asks for the name.
 */
#include "session/MprisService.h"

#include "session/CoverArt.h"
#include "session/MprisNames.h"
#include "shared/PlaybackCommand.h"
#include "shared/PlayerRequests.h"
#include "sources/SongTags.h"

#include <OS.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Mpris::kObjectPath;
using Mpris::kPlayerInterface;
using Mpris::kRootInterface;

const char* const kBusName = "org.mpris.MediaPlayer2.orphix";
const char* const kTrackPrefix = "/org/orphix/track/";
const char* const kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// Both exports in Start() use this one text, each for its own interface. Argument types here must
// agree with the formats _PlayerMethod() unpacks, and a readable property needs its branch in the
// matching getter, which otherwise returns NULL.
const char* const kIntrospection =
	"<node>"
	"<interface name='org.mpris.MediaPlayer2'>"
	"<method name='Raise'/>"
	"<method name='Quit'/>"
	"<property name='CanQuit' type='b' access='read'/>"
	"<property name='CanRaise' type='b' access='read'/>"
	"<property name='HasTrackList' type='b' access='read'/>"
	"<property name='Identity' type='s' access='read'/>"
	"<property name='SupportedUriSchemes' type='as' access='read'/>"
	"<property name='SupportedMimeTypes' type='as' access='read'/>"
	"</interface>"
	"<interface name='org.mpris.MediaPlayer2.Player'>"
	"<method name='Next'/>"
	"<method name='Previous'/>"
	"<method name='Pause'/>"
	"<method name='PlayPause'/>"
	"<method name='Stop'/>"
	"<method name='Play'/>"
	"<method name='Seek'><arg name='Offset' type='x' direction='in'/>"
	"</method>"
	"<method name='SetPosition'>"
	"<arg name='TrackId' type='o' direction='in'/>"
	"<arg name='Position' type='x' direction='in'/></method>"
	"<method name='OpenUri'><arg name='Uri' type='s' direction='in'/>"
	"</method>"
	"<signal name='Seeked'><arg name='Position' type='x'/></signal>"
	"<property name='PlaybackStatus' type='s' access='read'/>"
	"<property name='Rate' type='d' access='read'/>"
	"<property name='Metadata' type='a{sv}' access='read'/>"
	"<property name='Volume' type='d' access='readwrite'/>"
	"<property name='Position' type='x' access='read'/>"
	"<property name='MinimumRate' type='d' access='read'/>"
	"<property name='MaximumRate' type='d' access='read'/>"
	"<property name='CanGoNext' type='b' access='read'/>"
	"<property name='CanGoPrevious' type='b' access='read'/>"
	"<property name='CanPlay' type='b' access='read'/>"
	"<property name='CanPause' type='b' access='read'/>"
	"<property name='CanSeek' type='b' access='read'/>"
	"<property name='CanControl' type='b' access='read'/>"
	"<property name='LoopStatus' type='s' access='readwrite'/>"
	"<property name='Shuffle' type='b' access='readwrite'/>"
	"</interface>"
	"</node>";

// The closing NULL is needed: the lists are handed over with a length of -1, which means counting
// up to it.
const char* const kMimeTypes[] = {"audio/flac", "audio/mpeg", "audio/ogg",
	"audio/opus", "audio/wav", "audio/x-wav", "audio/aac", "audio/mp4",
	"audio/x-aiff", "audio/x-m4a", "audio/x-mpegurl", "audio/x-scpls", NULL};
const char* const kUriSchemes[] = {"file", NULL};


// Decides whether Metadata is signalled again, so each field of the state that _Metadata() uses
// has to be compared here. A length that becomes known later counts as a change; position and
// volume do not.
bool
SameSong(const PlaybackState& a, const PlaybackState& b)
{
	return a.song == b.song && a.path == b.path && a.name == b.name
		&& a.title == b.title && a.artist == b.artist && a.length == b.length;
}


// Used for reading the property and for finding its changes, so that the two cannot disagree.
bool
CanGoNext(const PlaybackState& state)
{
	return state.song >= 0 && state.canGoNext;
}


// In the order of PlaybackState::Repeat.
const char* const kLoopStatuses[] = {"None", "Playlist", "Track"};

}	// namespace


MprisService::MprisService(SessionBus& bus, PlayerRequests& requests)
	:
	fBus(bus),
	fRequests(requests),
	fStateTime(system_time()),
	fTrackNumber(0),
	fName(kBusName),
	fTriedOwnName(false),
	fRootId(0),
	fPlayerId(0),
	fNameId(0)
{
}


MprisService::~MprisService()
{
	// Tags being read for a song hold this service until they are done.
	fBus.Run([] {});
	SessionBus::Id name;
	{
		std::lock_guard<std::mutex> guard(fLock);
		name = fNameId;
	}
	// An id of 0 was never obtained, so this also works after a Start() that failed halfway. The
	// name goes before the objects: whoever still finds the name finds them too.
	if (name != 0)
		fBus.ReleaseName(name);
	if (fPlayerId != 0)
		fBus.Unexport(fPlayerId);
	if (fRootId != 0)
		fBus.Unexport(fRootId);
}


// Song 7 is "/org/orphix/track/7"; a negative number, no song, gives the fixed NoTrack path.
// SetPosition takes the number out of the path again.
std::string
MprisService::TrackPath(int32 song)
{
	return song >= 0 ? kTrackPrefix + std::to_string(song) : kNoTrack;
}


// Returns a copy made under the lock, as _NameOwned() may change the name on the bus thread.
std::string
MprisService::BusName() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fName;
}


// False leaves the reason in error. If just the second export fails, the first stays until the
// destructor withdraws it.
bool
MprisService::Start(std::string* error)
{
	SessionBus::Interface root;
	root.method = [this](const std::string& method, GVariant*) {
		return _RootMethod(method);
	};
	root.getProperty = [this](const std::string& name) {
		return _RootProperty(name);
	};
	SessionBus::Interface player;
	player.method = [this](const std::string& method, GVariant* parameters) {
		return _PlayerMethod(method, parameters);
	};
	player.getProperty = [this](const std::string& name) {
		return _PlayerProperty(name);
	};
	player.setProperty = [this](const std::string& name, GVariant* value) {
		return _SetPlayerProperty(name, value);
	};
	fRootId = fBus.Export(kObjectPath, kIntrospection, kRootInterface, root,
		*error);
	if (fRootId == 0)
		return false;
	fPlayerId = fBus.Export(kObjectPath, kIntrospection, kPlayerInterface,
		player, *error);
	if (fPlayerId == 0)
		return false;
	// Asked for last, so that a client that sees the name appear finds both interfaces in place.
	SessionBus::Id name = fBus.OwnName(kBusName,
		[this](bool owned) { _NameOwned(owned); });
	std::lock_guard<std::mutex> guard(fLock);
	if (fNameId == 0)
		fNameId = name;
	return true;
}


void
MprisService::_NameOwned(bool owned)
{
	// Runs on the bus thread.
	if (owned || fTriedOwnName)
		return;
	// Another player of ours has the name: this one takes a name of its
	// own, as the interface suggests for a second instance.
	fTriedOwnName = true;
	// Process 4242 gets "org.mpris.MediaPlayer2.orphix.instance4242". The process number keeps
	// several further players apart.
	std::string own = std::string(kBusName) + ".instance"
		+ std::to_string((long)getpid());
	SessionBus::Id second = fBus.OwnName(own);
	SessionBus::Id first;
	{
		std::lock_guard<std::mutex> guard(fLock);
		fName = own;
		first = fNameId;
		fNameId = second;
	}
	// Giving up the first request keeps this player from getting the plain name as well once its
	// holder ends.
	if (first != 0)
		fBus.ReleaseName(first);
}


SessionBus::Reply
MprisService::_RootMethod(const std::string& method)
{
	if (method == "Quit")
		fRequests.RequestStop();
	// Raise: the window manager decides; nothing to do.
	return SessionBus::Reply();
}


// Turns a call into one command. The empty reply says that the command was handed on, not that it
// has been carried out; calls that are ignored get the same reply, and only errors differ.
SessionBus::Reply
MprisService::_PlayerMethod(const std::string& method, GVariant* parameters)
{
	PlaybackCommand command;
	if (method == "Next")
		command.kind = PlaybackCommand::kNext;
	else if (method == "Previous")
		command.kind = PlaybackCommand::kPrevious;
	else if (method == "Pause")
		command.kind = PlaybackCommand::kPause;
	else if (method == "PlayPause")
		command.kind = PlaybackCommand::kPlayPause;
	else if (method == "Stop")
		command.kind = PlaybackCommand::kStop;
	else if (method == "Play")
		command.kind = PlaybackCommand::kPlay;
	else if (method == "Seek") {
		// A distance from the current position, negative for backwards. SetPosition puts an
		// absolute position in the same field, and the command's kind tells them apart.
		gint64 offset;
		g_variant_get(parameters, "(x)", &offset);
		command.kind = PlaybackCommand::kSeek;
		command.offset = offset;
	} else if (method == "SetPosition") {
		const char* track;
		gint64 position;
		g_variant_get(parameters, "(&ox)", &track, &position);
		std::string path(track);
		// Another track's id, or a stale one, is ignored as the
		// interface asks.
		if (path.rfind(kTrackPrefix, 0) != 0)
			return SessionBus::Reply();
		// The whole rest of the path must be a number: "/org/orphix/track/12" gives 12, while
		// "12a" stops at the "a" and is ignored. The NoTrack path has already failed the prefix
		// test.
		char* end = NULL;
		long song = strtol(path.c_str() + strlen(kTrackPrefix), &end, 10);
		if (*end != '\0' || song < 0)
			return SessionBus::Reply();
		command.kind = PlaybackCommand::kSetPosition;
		command.song = (int32)song;
		command.offset = position;
	} else if (method == "OpenUri") {
		const char* uri;
		g_variant_get(parameters, "(&s)", &uri);
		// Only local files: a host name or another scheme is no file here.
		gchar* host = NULL;
		gchar* path = g_filename_from_uri(uri, &host, NULL);
		bool local = path != NULL
			&& (host == NULL || strcmp(host, "localhost") == 0);
		g_free(host);
		if (!local) {
			g_free(path);
			return SessionBus::Reply::Error(
				"org.freedesktop.DBus.Error.NotSupported",
				std::string("cannot open '") + uri
					+ "': only file:// URIs of this computer are played");
		}
		// Checked here because the command brings back no result: this reply is the last chance to
		// tell the caller that the file is missing.
		struct stat st;
		if (stat(path, &st) != 0) {
			g_free(path);
			return SessionBus::Reply::Error(
				"org.freedesktop.DBus.Error.FileNotFound",
				std::string("cannot open '") + uri + "': no such file");
		}
		// The file joins the playlist and is played at once.
		command.kind = PlaybackCommand::kAppend;
		command.paths.push_back(path);
		command.play = true;
		g_free(path);
	} else
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.UnknownMethod", method);
	fRequests.Request(command);
	return SessionBus::Reply();
}


// These answers are fixed, so no lock is taken.
GVariant*
MprisService::_RootProperty(const std::string& name)
{
	if (name == "CanQuit")
		return g_variant_new_boolean(TRUE);
	// CanRaise is false to match Raise, which does nothing.
	if (name == "CanRaise" || name == "HasTrackList")
		return g_variant_new_boolean(FALSE);
	if (name == "Identity")
		return g_variant_new_string("Orphix");
	if (name == "SupportedUriSchemes")
		return g_variant_new_strv(kUriSchemes, -1);
	if (name == "SupportedMimeTypes")
		return g_variant_new_strv(kMimeTypes, -1);
	return NULL;
}


GVariant*
MprisService::_PlayerProperty(const std::string& name)
{
	// Held for the whole answer, as _Metadata() and _Position() read the state without locking.
	// They must not lock it themselves: the mutex is not recursive.
	std::lock_guard<std::mutex> guard(fLock);
	if (name == "PlaybackStatus")
		return g_variant_new_string(PlaybackState::StatusName(fState.status));
	// With all three at 1.0, clients can tell that the speed cannot be changed.
	if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate")
		return g_variant_new_double(1.0);
	if (name == "Metadata")
		return _Metadata();
	if (name == "Volume")
		return g_variant_new_double(fState.volume);
	if (name == "Position")
		return g_variant_new_int64(_Position());
	if (name == "CanGoNext")
		return g_variant_new_boolean(CanGoNext(fState));
	// True whenever there is a song, the first one included. This test and those for CanPause,
	// CanSeek and CanPlay are repeated in StateChanged() and have to stay the same there.
	if (name == "CanGoPrevious")
		return g_variant_new_boolean(fState.song >= 0);
	if (name == "CanPlay")
		return g_variant_new_boolean(fState.songs > 0);
	if (name == "CanPause" || name == "CanSeek")
		return g_variant_new_boolean(fState.song >= 0);
	if (name == "CanControl")
		return g_variant_new_boolean(TRUE);
	// The value is used as an index unchecked, so a new kind of repeat needs its word in
	// kLoopStatuses.
	if (name == "LoopStatus")
		return g_variant_new_string(kLoopStatuses[fState.repeat]);
	if (name == "Shuffle")
		return g_variant_new_boolean(fState.shuffle);
	return NULL;
}


// Only asks for the change. Reads go on giving the old value until StateChanged() brings the new
// one, which also signals it.
bool
MprisService::_SetPlayerProperty(const std::string& name, GVariant* value)
{
	if (name == "LoopStatus") {
		const char* status = g_variant_get_string(value, NULL);
		// The place in the list is the enum value: "Track" is found at 2 and becomes Repeat 2.
		for (int32 repeat = 0; repeat < 3; repeat++) {
			if (strcmp(status, kLoopStatuses[repeat]) != 0)
				continue;
			PlaybackCommand command;
			command.kind = PlaybackCommand::kSetRepeat;
			command.repeat = (PlaybackState::Repeat)repeat;
			fRequests.Request(command);
			return true;
		}
		// Not one the interface names: refused, the repeat unchanged.
		return false;
	}
	if (name == "Shuffle") {
		PlaybackCommand command;
		command.kind = PlaybackCommand::kSetShuffle;
		command.shuffle = g_variant_get_boolean(value);
		fRequests.Request(command);
		return true;
	}
	if (name != "Volume")
		return false;
	double volume = g_variant_get_double(value);
	// NaN or an infinity is no volume: refused, the volume unchanged.
	if (!std::isfinite(volume))
		return false;
	PlaybackCommand command;
	command.kind = PlaybackCommand::kSetVolume;
	// A negative volume becomes silence: -0.5 gives 0.0. There is no upper limit here, so 1.5 is
	// passed on as it is.
	command.volume = std::max(0.0, volume);
	fRequests.Request(command);
	return true;
}


// The caller holds fLock. The result is a floating reference, taken over by the dictionary or
// reply it is put into.
GVariant*
MprisService::_Metadata() const
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
	// The one entry that is there without a song too, then as NoTrack.
	g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
		g_variant_new_object_path(TrackPath(fState.song).c_str()));
	if (fState.song >= 0) {
		// A negative length means it is not known, and the entry is left out; a length of 0 is
		// sent.
		if (fState.length >= 0) {
			g_variant_builder_add(&builder, "{sv}", "mpris:length",
				g_variant_new_int64(fState.length));
		}
		// An untitled song is shown by its name, so that a client has something to display.
		const std::string& title = fState.title.empty() ? fState.name
														: fState.title;
		g_variant_builder_add(&builder, "{sv}", "xesam:title",
			g_variant_new_string(title.c_str()));
		if (!fState.artist.empty()) {
			const char* artists[] = {fState.artist.c_str(), NULL};
			g_variant_builder_add(&builder, "{sv}", "xesam:artist",
				g_variant_new_strv(artists, -1));
		}
		if (!fState.path.empty()) {
			// A URL names an absolute path; a relative argument is taken
			// from the folder the player started in, which it never leaves.
			gchar* absolute = g_canonicalize_filename(fState.path.c_str(),
				NULL);
			gchar* uri = g_filename_to_uri(absolute, NULL, NULL);
			if (uri != NULL) {
				g_variant_builder_add(&builder, "{sv}", "xesam:url",
					g_variant_new_string(uri));
				g_free(uri);
			}
			g_free(absolute);
		}
		// The tags may still be those of the song before, until _ReadTags() is done with this one.
		// Comparing paths keeps the old album and cover off the new song.
		if (fTagsPath == fState.path)
			_AddTags(&builder);
	}
	return g_variant_builder_end(&builder);
}


// Needs fLock, like its caller. A tag that is empty, or a track number of 0, leaves its key out
// rather than sending an empty value.
void
MprisService::_AddTags(GVariantBuilder* builder) const
{
	if (!fAlbum.empty()) {
		g_variant_builder_add(builder, "{sv}", "xesam:album",
			g_variant_new_string(fAlbum.c_str()));
	}
	if (!fAlbumArtist.empty()) {
		const char* artists[] = {fAlbumArtist.c_str(), NULL};
		g_variant_builder_add(builder, "{sv}", "xesam:albumArtist",
			g_variant_new_strv(artists, -1));
	}
	if (fTrackNumber > 0) {
		g_variant_builder_add(builder, "{sv}", "xesam:trackNumber",
			g_variant_new_int32(fTrackNumber));
	}
	if (!fArtUrl.empty()) {
		g_variant_builder_add(builder, "{sv}", "mpris:artUrl",
			g_variant_new_string(fArtUrl.c_str()));
	}
}


void
MprisService::_ReadTags(const std::string& path)
{
	// Read here, not on the player's thread: a cover may take a while to
	// write out.
	gchar* absolute = g_canonicalize_filename(path.c_str(), NULL);
	// Files are read without the lock, so property reads and state reports need not wait for the
	// disk. That is why the path has to be compared again below.
	SongTags tags;
	SongTags::Read(absolute, &tags);
	std::string art = CoverArt::UriFor(absolute, tags);
	g_free(absolute);
	GVariant* metadata = NULL;
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Another song came meanwhile: its own reading follows.
		if (fState.path != path)
			return;
		fTagsPath = path;
		fAlbum = tags.album;
		fAlbumArtist = tags.albumArtist;
		fTrackNumber = tags.trackNumber;
		fArtUrl = art;
		// Nothing to add to what was already signalled. fTagsPath is set even so, which spares
		// StateChanged() another reading of a song without tags.
		if (fAlbum.empty() && fAlbumArtist.empty() && fTrackNumber == 0
			&& fArtUrl.empty()) {
			return;
		}
		// Built under the lock, since it reads state and tags together, but sent after the lock is
		// released.
		metadata = _Metadata();
	}
	GVariantBuilder changed;
	g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
	g_variant_builder_add(&changed, "{sv}", "Metadata", metadata);
	fBus.EmitPropertiesChanged(kObjectPath, kPlayerInterface,
		g_variant_builder_end(&changed));
}


// Needs fLock held. Times are in microseconds: reported at 10000000 and read 2 seconds later while
// playing, it gives 12000000, or 11500000 if the song is only that long. Paused, it stays at the
// reported value.
bigtime_t
MprisService::_Position() const
{
	bigtime_t position = fState.position;
	// Between the player's reports the song goes on at its own pace.
	if (fState.status == PlaybackState::kPlaying)
		position += system_time() - fStateTime;
	if (fState.length >= 0)
		position = std::min(position, fState.length);
	return position;
}


void
MprisService::StateChanged(const PlaybackState& state)
{
	GVariantBuilder changed;
	g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
	bool any = false;
	std::string readTags;
	{
		std::lock_guard<std::mutex> guard(fLock);
		PlaybackState before = fState;
		// Replaced before the comparisons, because _Metadata() reads fState and would otherwise
		// describe the old song.
		fState = state;
		// Belongs to the position just stored; _Position() counts on from this moment, so the two
		// have to be set together.
		fStateTime = system_time();
		auto add = [&](const char* name, GVariant* value) {
			g_variant_builder_add(&changed, "{sv}", name, value);
			any = true;
		};
		if (before.status != state.status) {
			add("PlaybackStatus",
				g_variant_new_string(PlaybackState::StatusName(state.status)));
		}
		if (!SameSong(before, state))
			add("Metadata", _Metadata());
		// Read only for a new path whose tags are not already held. A change of title or length
		// alone signals Metadata again but does not open the file.
		if (state.path != before.path && !state.path.empty()
			&& state.path != fTagsPath) {
			readTags = state.path;
		}
		if (before.volume != state.volume)
			add("Volume", g_variant_new_double(state.volume));
		if (before.repeat != state.repeat) {
			add("LoopStatus",
				g_variant_new_string(kLoopStatuses[state.repeat]));
		}
		if (before.shuffle != state.shuffle)
			add("Shuffle", g_variant_new_boolean(state.shuffle));
		if (CanGoNext(before) != CanGoNext(state))
			add("CanGoNext", g_variant_new_boolean(CanGoNext(state)));
		// What counts is whether there is a song, not which: going from -1 to 0 signals all three,
		// from 0 to 1 none.
		if ((before.song >= 0) != (state.song >= 0)) {
			add("CanGoPrevious", g_variant_new_boolean(state.song >= 0));
			add("CanPause", g_variant_new_boolean(state.song >= 0));
			add("CanSeek", g_variant_new_boolean(state.song >= 0));
		}
		if ((before.songs > 0) != (state.songs > 0))
			add("CanPlay", g_variant_new_boolean(state.songs > 0));
	}
	// Posted, not called: reading the tags takes fLock itself and may be slow, and the caller
	// should not wait for it.
	if (!readTags.empty())
		fBus.Post([this, readTags] { _ReadTags(readTags); });
	// The builder is ended even with nothing in it, to free what it holds. An empty dictionary is
	// not sent: its floating reference is taken and dropped instead.
	GVariant* properties = g_variant_builder_end(&changed);
	if (any)
		fBus.EmitPropertiesChanged(kObjectPath, kPlayerInterface, properties);
	else
		g_variant_unref(g_variant_ref_sink(properties));
}


// Tells clients of a jump, as they count the position on by themselves and Position is not among
// the changes StateChanged() signals. fState is left alone, so a read of Position follows the jump
// only with the next reported state.
void
MprisService::Seeked(bigtime_t position)
{
	fBus.EmitSignal(kObjectPath, kPlayerInterface, "Seeked",
		g_variant_new("(x)", (gint64)position));
}
