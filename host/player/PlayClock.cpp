/*
 * Keeps a count of played seconds and sleeps until a steady wall clock reaches it, measured from
 * the wall time at which the count would have been zero.
 */
#include "player/PlayClock.h"

#include <chrono>
#include <cmath>
#include <thread>


PlayClock::PlayClock()
	:
	fSeconds(0),
	fWallStart(0),
	fRepaceAsked(false)
{
}


bigtime_t
PlayClock::Now() const
{
	return (bigtime_t)std::llround(fSeconds * 1e6);
}


bigtime_t
PlayClock::Advance(double seconds)
{
	bigtime_t before = Now();
	fSeconds += seconds;
	// Differences of rounded times add up to Now(): three steps of 0.4 microseconds return 0, 1
	// and 0.
	return Now() - before;
}


void
PlayClock::Repace()
{
	fWallStart = WallNow() - Now();
}


void
PlayClock::RepaceIfAsked()
{
	if (!fRepaceAsked)
		return;
	Repace();
	fRepaceAsked = false;
}


void
PlayClock::WaitForWall() const
{
	bigtime_t wait = fWallStart + Now() - WallNow();
	if (wait > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(wait));
}


bigtime_t
PlayClock::WallNow()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}
