/*
 * Checks what PlaybackControl decides, with no player or sound behind it. Each test hands Apply a
 * command together with a description of the song, then looks at the move and frame that come
 * back, or at the status and volume the control holds afterwards. The song is passed in with each
 * call, while status and volume live in the control and carry over from one call to the next. So
 * the table of moves takes a new control for each case, and the steps of the other two tests
 * depend on their order.
 */
#include "player/PlaybackControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// At this rate a frame is a millisecond: an offset of 5000000 microseconds is 5000 frames.
const int32 kRate = 1000;

PlaybackCommand
Command(PlaybackCommand::Kind kind, bigtime_t offset = 0, int32 song = -1)
{
	PlaybackCommand command;
	command.kind = kind;
	command.offset = offset;
	command.song = song;
	return command;
}


PlaybackCommand
Volume(PlaybackCommand::Kind kind, double volume)
{
	PlaybackCommand command;
	command.kind = kind;
	command.volume = volume;
	return command;
}


// Ten seconds at kRate frames a second, fourth in the playlist.
PlaybackControl::Song
SongAt(int64 position)
{
	PlaybackControl::Song song;
	song.rate = kRate;
	song.frames = 10 * kRate;
	song.position = position;
	// Counted from 0. A kSetPosition command has to name this index to move the song: 3 seeks, 2
	// gets kStay.
	song.index = 3;
	return song;
}

}	// namespace


TEST(PlaybackControl, WhereEachCommandMoves)
{
	using M = PlaybackControl;
	using C = PlaybackCommand;
	// The frame is compared for kSeek alone; the 0 in the other rows is a filler.
	struct Case {
		const char*	what;
		C			command;
		int64		position;
		M::Move		move;
		int64		frame;
	} cases[] = {
		{"seek on", Command(C::kSeek, 5000000), 2000, M::kSeek, 7000},
		{"seek back before the start", Command(C::kSeek, -5000000), 2000,
			M::kSeek, 0},
		{"seek past the end", Command(C::kSeek, 5000000), 6000, M::kNextSong,
			0},
		{"previous early", Command(C::kPrevious), 3000, M::kPreviousSong, 0},
		{"previous late restarts", Command(C::kPrevious), 3001, M::kSeek, 0},
		{"next", Command(C::kNext), 3000, M::kNextSong, 0},
		{"position in this song", Command(C::kSetPosition, 4000000, 3), 0,
			M::kSeek, 4000},
		{"position in another song", Command(C::kSetPosition, 4000000, 2), 0,
			M::kStay, 0},
		{"negative position", Command(C::kSetPosition, -1, 3), 0, M::kStay, 0},
		{"position at the end", Command(C::kSetPosition, 10000000, 3), 0,
			M::kNextSong, 0},
		{"stop", Command(C::kStop), 2000, M::kStopSong, 0},
		{"append", Command(C::kAppend), 2000, M::kAppend, 0},
		{"replace", Command(C::kReplace), 2000, M::kReplace, 0},
	};
	// From frame 2000, 5 s on is 2000 + 5000 = 7000, inside the 10000 of the song; from 6000 it is
	// 11000, past the end, so the next song is due. Previous leaves the song up to frame 3000, and
	// from 3001 on goes back to its start.
	for (const Case& c : cases) {
		PlaybackControl control;
		PlaybackControl::Decision decision = control.Apply(c.command,
			SongAt(c.position));
		EXPECT_EQ(decision.move, c.move) << c.what;
		if (c.move == M::kSeek) {
			EXPECT_EQ(decision.frame, c.frame) << c.what;
		}
	}

	// With no song open there is nowhere to seek.
	PlaybackControl control;
	EXPECT_EQ(control.Apply(Command(C::kSeek, 5000000), PlaybackControl::Song())
				  .move,
		M::kStay);

	// Of unknown length, a song is sought however far, but no further
	// than the player can count in microseconds.
	PlaybackControl::Song endless = SongAt(2000);
	endless.frames = -1;
	// INT64_MAX times the rate does not fit 64 bits. INT64_MAX / 1000 microseconds does, but comes
	// to INT64_MAX / 1000000 frames by itself, so the 2000 frames already played would carry it
	// over the limit checked below.
	for (bigtime_t offset : {INT64_MAX, INT64_MAX / 1000}) {
		PlaybackControl::Decision far = control.Apply(Command(C::kSeek, offset),
			endless);
		EXPECT_EQ(far.move, M::kSeek) << offset;
		EXPECT_GT(far.frame, 2000) << offset;
		EXPECT_LE(far.frame, INT64_MAX / 1000000) << offset;
	}
}


