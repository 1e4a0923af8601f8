/*
 * Tracks one place in a play order and moves it as songs end, the user steps or the playlist is
 * edited. Unshuffled, the place is itself the playlist index; shuffled, it points into a
 * permutation of the indices, which edits renumber. A place equal to the count means past the end.
 * Stepping beyond the last place goes through one wrapping step, which either begins a new pass or
 * stops there.
 */
#include "player/PlayOrder.h"

#include <algorithm>
#include <numeric>


PlayOrder::PlayOrder()
	:
	PlayOrder(std::random_device()())
{
}


PlayOrder::PlayOrder(uint32 seed)
	:
	fCount(0),
	fPlace(0),
	fRepeat(PlaybackState::kRepeatOff),
	fShuffled(false),
	fSilentEnds(0),
	fRandom(seed)
{
}


void
PlayOrder::Reset(int32 count)
{
	fCount = std::max(0, count);
	fPlace = 0;
	fSilentEnds = 0;
	if (fShuffled)
		_Shuffle(-1);
}


int32
PlayOrder::Current() const
{
	if (fPlace >= fCount)
		return fCount;
	return fShuffled ? fOrder[fPlace] : fPlace;
}


int32
PlayOrder::_PlaceOf(int32 index) const
{
	if (index < 0 || index >= fCount)
		return fCount;
	if (!fShuffled)
		return index;
	auto found = std::find(fOrder.begin(), fOrder.end(), index);
	return found != fOrder.end() ? (int32)(found - fOrder.begin()) : fCount;
}


void
PlayOrder::_Shuffle(int32 first)
{
	fOrder.resize(fCount);
	std::iota(fOrder.begin(), fOrder.end(), 0);
	std::shuffle(fOrder.begin(), fOrder.end(), fRandom);
	fPlace = 0;
	if (first >= 0 && first < fCount)
		std::iter_swap(fOrder.begin(),
			std::find(fOrder.begin(), fOrder.end(), first));
}


void
PlayOrder::SetShuffle(bool shuffle)
{
	if (shuffle == fShuffled)
		return;
	// Both are read before the flag changes, since Current() takes fPlace as an index or as a
	// place in fOrder depending on it.
	bool pastEnd = IsPastEnd();
	int32 current = Current();
	fShuffled = shuffle;
	if (shuffle) {
		_Shuffle(pastEnd ? -1 : current);
		if (pastEnd)
			fPlace = fCount;
	} else {
		fOrder.clear();
		fPlace = current;
	}
}


void
PlayOrder::_Wrap()
{
	// A whole pass that read nothing would only go round again at once.
	if (fRepeat != PlaybackState::kRepeatList || fCount == 0
		|| fSilentEnds >= fCount) {
		fPlace = fCount;
		return;
	}
	int32 last = Current();
	if (!fShuffled) {
		fPlace = 0;
		return;
	}
	_Shuffle(-1);
	// Not the song just heard again at once, where there is another.
	if (fCount > 1 && fOrder[0] == last) {
		// Drawn from 1 up, so the swap moves the repeated song off the front.
		std::uniform_int_distribution<int32> later(1, fCount - 1);
		std::swap(fOrder[0], fOrder[later(fRandom)]);
	}
}


void
PlayOrder::Advance(bool heard)
{
	// One heard song clears the count; a list of three stops at its end once three in a row were
	// silent.
	fSilentEnds = heard ? 0 : fSilentEnds + 1;
	if (IsPastEnd())
		return;
	// A song that read nothing is not repeated but left, as in the other modes.
	if (fRepeat == PlaybackState::kRepeatSong && heard)
		return;
	if (fPlace + 1 < fCount)
		fPlace++;
	else
		_Wrap();
}


void
PlayOrder::Next()
{
	fSilentEnds = 0;
	if (fPlace + 1 < fCount)
		fPlace++;
	else
		_Wrap();
}


