#ifndef PLAYBACK_OBSERVERS_H
#define PLAYBACK_OBSERVERS_H

#include "shared/PlaybackObserver.h"

#include <vector>

// Several observers heard as one, in the order added; set up before the
// player runs.
class PlaybackObservers : public PlaybackObserver {
public:
			void			Add(PlaybackObserver* observer)
							{
								if (observer != nullptr)
									fObservers.push_back(observer);
							}
			bool			IsEmpty() const { return fObservers.empty(); }

	virtual	void			StateChanged(const PlaybackState& state)
							{
								for (PlaybackObserver* observer : fObservers)
									observer->StateChanged(state);
							}
	virtual	void			Seeked(bigtime_t position)
							{
								for (PlaybackObserver* observer : fObservers)
									observer->Seeked(position);
							}

private:
			std::vector<PlaybackObserver*> fObservers;
};

#endif
