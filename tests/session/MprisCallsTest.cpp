// The player's media-player service on a bus of the test's own, called as
// any program on the session bus may call it; what it asks of the player
// is carried out by the playback rules the player uses.

#include "player/PlaybackControl.h"
#include "session/MprisService.h"
#include "session/SessionBus.h"
#include "shared/PlayerRequests.h"
#include "TwoConnections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

const char* const kName = "org.mpris.MediaPlayer2.orphix";
const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kPlayer = "org.mpris.MediaPlayer2.Player";
const char* const kProperties = "org.freedesktop.DBus.Properties";
const int32 kRate = 44100;
const int32 kSong = 3;


// Runs the service on the server connection and calls it from the client one. What the calls ask
// gathers in fRequests, from where a test takes it.
class MprisCalls : public TwoConnections {
protected:
	void SetUp() override
	{
		TwoConnections::SetUp();
		// A fatal failure in the base SetUp() only returns from there, so it is checked before
		// fServer is used.
		if (HasFatalFailure())
			return;
		std::string error;
		fService = std::make_unique<MprisService>(*fServer, fRequests);
		ASSERT_TRUE(fService->Start(&error)) << error;
		auto deadline = std::chrono::steady_clock::now()
			+ std::chrono::seconds(5);
		// Looks every 10 ms for up to five seconds; the check after the loop turns a timeout into
		// a failure.
		while (!NameHasOwner() && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_TRUE(NameHasOwner()) << kName << " was never taken";
	}

	// Ten seconds, fifth in the playlist, 2 s played.
	PlaybackState Playing(const std::string& path = "/music/a.wav") const
	{
		PlaybackState state;
		state.status = PlaybackState::kPlaying;
		state.song = kSong;
		state.songs = 5;
		state.name = "a";
		state.path = path;
		// Position and length are in microseconds, as the bus calls give them.
		state.position = 2000000;
		state.length = 10000000;
		return state;
	}

	bool NameHasOwner()
	{
		bool answered;
		std::string error;
		// Qualified because this method hides the base's of the same name.
		return TwoConnections::NameHasOwner(kName, &answered, &error);
	}

	// True when the call was answered without an error. The service has
	// handed on what it asks of the player before it answers.
	bool Call(const char* interfaceName, const char* method,
		GVariant* parameters)
	{
		std::string error;
		GVariant* reply = fClient->Call(kName, kPath, interfaceName, method,
			parameters, 2000, error);
		if (reply == nullptr)
			return false;
		g_variant_unref(reply);
		return true;
	}

	// The value inside the reply, or null after a recorded failure. The caller owns the reference
	// and must release it.
	GVariant* Metadata()
	{
		std::string error;
		GVariant* reply = fClient->Call(kName, kPath, kProperties, "Get",
			g_variant_new("(ss)", kPlayer, "Metadata"), 2000, error);
		EXPECT_NE(reply, nullptr) << error;
		if (reply == nullptr)
			return nullptr;
		GVariant* value;
		// The reply is a tuple holding one variant; this takes the value out with a reference of
		// its own, so the reply can go.
		g_variant_get(reply, "(v)", &value);
		g_variant_unref(reply);
		return value;
	}

	PlayerRequests					fRequests;
	// Destroyed first: it is exported on fServer.
	std::unique_ptr<MprisService>	fService;
};


// The arguments of a property Set: interface, property, and the value wrapped in a variant.
GVariant*
Volume(double volume)
{
	return g_variant_new("(ssv)", kPlayer, "Volume",
		g_variant_new_double(volume));
}


// The arguments of SetPosition. The track is the one Playing() reports, so a case differs from the
// next by its position alone. The temporary path may go afterwards because g_variant_new copies
// the string.
GVariant*
Position(int64 position)
{
	return g_variant_new("(ox)", MprisService::TrackPath(kSong).c_str(),
		(gint64)position);
}

}	// namespace


