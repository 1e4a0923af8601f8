/*
 * Keeps a table of the MPRIS players on the session bus and works out from it which song to name.
 * The constructor subscribes to owner and property changes, then lists the names already there;
 * both paths lead through _Add() and _Ask() to _Apply(), which updates one player and has
 * _Publish() choose again. The table belongs to the bus thread and has no lock; fLock covers just
 * what other threads read, the chosen song and the count of open questions. That count lets
 * WaitUntilKnown() and the destructor wait for replies.
 */
#include "session/MediaPlayerWatcher.h"

#include "session/MprisNames.h"
#include "shared/SongName.h"

#include <cstring>
#include <unistd.h>


namespace {

using Mpris::kNamePrefix;
using Mpris::kObjectPath;
using Mpris::kPlayerInterface;

const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kBusName = "org.freedesktop.DBus";
const char* const kBusPath = "/org/freedesktop/DBus";
// The destructor waits for open questions, so a player that does not answer can hold it up for
// about this long.
const int kCallTimeoutMs = 2000;


// The prefix alone is no player: a name must have at least one character after it. A name shorter
// than the prefix fails the comparison.
bool
IsPlayerName(const std::string& name)
{
	return name.compare(0, strlen(kNamePrefix), kNamePrefix) == 0
		&& name.size() > strlen(kNamePrefix);
}


// xesam:artist is a list; a few players send one string instead.
std::string
ArtistOf(GVariant* value)
{
	if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
		return g_variant_get_string(value, NULL);
	if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY))
		return "";
	std::string artists;
	gsize count = 0;
	// The array is new but its strings still belong to value, so only the array is freed below.
	// Empty entries are passed over before the comma is added: "A", "", "B" gives "A, B".
	const gchar** names = g_variant_get_strv(value, &count);
	for (gsize i = 0; i < count; i++) {
		if (names[i][0] == '\0')
			continue;
		if (!artists.empty())
			artists += ", ";
		artists += names[i];
	}
	g_free(names);
	return artists;
}


std::string
SongOf(GVariant* metadata)
{
	std::string title;
	std::string artist;
	// No type is asked for, so a title of a wrong type is still returned and has to be released;
	// it then counts as no title.
	GVariant* value = g_variant_lookup_value(metadata, "xesam:title", NULL);
	if (value != NULL) {
		if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
			title = g_variant_get_string(value, NULL);
		g_variant_unref(value);
	}
	value = g_variant_lookup_value(metadata, "xesam:artist", NULL);
	if (value != NULL) {
		artist = ArtistOf(value);
		g_variant_unref(value);
	}
	// Without a title there is nothing to name; the file rule needs none.
	if (title.empty())
		return "";
	return SongName("", title.c_str(), artist.c_str());
}

}	// namespace


// fUnanswered starts at 1 for the ListNames question asked below, so a wait begun right after
// construction does not end before the list is in.
MediaPlayerWatcher::MediaPlayerWatcher(SessionBus& bus)
	:
	fBus(bus),
	fOwners(0),
	fChanges(0),
	fStarts(0),
	fUnanswered(1)
{
	// Signals first, so that nothing falls between them and the list.
	fOwners = fBus.Subscribe(kBusName, kBusName, "NameOwnerChanged", kBusPath,
		[this](const std::string&, const std::string&, const std::string&,
			const std::string&, GVariant* parameters) {
			const char* name;
			const char* oldOwner;
			const char* newOwner;
			if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)")))
				return;
			g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
			_OwnerChanged(name, oldOwner, newOwner);
		});
	fChanges = fBus.Subscribe("", kProperties, "PropertiesChanged", kObjectPath,
		[this](const std::string& sender, const std::string&,
			const std::string&, const std::string&,
			GVariant* parameters) { _PropertiesChanged(sender, parameters); });

	fBus.CallAsync(kBusName, kBusPath, kBusName, "ListNames", NULL,
		kCallTimeoutMs, [this](GVariant* reply, const std::string&) {
			if (reply != NULL) {
				GVariantIter* names;
				g_variant_get(reply, "(as)", &names);
				const char* name;
				while (g_variant_iter_next(names, "&s", &name)) {
					if (!IsPlayerName(name))
						continue;
					// name points into the reply, which is gone by the time the owner is told; the
					// callback needs its own copy.
					std::string wanted = name;
					// Counted before ListNames counts itself down, and _Add() counts its two
					// questions before this one is done, so the count cannot touch zero halfway.
					// With one new player it goes 1, 2, 1, 3, 2, 1, 0.
					_Asking();
					fBus.CallAsync(kBusName, kBusPath, kBusName, "GetNameOwner",
						g_variant_new("(s)", name), kCallTimeoutMs,
						[this, wanted](GVariant* owner, const std::string&) {
							if (owner != NULL) {
								const char* unique;
								g_variant_get(owner, "(&s)", &unique);
								_Add(wanted, unique);
							}
							_Answered();
						});
				}
				g_variant_iter_free(names);
			}
			_Answered();
		});
}


