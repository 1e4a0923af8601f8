/*
 * Plays the part of an MPRIS media player on a bus whose address the caller gives. The constructor
 * connects, exports the object and only then asks for the name, blocking until an answer comes.
 * Play, Pause and Stop change the state under fLock and then call _Announce, which takes the lock
 * again to build the signal, so they need a live connection and must not follow Leave().
 */
#include "TestMediaPlayer.h"

#include <condition_variable>


namespace {

const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kInterface = "org.mpris.MediaPlayer2.Player";
const char* const kXml =
	"<node><interface name='org.mpris.MediaPlayer2.Player'>"
	"<property name='PlaybackStatus' type='s' access='read'/>"
	"<property name='Metadata' type='a{sv}' access='read'/>"
	"</interface></node>";

}	// namespace


TestMediaPlayer::TestMediaPlayer(const std::string& busAddress,
	const std::string& name)
{
	std::string error;
	fBus = SessionBus::ConnectTo(busAddress, error);
	if (!fBus)
		return;
	SessionBus::Interface player;
	player.getProperty = [this](const std::string& property) {
		return _Property(property);
	};
	if (fBus->Export(kPath, kXml, kInterface, player, error) == 0)
		return;
	// The handler may hear of the name again later, after this returns.
	struct Answer {
		std::mutex lock;
		std::condition_variable given;
		// -1 until the first answer, then 0 for refused or 1 for owned.
		int held = -1;
	};
	// The handler holds its own reference, so a late call still finds the lock and the flag once
	// the constructor has returned.
	auto answer = std::make_shared<Answer>();
	fBus->OwnName("org.mpris.MediaPlayer2." + name, [answer](bool owned) {
		std::lock_guard<std::mutex> guard(answer->lock);
		// Only the first answer is kept; losing the name later does not change it.
		if (answer->held < 0)
			answer->held = owned;
		answer->given.notify_all();
	});
	std::unique_lock<std::mutex> guard(answer->lock);
	answer->given.wait(guard, [&] { return answer->held >= 0; });
	int held = answer->held;
	fOwned = held == 1;
}


TestMediaPlayer::~TestMediaPlayer()
{
	Leave();
}


// The caller must hold fLock. It is not taken here because both callers already have it and a
// std::mutex cannot be locked twice by one thread.
GVariant*
TestMediaPlayer::_Metadata()
{
	GVariantBuilder metadata;
	g_variant_builder_init(&metadata, G_VARIANT_TYPE_VARDICT);
	// Empty fields are left out, so after Stop() the dictionary has no entries at all.
	if (!fTitle.empty()) {
		g_variant_builder_add(&metadata, "{sv}", "xesam:title",
			g_variant_new_string(fTitle.c_str()));
	}
	if (!fArtist.empty()) {
		// The artist is sent as a list of strings; the NULL ends it, as the length of -1 requires.
		const char* artists[] = {fArtist.c_str(), NULL};
		g_variant_builder_add(&metadata, "{sv}", "xesam:artist",
			g_variant_new_strv(artists, -1));
	}
	return g_variant_builder_end(&metadata);
}


GVariant*
TestMediaPlayer::_Property(const std::string& name)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (name == "PlaybackStatus")
		return g_variant_new_string(fStatus.c_str());
	if (name == "Metadata")
		return _Metadata();
	return NULL;
}


void
TestMediaPlayer::_Announce()
{
	GVariantBuilder changed;
	g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
	{
		// The values are copied into the builder under the lock, and the signal goes out after its
		// release, so sending does not hold up a property read.
		std::lock_guard<std::mutex> guard(fLock);
		g_variant_builder_add(&changed, "{sv}", "PlaybackStatus",
			g_variant_new_string(fStatus.c_str()));
		g_variant_builder_add(&changed, "{sv}", "Metadata", _Metadata());
	}
	fBus->EmitPropertiesChanged(kPath, kInterface,
		g_variant_builder_end(&changed));
}


void
TestMediaPlayer::Play(const std::string& artist, const std::string& title)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStatus = "Playing";
		fArtist = artist;
		fTitle = title;
	}
	_Announce();
}


void
TestMediaPlayer::Pause()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStatus = "Paused";
	}
	_Announce();
}


void
TestMediaPlayer::Stop()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStatus = "Stopped";
		fArtist.clear();
		fTitle.clear();
	}
	_Announce();
}


void
TestMediaPlayer::Leave()
{
	fBus.reset();
	fOwned = false;
}
