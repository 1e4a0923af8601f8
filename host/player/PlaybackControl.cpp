#include "player/PlaybackControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Previous within this much of a song's start goes to the song before;
// later it starts the song again.
const bigtime_t kRestartAfter = 3000000;
// The player turns frames into microseconds by multiplying: no frame
// beyond this may reach it.
const int64 kLastFrame = INT64_MAX / 1000000;


int64
SaturatedAdd(int64 a, int64 b)
{
	int64 sum;
	if (__builtin_add_overflow(a, b, &sum))
		return b < 0 ? INT64_MIN : INT64_MAX;
	return sum;
}


// value * multiplier / divisor rounded toward zero, as the plain product
// would be where it does not overflow, and saturated where it would: the
// session bus may send any 64-bit offset. The divisor is positive.
int64
Rescaled(int64 value, int64 multiplier, int64 divisor)
{
	int64 whole;
	if (__builtin_mul_overflow(value / divisor, multiplier, &whole))
		return (value < 0) != (multiplier < 0) ? INT64_MIN : INT64_MAX;
	return SaturatedAdd(whole, value % divisor * multiplier / divisor);
}

}	// namespace


PlaybackControl::PlaybackControl()
	:
	fStatus(PlaybackState::kPlaying),
	fVolume(1.0)
{
}


PlaybackControl::Decision
PlaybackControl::_SeekTo(int64 frame, const Song& song) const
{
	Decision decision;
	// Past the end is the next song, as a player's seek bar would have it.
	if (song.frames >= 0 && frame >= song.frames) {
		decision.move = kNextSong;
		return decision;
	}
	decision.move = kSeek;
	decision.frame = std::clamp<int64>(frame, 0, kLastFrame);
	return decision;
}


PlaybackControl::Decision
PlaybackControl::Apply(const PlaybackCommand& command, const Song& song)
{
	bool stopped = fStatus == PlaybackState::kStopped;
	bool open = song.rate > 0;
	Decision decision;
	switch (command.kind) {
		case PlaybackCommand::kPlayPause:
			fStatus = fStatus == PlaybackState::kPlaying
				? PlaybackState::kPaused
				: PlaybackState::kPlaying;
			break;
		case PlaybackCommand::kPlay:
			fStatus = PlaybackState::kPlaying;
			break;
		case PlaybackCommand::kPause:
			if (!stopped)
				fStatus = PlaybackState::kPaused;
			break;
		case PlaybackCommand::kStop:
			if (!stopped) {
				fStatus = PlaybackState::kStopped;
				decision.move = kStopSong;
			}
			break;
		case PlaybackCommand::kNext:
			decision.move = kNextSong;
			break;
		case PlaybackCommand::kPrevious:
			if (open
				&& Rescaled(song.position, 1000000, song.rate) > kRestartAfter)
				decision = _SeekTo(0, song);
			else
				decision.move = kPreviousSong;
			break;
		case PlaybackCommand::kSeek:
			if (open) {
				decision = _SeekTo(SaturatedAdd(song.position,
									   Rescaled(command.offset, song.rate,
										   1000000)),
					song);
			}
			break;
		case PlaybackCommand::kSetPosition:
			// Only for the song playing now; a stale request is ignored,
			// and so is one past its end (in the length the bus was told).
			if (!open || command.song != song.index || command.offset < 0)
				break;
			if (song.frames >= 0
				&& command.offset > Rescaled(song.frames, 1000000, song.rate))
				break;
			decision = _SeekTo(Rescaled(command.offset, song.rate, 1000000),
				song);
			break;
		case PlaybackCommand::kSetVolume:
		case PlaybackCommand::kChangeVolume:
		{
			double volume = command.kind == PlaybackCommand::kSetVolume
				? command.volume
				: fVolume + command.volume;
			// What the bus may send that is no volume changes nothing.
			if (!std::isfinite(volume))
				break;
			// Steps of 0.05 do not add up in binary: no drift from them.
			fVolume = std::round(std::clamp(volume, 0.0, 1.0) * 1000) / 1000;
			break;
		}
		case PlaybackCommand::kAppend:
			decision.move = kAppend;
			break;
		case PlaybackCommand::kReplace:
			fStatus = PlaybackState::kPlaying;
			decision.move = kReplace;
			break;
		case PlaybackCommand::kPlaySong:
		case PlaybackCommand::kRemoveSong:
		case PlaybackCommand::kMoveSong:
		case PlaybackCommand::kInsert:
			// The playlist's edits, which the transport makes itself.
			break;
		case PlaybackCommand::kSetRepeat:
		case PlaybackCommand::kSetShuffle:
			decision.move = kReorder;
			break;
	}
	return decision;
}