MediaPlayerWatcher::~MediaPlayerWatcher()
{
	fBus.Unsubscribe(fOwners);
	fBus.Unsubscribe(fChanges);
	// Replies still on their way must find no watcher: wait them out.
	std::unique_lock<std::mutex> lock(fLock);
	fKnownChanged.wait(lock, [this] { return fUnanswered == 0; });
	lock.unlock();
	// The last callback counts itself down before it has returned; this empty turn on the bus
	// thread comes after it.
	fBus.Run([] {});
}


void
MediaPlayerWatcher::WaitUntilKnown(std::chrono::milliseconds timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	fKnownChanged.wait_for(lock, timeout, [this] { return fUnanswered == 0; });
}


std::string
MediaPlayerWatcher::Playing() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fPlaying;
}


void
MediaPlayerWatcher::_Asking()
{
	std::lock_guard<std::mutex> guard(fLock);
	fUnanswered++;
}


void
MediaPlayerWatcher::_Answered()
{
	std::lock_guard<std::mutex> guard(fLock);
	fUnanswered--;
	fKnownChanged.notify_all();
}


void
MediaPlayerWatcher::_OwnerChanged(const std::string& name,
	const std::string& oldOwner, const std::string& newOwner)
{
	if (!IsPlayerName(name))
		return;
	// A name passing straight from one owner to another has both set: the old entry goes first, so
	// nothing of the old player's state is kept for the new one.
	if (!oldOwner.empty()) {
		fPlayers.erase(name);
		_Publish();
	}
	if (!newOwner.empty())
		_Add(name, newOwner);
}


void
MediaPlayerWatcher::_Add(const std::string& name, const std::string& owner)
{
	// The signal and the answer to GetNameOwner can both report the same owner. The second is
	// dropped, or it would wipe the state already learned and ask again.
	auto found = fPlayers.find(name);
	if (found != fPlayers.end() && found->second.owner == owner)
		return;
	Player& player = fPlayers[name];
	player = Player();
	player.owner = owner;
	player.ours = owner == fBus.UniqueName();
	_Ask(name, owner);
}


void
MediaPlayerWatcher::_Ask(const std::string& name, const std::string& owner)
{
	// A player of this very process (its own MPRIS service on another
	// connection) would only echo back what is listened to.
	_Asking();
	fBus.CallAsync(kBusName, kBusPath, kBusName, "GetConnectionUnixProcessID",
		g_variant_new("(s)", owner.c_str()), kCallTimeoutMs,
		[this, name, owner](GVariant* reply, const std::string&) {
			auto found = fPlayers.find(name);
			if (reply != NULL && found != fPlayers.end()
				&& found->second.owner == owner) {
				guint32 process = 0;
				g_variant_get(reply, "(u)", &process);
				if (process == (guint32)getpid()) {
					found->second.ours = true;
					_Publish();
				}
			}
			_Answered();
		});

	_Asking();
	// Signals tell only of changes, so the state a player is already in has to be asked for once.
	fBus.CallAsync(owner, kObjectPath, kProperties, "GetAll",
		g_variant_new("(s)", kPlayerInterface), kCallTimeoutMs,
		[this, name, owner](GVariant* reply, const std::string&) {
			auto found = fPlayers.find(name);
			// The name may have changed hands while the question was out.
			if (reply != NULL && found != fPlayers.end()
				&& found->second.owner == owner) {
				GVariant* properties = g_variant_get_child_value(reply, 0);
				_Apply(found->second, properties);
				g_variant_unref(properties);
			}
			_Answered();
		});
}


