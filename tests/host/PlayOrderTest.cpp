#include "player/PlayOrder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using R = PlaybackState;
const int32 kEnd = -1;


// The song current after each step, kEnd past the end. Steps: e a song
// ended, s one ended that read nothing, n Next, p Previous, l stay in the
// list (stopped), r restart, x the current song removed, X removed going
// backwards, a one song appended, j the last song chosen, m the current
// song moved to the end of the list, f the last moved to the front.
std::vector<int32>
Walk(PlayOrder& order, const std::string& steps)
{
	std::vector<int32> seen;
	for (char step : steps) {
		switch (step) {
			case 'e':
				order.Advance(true);
				break;
			case 's':
				order.Advance(false);
				break;
			case 'n':
				order.Next();
				break;
			case 'p':
				order.Previous();
				break;
			case 'l':
				order.StayInList();
				break;
			case 'r':
				order.Restart();
				break;
			case 'x':
				order.Removed(order.Current(), false);
				break;
			case 'X':
				order.Removed(order.Current(), true);
				break;
			case 'a':
				order.Inserted(order.CountSongs(), 1);
				break;
			case 'j':
				order.Jump(order.CountSongs() - 1);
				break;
			case 'm':
				order.Moved(order.Current(), order.CountSongs() - 1);
				break;
			case 'f':
				order.Moved(order.CountSongs() - 1, 0);
				break;
			default:
				ADD_FAILURE() << "no step " << step;
		}
		seen.push_back(order.IsPastEnd() ? kEnd : order.Current());
	}
	return seen;
}


// Every song of the order from the current one on, until it is past the
// end or has given count songs.
std::vector<int32>
Pass(PlayOrder& order, int32 count)
{
	std::vector<int32> songs;
	for (int32 i = 0; i < count && !order.IsPastEnd(); i++) {
		songs.push_back(order.Current());
		order.Advance(true);
	}
	return songs;
}

}	// namespace


TEST(PlayOrder, InTheListsOrder)
{
	struct Case {
		const char*		what;
		int32			songs;
		R::Repeat		repeat;
		const char*		steps;
		std::vector<int32> seen;
	} cases[] = {
		{"the end of the last is the end", 3, R::kRepeatOff, "eee",
			{1, 2, kEnd}},
		{"next from the last is the end", 3, R::kRepeatOff, "nnn",
			{1, 2, kEnd}},
		{"previous at the first starts it again", 3, R::kRepeatOff, "p", {0}},
		{"the list wraps at the end", 3, R::kRepeatList, "eee", {1, 2, 0}},
		{"the list: next wraps at the end, previous at the start", 3,
			R::kRepeatList, "pnn", {2, 0, 1}},
		{"the song plays again; next and previous still move", 3,
			R::kRepeatSong, "eenep", {0, 0, 1, 1, 0}},
		{"the song: next from the last is the end", 2, R::kRepeatSong, "nn",
			{1, kEnd}},
		{"stopped after the end: next and previous go to the last", 3,
			R::kRepeatOff, "eeenlp", {1, 2, kEnd, kEnd, 2, 1}},
		{"play after the end starts the list again", 2, R::kRepeatOff, "eer",
			{1, kEnd, 0}},
		{"songs that read nothing are not repeated for ever", 2, R::kRepeatList,
			"sess", {1, 0, 1, kEnd}},
		{"the song: one that read nothing goes on to the next", 2,
			R::kRepeatSong, "s", {1}},
		{"removed, the next takes its place", 3, R::kRepeatOff, "nxx",
			{1, 1, kEnd}},
		{"removed going back, the one before plays", 3, R::kRepeatOff, "nnX",
			{1, 2, 1}},
		{"the list: the last removed goes round", 3, R::kRepeatList, "nnx",
			{1, 2, 0}},
		{"added after the end, it plays next", 2, R::kRepeatOff, "eeae",
			{1, kEnd, 2, kEnd}},
		{"an empty list stays past the end", 0, R::kRepeatList, "enpr",
			{kEnd, kEnd, kEnd, kEnd}},
		{"a song chosen plays, and the list goes on after it", 4, R::kRepeatOff,
			"jp", {3, 2}},
		{"the current song moved keeps playing, in its new place", 4,
			R::kRepeatOff, "nmf", {1, 3, 0}},
	};
	for (const Case& c : cases) {
		PlayOrder order(1);
		order.Reset(c.songs);
		order.SetRepeat(c.repeat);
		EXPECT_EQ(Walk(order, c.steps), c.seen) << c.what;
	}
}


