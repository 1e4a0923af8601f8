#ifndef PLAY_ORDER_H
#define PLAY_ORDER_H

#include "shared/PlaybackState.h"

#include <SupportDefs.h>

#include <random>
#include <vector>

// The way through the playlist: in its order or shuffled, repeating
// nothing, the whole list or the song. It keeps the song being read as a
// place in that order; Current() is its index in the playlist, or
// CountSongs() past the end. Shuffled, each song plays once before any
// plays again.
class PlayOrder {
public:
	typedef PlaybackState::Repeat Repeat;

							PlayOrder();
	// A fixed seed gives the same shuffles, for tests.
	explicit				PlayOrder(uint32 seed);

	// A playlist of count songs, from its first.
			void			Reset(int32 count);
			int32			CountSongs() const { return fCount; }
			int32			Current() const;
			bool			IsPastEnd() const { return fPlace >= fCount; }

			Repeat			RepeatMode() const { return fRepeat; }
			void			SetRepeat(Repeat repeat) { fRepeat = repeat; }
			bool			IsShuffled() const { return fShuffled; }
	// The current song stays current; shuffled, it comes first.
			void			SetShuffle(bool shuffle);

	// The current song ended by itself; heard: any of it was read, so
	// that a list of songs that read nothing is not repeated for ever.
			void			Advance(bool heard);
			void			Next();
			void			Previous();
	// Past the end, to the last song; stopped, Next does not leave the list.
			void			StayInList();
	// From past the end, the list again.
			void			Restart();
	// The song at index plays next, as when chosen in the list; shuffled,
	// the rest of the pass goes on after it.
			void			Jump(int32 index);
	// Whether Next from the song at index changes the song.
			bool			HasNext(int32 index) const;

	// count songs were inserted in the playlist before index at; shuffled,
	// they come later in this pass.
			void			Inserted(int32 at, int32 count);
	// The song at index left the playlist. If it was current, the one
	// after it in the order is, or with backwards the one before it.
			void			Removed(int32 index, bool backwards);
	// The song at index from is now at index to, the others between moved
	// up or down by one; the current song stays current.
			void			Moved(int32 from, int32 to);

private:
			int32			_PlaceOf(int32 index) const;
	// A new pass: shuffled again, with first (if >= 0) at the start.
			void			_Shuffle(int32 first);
	// Past the last: the list again, or past the end.
			void			_Wrap();

			int32			fCount;
	// Shuffled: the playlist's indices in the order they play.
			std::vector<int32> fOrder;
			int32			fPlace;
			Repeat			fRepeat;
			bool			fShuffled;
	// Songs in a row that ended without reading anything.
			int32			fSilentEnds;
			std::mt19937	fRandom;
};

#endif
