#ifndef PLAYBACK_CONTROL_H
#define PLAYBACK_CONTROL_H

#include "shared/PlaybackCommand.h"
#include "shared/PlaybackState.h"

// The rules of the controls: playing, paused or stopped, how loud, and
// where a command moves in the songs. It moves nothing itself; the player
// carries out what it decides.
class PlaybackControl {
public:
	enum Move {
		kStay,
		kSeek,			// to frame in the song being read
		kNextSong,
		kPreviousSong,
		kStopSong,
		kAppend,		// the command's paths join the playlist
		kReplace,		// the command's paths are the playlist, from its start
		kReorder		// the command's repeat or shuffle applies
	};

	struct Decision {
		Move		move = kStay;
		int64		frame = 0;
	};

	// Where the song being read is: its rate, length in frames (-1 when
	// not known), the frame heard now and its place in the playlist.
	// A rate of 0 means no song is open.
	struct Song {
		int32		rate = 0;
		int64		frames = -1;
		int64		position = 0;
		int32		index = -1;
	};

							PlaybackControl();

			PlaybackState::Status Status() const { return fStatus; }
			bool			IsPaused() const
								{ return fStatus == PlaybackState::kPaused; }
			double			Volume() const { return fVolume; }

	// Changes the state as the command asks, and says where to go.
			Decision		Apply(const PlaybackCommand& command,
								const Song& song);
	// The player reached the end of what it plays, or starts again.
			void			Stop() { fStatus = PlaybackState::kStopped; }
			void			Play() { fStatus = PlaybackState::kPlaying; }

private:
			Decision		_SeekTo(int64 frame, const Song& song) const;

			PlaybackState::Status fStatus;
			double			fVolume;
};

#endif
