#include "PlaybackControl.h"

#include <algorithm>
#include <cmath>

// Previous within this much of a song's start goes to the song before;
// later it starts the song again.
static const bigtime_t kRestartAfter = 3000000;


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
	decision.frame = std::max<int64>(0, frame);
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
				? PlaybackState::kPaused : PlaybackState::kPlaying;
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
			if (open && song.position * 1000000 / song.rate > kRestartAfter)
				decision = _SeekTo(0, song);
			else
				decision.move = kPreviousSong;
			break;
		case PlaybackCommand::kSeek:
			if (open) {
				decision = _SeekTo(song.position
					+ command.offset * song.rate / 1000000, song);
			}
			break;
		case PlaybackCommand::kSetPosition:
			// Only for the song playing now; a stale request is ignored.
			if (open && command.song == song.index && command.offset >= 0)
				decision = _SeekTo(command.offset * song.rate / 1000000, song);
			break;
		case PlaybackCommand::kSetVolume:
		case PlaybackCommand::kChangeVolume:
		{
			double volume = command.kind == PlaybackCommand::kSetVolume
				? command.volume : fVolume + command.volume;
			if (std::isnan(volume))
				break;
			// Steps of 0.05 do not add up in binary: no drift from them.
			fVolume = std::round(std::clamp(volume, 0.0, 1.0) * 1000) / 1000;
			break;
		}
		case PlaybackCommand::kAppend:
			decision.move = kAppend;
			break;
	}
	return decision;
}
