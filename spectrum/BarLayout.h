#ifndef BAR_LAYOUT_H
#define BAR_LAYOUT_H

#include <SupportDefs.h>

// How the box turns the controller's magnitudes into bars. The host shapes
// its magnitudes to be read back by exactly this rule, so both take it from
// here.
namespace BarLayout {

constexpr int32 kBarCount = 32;
constexpr int32 kTopLevel = 14;
// The controller hands out this many magnitudes; the bars read kUsedBins.
constexpr int32 kMaxBins = 256;


// Consecutive bins summed into the bar, from bin 0 on.
constexpr int32
BinsForBar(int32 bar)
{
	return bar < 5 ? 2 : bar / 3;
}


// A bar's bin sum divided by this is its level, before the top is cut.
constexpr int32
LevelDivisor(int32 bar)
{
	return 4 * (2048 - 50 * bar);
}


constexpr int32
LevelOf(int32 bar, uint32 sum)
{
	uint32 level = sum / (uint32)LevelDivisor(bar);
	return level > (uint32)kTopLevel ? kTopLevel : (int32)level;
}


constexpr int32
UsedBins()
{
	int32 bins = 0;
	for (int32 bar = 0; bar < kBarCount; bar++)
		bins += BinsForBar(bar);
	return bins;
}


constexpr int32 kUsedBins = UsedBins();
static_assert(kUsedBins <= kMaxBins);

}	// namespace BarLayout

#endif