TEST(PlaybackControl, PlayingPausedAndStopped)
{
	using C = PlaybackCommand;
	using S = PlaybackState;
	// One control takes all the steps, so a row starts from the status the row before it left. The
	// first kPlayPause pauses, as a new control counts as playing.
	PlaybackControl control;
	PlaybackControl::Song song = SongAt(0);
	struct Step {
		C::Kind		kind;
		S::Status	after;
	} steps[] = {
		{C::kPlayPause, S::kPaused},
		{C::kPlayPause, S::kPlaying},
		{C::kPause, S::kPaused},
		{C::kPause, S::kPaused},
		{C::kPlay, S::kPlaying},
		{C::kStop, S::kStopped},
		// Pausing what is stopped leaves it stopped; either play starts it.
		{C::kPause, S::kStopped},
		{C::kPlayPause, S::kPlaying},
		{C::kPause, S::kPaused},
		{C::kStop, S::kStopped},
		{C::kPlay, S::kPlaying},
		// Files added leave it as it is; files opened play, from any state.
		{C::kPause, S::kPaused},
		{C::kAppend, S::kPaused},
		{C::kReplace, S::kPlaying},
		{C::kStop, S::kStopped},
		{C::kAppend, S::kStopped},
		{C::kReplace, S::kPlaying},
	};
	for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); i++) {
		control.Apply(Command(steps[i].kind), song);
		EXPECT_EQ(control.Status(), steps[i].after) << "step " << i;
		EXPECT_EQ(control.IsPaused(), steps[i].after == S::kPaused);
	}
	// A second stop has nothing left to stop.
	EXPECT_EQ(control.Apply(Command(C::kStop), song).move,
		PlaybackControl::kStopSong);
	EXPECT_EQ(control.Apply(Command(C::kStop), song).move,
		PlaybackControl::kStay);
}


TEST(PlaybackControl, VolumeStaysInRangeWithoutDrift)
{
	using C = PlaybackCommand;
	PlaybackControl control;
	PlaybackControl::Song song;
	// From the initial 1.0, seven steps down are 1.0 - 0.35 = 0.65, and seven up lead back to 1.0.
	// The comparison allows a few units in the last place, which leaves little room for rounding
	// errors to add up.
	for (int i = 0; i < 7; i++)
		control.Apply(Volume(C::kChangeVolume, -0.05), song);
	EXPECT_DOUBLE_EQ(control.Volume(), 0.65);
	for (int i = 0; i < 7; i++)
		control.Apply(Volume(C::kChangeVolume, 0.05), song);
	EXPECT_DOUBLE_EQ(control.Volume(), 1.0);
	control.Apply(Volume(C::kChangeVolume, 0.05), song);
	EXPECT_DOUBLE_EQ(control.Volume(), 1.0);
	// Out of range but finite, so it is brought to the nearest end instead of being ignored.
	control.Apply(Volume(C::kSetVolume, -3), song);
	EXPECT_DOUBLE_EQ(control.Volume(), 0.0);
	// Half way, so that an infinity brought to 0 or 1 would show as a change too.
	control.Apply(Volume(C::kSetVolume, 0.5), song);
	// What the bus may send that is no volume changes nothing.
	for (double nonsense : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
		control.Apply(Volume(C::kSetVolume, nonsense), song);
		control.Apply(Volume(C::kChangeVolume, nonsense), song);
		EXPECT_DOUBLE_EQ(control.Volume(), 0.5) << nonsense;
	}
}
