#ifndef PLAYBACK_OBSERVER_H
#define PLAYBACK_OBSERVER_H

#include "shared/PlaybackState.h"

// Hears from the player thread what it does; must not block it.
class PlaybackObserver {
public:
	virtual					~PlaybackObserver() {}

	virtual	void			StateChanged(const PlaybackState& state) = 0;
	// The song jumped to position (microseconds) rather than played there.
	virtual	void			Seeked(bigtime_t position) = 0;
};

#endif