TEST(PlayOrder, ShuffledEachSongPlaysOnceBeforeAnyAgain)
{
	const int32 kSongs = 12;
	for (uint32 seed = 1; seed <= 20; seed++) {
		PlayOrder order(seed);
		order.Reset(kSongs);
		Walk(order, "nnnn");
		// The song playing stays, and comes first.
		order.SetShuffle(true);
		ASSERT_EQ(order.Current(), 4);
		std::vector<int32> first = Pass(order, 2 * kSongs);
		EXPECT_EQ(first.size(), (size_t)kSongs) << "seed " << seed;
		EXPECT_EQ(std::set<int32>(first.begin(), first.end()).size(),
			(size_t)kSongs);
		EXPECT_TRUE(order.IsPastEnd());

		// Repeating the list, each pass is every song once, and a pass
		// does not start with the one that ended the last.
		order.SetRepeat(R::kRepeatList);
		order.Restart();
		std::vector<int32> passes = Pass(order, 3 * kSongs);
		for (int32 pass = 0; pass < 3; pass++) {
			std::set<int32> songs(passes.begin() + pass * kSongs,
				passes.begin() + (pass + 1) * kSongs);
			EXPECT_EQ(songs.size(), (size_t)kSongs) << "seed " << seed;
			if (pass > 0) {
				EXPECT_NE(passes[pass * kSongs], passes[pass * kSongs - 1])
					<< "seed " << seed;
			}
		}
	}
}


TEST(PlayOrder, ShuffledNextAndPreviousFollowTheOrder)
{
	PlayOrder order(7);
	order.Reset(8);
	order.SetShuffle(true);
	std::vector<int32> forward = {order.Current()};
	for (int32 i = 0; i < 5; i++) {
		order.Next();
		forward.push_back(order.Current());
	}
	EXPECT_TRUE(order.HasNext(order.Current()));
	std::vector<int32> back;
	for (int32 i = 0; i < 5; i++) {
		order.Previous();
		back.push_back(order.Current());
	}
	EXPECT_EQ(back, std::vector<int32>(forward.rbegin() + 1, forward.rend()));

	// The last of the order has no next, unless the list repeats.
	Pass(order, 7);
	int32 last = order.Current();
	EXPECT_FALSE(order.HasNext(last));
	order.SetRepeat(R::kRepeatList);
	EXPECT_TRUE(order.HasNext(last));

	// Back in the list's order, the song stays and the next is its next.
	order.SetShuffle(false);
	EXPECT_EQ(order.Current(), last);
	order.Next();
	EXPECT_EQ(order.Current(), (last + 1) % 8);
}


TEST(PlayOrder, ShuffledSongsAddedOrRemovedKeepEachOnce)
{
	for (uint32 seed = 1; seed <= 20; seed++) {
		PlayOrder order(seed);
		order.Reset(6);
		order.SetShuffle(true);
		std::vector<int32> played = Pass(order, 2);
		// Added songs come later in this pass.
		order.Inserted(6, 3);
		// The current one cannot be played: the next in the order plays,
		// renumbered as the songs after it moved up.
		PlayOrder peek = order;
		peek.Next();
		int32 removed = order.Current();
		int32 next = peek.Current();
		order.Removed(removed, false);
		EXPECT_EQ(order.Current(), next > removed ? next - 1 : next)
			<< "seed " << seed;
		for (int32& song : played) {
			if (song > removed)
				song--;
		}
		std::vector<int32> rest = Pass(order, 20);
		EXPECT_TRUE(order.IsPastEnd());
		std::set<int32> all(played.begin(), played.end());
		all.insert(rest.begin(), rest.end());
		EXPECT_EQ(played.size() + rest.size(), 8u) << "seed " << seed;
		EXPECT_EQ(all.size(), 8u) << "seed " << seed;
	}
}


TEST(PlayOrder, ShuffledASongMovedInTheListKeepsItsTurn)
{
	PlayOrder order(3);
	order.Reset(6);
	order.SetShuffle(true);
	PlayOrder before = order;
	std::vector<int32> turns = Pass(before, 6);
	// Song 4 to the front: 0 to 3 move down one.
	order.Moved(4, 0);
	for (int32& song : turns)
		song = song == 4 ? 0 : song < 4 ? song + 1 : song;
	EXPECT_EQ(Pass(order, 6), turns);
}


TEST(PlayOrder, ShuffledASongChosenSkipsNoOther)
{
	for (uint32 seed = 1; seed <= 20; seed++) {
		PlayOrder order(seed);
		order.Reset(6);
		order.SetShuffle(true);
		std::vector<int32> played = Pass(order, 2);
		PlayOrder peek = order;
		std::vector<int32> rest = Pass(peek, 6);
		// The last of the pass is chosen while another plays: it plays
		// now, then the others.
		played.push_back(order.Current());
		order.Jump(rest.back());
		EXPECT_EQ(order.Current(), rest.back());
		std::vector<int32> after = Pass(order, 6);
		std::set<int32> all(played.begin(), played.end());
		all.insert(after.begin(), after.end());
		EXPECT_EQ(played.size() + after.size(), 6u) << "seed " << seed;
		EXPECT_EQ(all.size(), 6u) << "seed " << seed;
	}
}