void
MediaPlayerWatcher::_PropertiesChanged(const std::string& sender,
	GVariant* parameters)
{
	if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
		return;
	const char* interfaceName;
	GVariant* changed;
	const gchar** invalidated;
	// changed is a new reference and is released at the end; the strings in invalidated stay with
	// parameters, so just the array is freed.
	g_variant_get(parameters, "(&s@a{sv}^a&s)", &interfaceName, &changed,
		&invalidated);
	// An invalidated property comes without its new value, so the player has to be asked for it.
	bool stale = false;
	for (size_t i = 0; invalidated[i] != NULL; i++) {
		stale = stale || strcmp(invalidated[i], "PlaybackStatus") == 0
			|| strcmp(invalidated[i], "Metadata") == 0;
	}
	g_free(invalidated);

	if (strcmp(interfaceName, kPlayerInterface) == 0) {
		// Only the owner of a player's name speaks for it.
		for (auto& [name, player] : fPlayers) {
			if (player.owner != sender)
				continue;
			_Apply(player, changed);
			if (stale)
				_Ask(name, player.owner);
		}
	}
	g_variant_unref(changed);
}


void
MediaPlayerWatcher::_Apply(Player& player, GVariant* properties)
{
	const char* status;
	// A property missing from the dictionary leaves the player's field as it was, since a change
	// signal carries only some of them.
	if (g_variant_lookup(properties, "PlaybackStatus", "&s", &status)) {
		bool playing = strcmp(status, "Playing") == 0;
		// Only the step into playing takes a new number; a repeated "Playing" keeps the old one.
		// If A starts (1), then B (2), and A pauses and resumes, A has 3 and is the latest.
		if (playing && !player.playing)
			player.startedAt = ++fStarts;
		player.playing = playing;
	}
	GVariant* metadata = g_variant_lookup_value(properties, "Metadata",
		G_VARIANT_TYPE_VARDICT);
	if (metadata != NULL) {
		player.song = SongOf(metadata);
		g_variant_unref(metadata);
	}
	_Publish();
}


void
MediaPlayerWatcher::_Publish()
{
	const Player* latest = NULL;
	const std::string* latestName = NULL;
	bool anyPlaying = false;
	for (const auto& [name, player] : fPlayers) {
		if (player.ours || !player.playing)
			continue;
		anyPlaying = true;
		if (player.song.empty())
			continue;
		// An untitled player counts as playing but cannot win: with A at 1 titled and B at 2
		// untitled, A's song is told.
		if (latest == NULL || player.startedAt > latest->startedAt) {
			latest = &player;
			latestName = &name;
		}
	}
	if (latest != NULL) {
		fNamedBy = *latestName;
		std::lock_guard<std::mutex> guard(fLock);
		fPlaying = latest->song;
		return;
	}
	// Paused or stopped, the player that named the sound goes on naming
	// it (players often clear their metadata at a stop), so that resuming
	// is no new song. Gone, or another one playing untitled, it does not.
	auto namer = fPlayers.find(fNamedBy);
	if (!anyPlaying && namer != fPlayers.end() && !namer->second.ours)
		return;
	fNamedBy.clear();
	std::lock_guard<std::mutex> guard(fLock);
	fPlaying.clear();
}
