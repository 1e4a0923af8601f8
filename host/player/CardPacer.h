#ifndef CARD_PACER_H
#define CARD_PACER_H

#include "outputs/HeardQueue.h"
#include "player/HeardDelayLog.h"

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioOutput;
class PlayClock;

// On the desktop the sound card paces the run: each buffer is played and
// waits in the heard queue until its sound starts, and only then goes on
// to the add-ons, so that the pictures keep time with what is heard.
// Without a card (headless, muted, listening, or one that failed) it
// takes nothing and the caller delivers at once.
class CardPacer {
public:
	// A buffer whose sound has started: frames at rate, the song it opens
	// (or -1) and where in its song it starts.
	typedef std::function<void(int16* buffer, int32 frames, int32 rate,
		int32 song, int64 songFrame)> HeardHandler;
	typedef std::function<bool()> StopCheck;
	typedef std::function<double()> VolumeSource;

	// silent: no card is ever opened. clock is repaced to the wall clock
	// when the card is lost.
							CardPacer(bool silent, PlayClock* clock,
								HeardHandler heard, StopCheck stopping,
								VolumeSource volume);
							~CardPacer();

	// A card is open and paces the run.
			bool			IsPlaying() const;
	// Plays the buffer and queues it to be handed on when heard; false
	// when no card is to hear it.
			bool			Queue(const int16* buffer, int32 frames,
								int32 rate, int32 song, int64 songFrame);
	// A song without frames starts after what is queued before it; false
	// when nothing is queued and it can start now.
			bool			QueueEmptySong(int32 song);
	// Hands on the buffers whose sound has started; with untilEmpty,
	// waits for the rest to be heard too.
			void			DeliverHeard(bool untilEmpty);
	// Forgets what was read ahead and not yet delivered.
			void			Drop();

	// The card is let go while paused and opened again on resume.
			void			Pause();
			void			Resume();
	// Stopped: an open device would go on playing silence.
			void			Close();
	// The end of the run; with drain, what the card holds is heard first.
			void			Finish(bool drain);

			void			WriteDelays() const { fDelays.Write(); }
	// Why the run plays silently, once a card failed; empty before.
	const	std::string&	Problem() const { return fProblem; }

private:
			bool			_Hear(const int16* buffer, int32 frames,
								int32 rate);
			void			_WaitForRoom(int32 frames, int32 rate);
	// The buffer at the volume, for the card.
			const int16*	_Scaled(const int16* buffer, int32 frames);
			void			_Deliver(HeardQueue::Buffer& buffer);
			int64			_HeardFrame(bigtime_t emptySince) const;
	// Said once on standard error and kept for Problem(); no sound after.
			void			_PlaySilently(const std::string& why);

			bool			fSilent;
			PlayClock*		fClock;
			HeardHandler	fHeardHandler;
			StopCheck		fStopping;
			VolumeSource	fVolume;
			std::unique_ptr<AudioOutput> fAudio;
			HeardQueue		fHeard;
			std::vector<int16> fScaled;
			HeardDelayLog	fDelays;
			// Set once the sound failed: the run goes on silently.
			std::string		fProblem;
			// Paused, the card is closed: its rate, and what it had not
			// begun to play.
			int32			fPausedRate;
			std::vector<HeardQueue::Buffer> fUnheard;
};

#endif