TEST_F(MprisCalls, HostileCallsNeitherOverflowNorLeaveTheSong)
{
	using M = PlaybackControl;
	// Added to the 2000000 microseconds already played, this offset would exceed int64. The seek
	// has to count as past the end and go to the next song, while the smallest offset has to stop
	// at frame 0.
	const int64 kMax = std::numeric_limits<int64>::max();
	const int64 kMin = std::numeric_limits<int64>::min();
	const double kInfinity = std::numeric_limits<double>::infinity();
	// Told once for all cases: the calls only queue commands and nothing reports a new state back,
	// so each case starts from 2 s.
	fService->StateChanged(Playing());
	// A call and what must come of it. "seek on" adds 5 s to the 2 s played, so it must land on
	// frame 7 * 44100 = 308700.
	struct Case {
		const char*	what;
		const char*	interfaceName;
		const char*	method;
		// A function, so that each floating variant is made only when its case runs.
		std::function<GVariant*()> parameters;
		bool		answered;
		M::Move		move;
		// Compared only when the move is a seek.
		int64		frame;
		// The volume afterwards: 0.5 where the call must leave it alone.
		double		volume;
	} cases[] = {
		{"seek on", kPlayer, "Seek",
			[] { return g_variant_new("(x)", (gint64)5000000); }, true,
			M::kSeek, 7 * kRate, 0.5},
		{"seek to the end of time", kPlayer, "Seek",
			[&] { return g_variant_new("(x)", (gint64)kMax); }, true,
			M::kNextSong, 0, 0.5},
		{"seek to its start", kPlayer, "Seek",
			[&] { return g_variant_new("(x)", (gint64)kMin); }, true, M::kSeek,
			0, 0.5},
		{"position", kPlayer, "SetPosition", [] { return Position(4000000); },
			true, M::kSeek, 4 * kRate, 0.5},
		{"position just past the end", kPlayer, "SetPosition",
			[] { return Position(10000001); }, true, M::kStay, 0, 0.5},
		{"position at the end of time", kPlayer, "SetPosition",
			[&] { return Position(kMax); }, true, M::kStay, 0, 0.5},
		{"position before the start", kPlayer, "SetPosition",
			[&] { return Position(kMin); }, true, M::kStay, 0, 0.5},
		{"volume", kProperties, "Set", [] { return Volume(0.25); }, true,
			M::kStay, 0, 0.25},
		{"volume below silence is silence", kProperties, "Set",
			[] { return Volume(-3); }, true, M::kStay, 0, 0},
		{"volume NaN", kProperties, "Set", [] { return Volume(std::nan("")); },
			false, M::kStay, 0, 0.5},
		{"volume infinite", kProperties, "Set",
			[&] { return Volume(kInfinity); }, false, M::kStay, 0, 0.5},
		{"volume minus infinity", kProperties, "Set",
			[&] { return Volume(-kInfinity); }, false, M::kStay, 0, 0.5},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// A new control for each case, so no volume or move carries over. It starts at half
		// volume, which tells an ignored request from both silence and a quarter.
		PlaybackControl control;
		PlaybackCommand half;
		half.kind = PlaybackCommand::kSetVolume;
		half.volume = 0.5;
		control.Apply(half, PlaybackControl::Song());
		PlaybackControl::Song song;
		// The same song as Playing() gives, now in frames: 441000 long, 88200 played.
		song.rate = kRate;
		song.frames = 10 * kRate;
		song.position = 2 * kRate;
		song.index = kSong;

		EXPECT_EQ(Call(c.interfaceName, c.method, c.parameters()), c.answered);
		PlaybackControl::Decision decision;
		for (const PlaybackCommand& command : fRequests.TakeCommands()) {
			PlaybackControl::Decision made = control.Apply(command, song);
			// Only a decision that moves is kept. A call that asks for no move leaves the default
			// Decision, which the kStay cases compare with.
			if (made.move != M::kStay)
				decision = made;
		}
		EXPECT_EQ(decision.move, c.move);
		if (c.move == M::kSeek) {
			EXPECT_EQ(decision.frame, c.frame);
		}
		EXPECT_DOUBLE_EQ(control.Volume(), c.volume);
	}
}


// Other programs open what the URL names: an absolute file:// URL,
// escaped, whatever the command line gave.
TEST_F(MprisCalls, TheUrlIsAbsoluteAndEscaped)
{
	// With NULL the C library allocates the buffer, which is freed once copied.
	char* here = getcwd(NULL, 0);
	ASSERT_NE(here, nullptr);
	std::string folder = here;
	free(here);
	struct Case {
		std::string	path;
		std::string	file;
		// Only the end is compared, since a relative path's URL begins with the folder the test
		// runs in. The two bytes of the accented letter become %C3%A9, the space %20, the hash %23
		// and the percent sign %25.
		std::string	urlEnd;
	} cases[] = {
		{"sub dir/\xc3\xa9 #1%.wav", folder + "/sub dir/\xc3\xa9 #1%.wav",
			"/sub%20dir/%C3%A9%20%231%25.wav"},
		{"./x/../a.wav", folder + "/a.wav", "/a.wav"},
		{"/music/b.flac", "/music/b.flac", "file:///music/b.flac"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		fService->StateChanged(Playing(c.path));
		GVariant* metadata = Metadata();
		ASSERT_NE(metadata, nullptr);
		const char* url = NULL;
		// &s lends a pointer into metadata, so url is good only until metadata is released at the
		// end of the loop.
		ASSERT_TRUE(g_variant_lookup(metadata, "xesam:url", "&s", &url))
			<< "no xesam:url";
		std::string text = url;
		// The third slash begins the absolute path; the host before it is left out.
		EXPECT_EQ(text.rfind("file:///", 0), 0u) << text;
		// Guards the subtraction below, which would wrap round for a shorter text.
		ASSERT_GE(text.size(), c.urlEnd.size());
		EXPECT_EQ(text.substr(text.size() - c.urlEnd.size()), c.urlEnd);
		// Decoding the URL must give the whole path back, which also covers the folder that urlEnd
		// leaves out.
		gchar* file = g_filename_from_uri(url, NULL, NULL);
		ASSERT_NE(file, nullptr) << text;
		EXPECT_EQ(std::string(file), c.file);
		g_free(file);
		g_variant_unref(metadata);
	}
}