void
PlayOrder::Previous()
{
	fSilentEnds = 0;
	if (IsPastEnd())
		fPlace = std::max(0, fCount - 1);
	else if (fPlace > 0)
		fPlace--;
	else if (fRepeat == PlaybackState::kRepeatList)
		fPlace = std::max(0, fCount - 1);
}


void
PlayOrder::StayInList()
{
	if (IsPastEnd() && fCount > 0)
		fPlace = fCount - 1;
}


void
PlayOrder::Restart()
{
	if (!IsPastEnd())
		return;
	fSilentEnds = 0;
	if (fShuffled)
		_Shuffle(-1);
	else
		fPlace = 0;
}


void
PlayOrder::Jump(int32 index)
{
	int32 place = _PlaceOf(index);
	if (place >= fCount)
		return;
	fSilentEnds = 0;
	if (!fShuffled || place == fPlace) {
		fPlace = place;
		return;
	}
	// Shuffled, it comes next in the order, so that the songs it would
	// skip still have their turn in this pass.
	fOrder.erase(fOrder.begin() + place);
	// fOrder is one short until the insert below. With order 3 0 4 1 2 and song 0 current, jumping
	// to song 2 gives 3 0 2 4 1.
	if (place < fPlace)
		fPlace--;
	if (fPlace < fCount - 1)
		fPlace++;
	fOrder.insert(fOrder.begin() + fPlace, index);
}


bool
PlayOrder::HasNext(int32 index) const
{
	int32 place = _PlaceOf(index);
	if (place >= fCount)
		return false;
	return place + 1 < fCount || fRepeat == PlaybackState::kRepeatList;
}


void
PlayOrder::Inserted(int32 at, int32 count)
{
	if (count <= 0 || at < 0 || at > fCount)
		return;
	int32 before = fCount;
	bool pastEnd = IsPastEnd();
	fCount += count;
	if (!fShuffled) {
		if (pastEnd) {
			// Added at the end after all had played: they play next.
			fPlace = at == before ? before : fCount;
		} else if (at <= fPlace)
			fPlace += count;
		return;
	}
	// Renumbered before the new indices go in, or those would be shifted too.
	for (int32& index : fOrder) {
		if (index >= at)
			index += count;
	}
	// Later in this pass, each at a place of its own.
	int32 lowest = pastEnd ? fPlace : fPlace + 1;
	// From past the end the new songs fill the places from the old count on, so one of them
	// becomes current; otherwise the current song keeps its place.
	for (int32 index = at; index < at + count; index++) {
		std::uniform_int_distribution<int32> place(lowest,
			(int32)fOrder.size());
		fOrder.insert(fOrder.begin() + place(fRandom), index);
	}
}


void
PlayOrder::Removed(int32 index, bool backwards)
{
	if (index < 0 || index >= fCount)
		return;
	int32 place = _PlaceOf(index);
	bool current = place == fPlace;
	fCount--;
	if (fShuffled) {
		fOrder.erase(fOrder.begin() + place);
		for (int32& other : fOrder) {
			if (other > index)
				other--;
		}
	}
	// Past the end, fPlace follows the count down and so stays past it.
	if (place < fPlace)
		fPlace--;
	else if (current) {
		// The one after it has moved up into its place.
		if (backwards && fPlace > 0)
			fPlace--;
		else if (fPlace >= fCount)
			_Wrap();
	}
}


void
PlayOrder::Moved(int32 from, int32 to)
{
	if (from < 0 || from >= fCount || to < 0 || to >= fCount || from == to)
		return;
	// Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2.
	auto moved = [from, to](int32 index) {
		if (index == from)
			return to;
		if (from < to && index > from && index <= to)
			return index - 1;
		if (to < from && index >= to && index < from)
			return index + 1;
		return index;
	};
	if (!fShuffled) {
		if (!IsPastEnd())
			fPlace = moved(fPlace);
		return;
	}
	// fPlace holds still: the same song sits there under its new index.
	for (int32& index : fOrder)
		index = moved(index);
}
