#ifndef PLAY_CLOCK_H
#define PLAY_CLOCK_H

#include <SupportDefs.h>

// The player's time: the sound delivered and the time spent paused or
// stopped, which the script, the recording and the pulses follow. Kept in
// seconds so that many short buffers add up without rounding; without a
// card to pace it, it is held to the wall clock.
class PlayClock {
public:
							PlayClock();

	// Microseconds since the run started.
			bigtime_t		Now() const;
	// Moves on; returns by how many microseconds Now() moved.
			bigtime_t		Advance(double seconds);

	// Pacing starts from here: now on the wall clock is Now().
			void			Repace();
	// The clock went on without the wall clock (paused on the desktop):
	// the next Repace() that is asked for resyncs.
			void			AskRepace() { fRepaceAsked = true; }
			void			RepaceIfAsked();
	// Sleeps until the wall clock has caught up with Now().
			void			WaitForWall() const;

	static	bigtime_t		WallNow();

private:
			double			fSeconds;
			bigtime_t		fWallStart;
			bool			fRepaceAsked;
};

#endif
