/*
 * Plays the playlist, or one live source, and obeys the requests made meanwhile. PlayList opens
 * the song the order names and _Play reads it into the pacer buffer by buffer, taking commands
 * before each one; the outcome it returns decides how the order moves. Reading runs ahead of
 * hearing: fSongs holds a record for each song read, and fSong is the one being heard, set by
 * StartSong. Song numbers count the demo tune as 0 when it is present, so edits must keep the
 * playlist, the order and the records in step.
 */
#include "player/Transport.h"

#include "player/CardPacer.h"
#include "player/PlayClock.h"
#include "player/StatePublisher.h"
#include "shared/InputFile.h"
#include "shared/PlayerRequests.h"
#include "sources/DemoTune.h"
#include "sources/SoundFile.h"

#include <cmath>
#include <cstdio>


// Before the first song is heard, time is counted at this rate.
static const int32 kDefaultRate = 44100;


Transport::Transport(const Options& options, PlayerRequests* requests,
	CardPacer* pacer, PlayClock* clock, StatePublisher* publisher, Deck* deck)
	:
	fOptions(options),
	fRequests(requests),
	fPacer(pacer),
	fClock(clock),
	fPublisher(publisher),
	fDeck(deck),
	fDemo(false),
	fSong(-1),
	fSongFrame(0),
	fReadSeconds(0),
	fLimit(options.seconds),
	fStop(false)
{
}


void
Transport::Fill()
{
	fDemo = fOptions.files.empty();
	// A stop asked for while a large folder or a playlist bomb is walked
	// ends the walk at once.
	fPlaylist.SetStopCheck([this] { return fDeck->StopAsked(); });
	std::vector<std::string> problems;
	fPlaylist.Add(fOptions.files, &problems);
	for (const std::string& problem : problems)
		fDeck->Fail(problem);
	_PublishPlaylist();
}


// Opens each song just to learn its length, and counts those that fail or have no known length as
// nothing. 441000 frames at 44100 add 10000000 microseconds. A stop request ends the count early
// with a partial sum.
bigtime_t
Transport::TotalLength()
{
	bigtime_t total = 0;
	for (int32 i = 0; i < _CountSongs() && !fRequests->StopRequested(); i++) {
		std::string ignored;
		std::unique_ptr<AudioSource> probe = _OpenSong(i, &ignored);
		if (probe && probe->CountFrames() > 0)
			total += probe->CountFrames() * 1000000 / probe->SampleRate();
	}
	return total;
}


int32
Transport::_CountSongs() const
{
	return fPlaylist.CountSongs() + (fDemo ? 1 : 0);
}


std::unique_ptr<AudioSource>
Transport::_OpenSong(int32 index, std::string* error)
{
	if (fDemo) {
		if (index == 0)
			return std::unique_ptr<AudioSource>(new DemoTune);
		// The demo tune takes number 0, so with it present song 3 is file 2 of the playlist.
		index--;
	}
	std::unique_ptr<SoundFile> sound(new SoundFile);
	if (!sound->Open(fPlaylist.SongAt(index).c_str(), error))
		return nullptr;
	return sound;
}


// Plays a source that is not in the playlist, with its length unknown.
void
Transport::Listen(AudioSource& source)
{
	fControl.Play();
	_Play(source, -1);
}


void
Transport::PlayList()
{
	fOrder.Reset(_CountSongs());
	fControl.Play();
	// Previous skips back past a song that cannot be played.
	bool backwards = false;
	while (!fStop) {
		if (fOrder.IsPastEnd()
			|| fControl.Status() == PlaybackState::kStopped) {
			// Headless runs end with the playlist, as do those without a
			// display; a window stays open.
			if (fOptions.headless || fOptions.windowless) {
				// The bars fall after the last sound is heard.
				fPacer->DeliverHeard(true);
				fDeck->FallSilent();
				break;
			}
			_WaitStopped();
			continue;
		}
		std::string error;
		std::unique_ptr<AudioSource> source = _OpenSong(fOrder.Current(),
			&error);
		if (!source) {
			// Said once: it leaves the playlist, so that the count and the
			// numbers are of what plays, and no later pass tries it again.
			fDeck->Fail(error);
			// The next turn of the loop opens whatever the order now names, so a run of unplayable
			// songs is removed one by one.
			_RemoveSong(fOrder.Current(), backwards);
			Publish();
			_PublishPlaylist();
			continue;
		}
		backwards = false;
		bigtime_t total = source->CountFrames() >= 0 && source->SampleRate() > 0
			? source->CountFrames() * 1000000 / source->SampleRate()
			: -1;
		double readBefore = fReadSeconds;
		switch (_Play(*source, total)) {
			case kGoOn:
			case kEnded:
				// The order is told whether the song gave any frames: fReadSeconds has grown only
				// if at least one buffer was read.
				fOrder.Advance(fReadSeconds > readBefore);
				break;
			case kNext:
				fOrder.Next();
				break;
			case kPrevious:
				fOrder.Previous();
				backwards = true;
				break;
			// The control is stopped by now, so the test at the top of the loop leads to the wait
			// or to the end of the run.
			case kStopped:
				break;
			case kJump:
				fOrder.Jump(fJumpTo);
				break;
		}
	}
}


// Takes a song out of the playlist, the records and the order together. Removing 2 turns a
// record's 3 into 2. The demo tune must not come here, as its number would become -1 in the
// playlist.
void
Transport::_RemoveSong(int32 index, bool backwards)
{
	fPlaylist.RemoveSong(fDemo ? index - 1 : index);
	for (Song& song : fSongs) {
		if (song.index > index)
			song.index--;
	}
	fOrder.Removed(index, backwards);
}


// Holds the player while it is stopped or past the end, and returns once something sets it playing
// or a stop is asked for. The queued sound must be delivered before the device is closed.
void
Transport::_WaitStopped()
{
	// What was read ahead of the end is heard first.
	fPacer->DeliverHeard(true);
	fDeck->FallSilent();
	// An open device would go on playing silence; Play opens it again.
	fPacer->Close();
	fControl.Stop();
	fSongFrame = 0;
	Publish();
	while (!fStop) {
		// With no source there is nothing to seek in, and the frame pointers are not touched.
		Outcome outcome = _TakeCommands(NULL, NULL, NULL);
		if (fStop)
			break;
		if (outcome == kNext) {
			fOrder.Next();
			fOrder.StayInList();
		} else if (outcome == kPrevious)
			fOrder.Previous();
		else if (outcome == kJump) {
			fOrder.Jump(fJumpTo);
			// Choosing a song also starts it, where next and previous only move the order and
			// leave the player stopped.
			fControl.Play();
		}
		if (fControl.Status() == PlaybackState::kPlaying) {
			// Play after the end starts the playlist again.
			fOrder.Restart();
			fClock->AskRepace();
			return;
		}
		if (outcome != kGoOn)
			Publish();
		fDeck->Idle();
	}
}


// Reads one song to its end, to the limit or to a command that leaves it. The source's rate is
// taken once and used for the whole song.
Transport::Outcome
Transport::_Play(AudioSource& source, bigtime_t total)
{
	std::string name = source.Name();
	std::string path = source.Path();
	// The song starts for the add-ons with its first delivered buffer, so
	// on a sound card a new title shows when its song is heard.
	int32 rate = source.SampleRate();
	int32 index = fOrder.Current();
	// A song played twice gets two records, so their numbers in fSongs are not playlist numbers;
	// index holds the latter.
	fSongs.push_back(
		Song{name, source.Title(), source.Artist(), path, total, index, rate});
	if (!fOptions.listen) {
		// Keeps the name and length learned by opening the file, and sends the list again only
		// when they are new.
		Details& known = fDetails[path];
		if (known.name != name || known.length != total) {
			known = Details{name, total};
			_PublishPlaylist();
		}
	}
	int32 song = (int32)fSongs.size() - 1;
	// True until a buffer has been passed on with this song's number; that buffer is what makes
	// the song start.
	bool opening = true;
	int64 readFrame = 0;

	// Two samples for each frame.
	std::vector<int16> buffer((size_t)fOptions.bufferFrames * 2);
	while (!fStop) {
		Outcome outcome = _TakeCommands(&source, &readFrame, &opening);
		if (outcome != kGoOn) {
			// Leaving by command drops what is queued, so that the change is heard at once. A song
			// that runs out keeps its queue, and the next one follows it.
			if (outcome != kEnded)
				fPacer->Drop();
			return outcome;
		}
		if (fStop)
			break;
		if (fControl.IsPaused()) {
			if (fOptions.headless && fDeck->ScriptDone()) {
				// Nothing is left that could play it on.
				fprintf(stderr,
					"orphix: warning: paused with nothing left "
					"in the script to resume; ending the run\n");
				fStop = true;
				break;
			}
			fDeck->Idle();
			continue;
		}
		fClock->RepaceIfAsked();
		int32 wanted = fOptions.bufferFrames;
		if (fLimit >= 0) {
			// The limit covers the whole run, and seconds are used because songs may differ in
			// rate. With a limit of 1 s at 44100 and buffers of 1024, 43 buffers make 44032 frames
			// and the last read asks for 68. Less than half a frame counts as reached.
			double left = (fLimit - fReadSeconds) * rate;
			if (left < 0.5) {
				fStop = true;
				break;
			}
			// The small subtraction keeps a rounding error such as 68.0000001 from being raised to
			// 69.
			if (left < wanted)
				wanted = (int32)std::ceil(left - 1e-6);
		}
		int32 got = source.Read(buffer.data(), wanted);
		std::string problem = source.TakeProblem();
		if (!problem.empty())
			fDeck->Fail(problem);
		// A read error ends only this song: the outcome is still kEnded, and the order advances.
		if (got < 0) {
			std::string why = source.Failure();
			fDeck->Fail(!why.empty() ? why
									 : EscapedBytes(path.empty() ? name : path)
						+ ": read error; skipping the rest");
			break;
		}
		if (got == 0)
			break;

		std::string renamed;
		if (source.TakeNewName(&renamed)) {
			// A source may change its name as it plays. The new record keeps the playlist number
			// and path, and the buffer just read opens it, so the name changes when that sound is
			// heard.
			fSongs.push_back(Song{renamed, "", "", path, total, index, rate});
			song = (int32)fSongs.size() - 1;
			opening = true;
		}
		int32 opens = opening ? song : -1;
		opening = false;
		// A buffer the pacer does not take counts as heard right away.
		if (!fPacer->Queue(buffer.data(), got, rate, opens, readFrame))
			fDeck->Heard(buffer.data(), got, rate, opens, readFrame);
		readFrame += got;
		fReadSeconds += (double)got / rate;
	}
	// A song without frames still starts, after what is queued before it.
	if (opening && !fStop && !fPacer->QueueEmptySong(song))
		StartSong(song);
	return kEnded;
}


// Carries out the waiting requests and returns what they mean for the song being read. A stop is
// told through fStop with kGoOn, so callers must look at fStop as well as at the outcome.
Transport::Outcome
Transport::_TakeCommands(AudioSource* source, int64* readFrame, bool* opening)
{
	if (fDeck->StopAsked()) {
		fStop = true;
		return kGoOn;
	}
	if (fOptions.listen) {
		_DropCommandsListening();
		return kGoOn;
	}
	PlaybackControl::Song song = _SongHeard(source);
	Outcome outcome = kGoOn;
	for (const PlaybackCommand& command : fRequests->TakeCommands()) {
		if (_EditsPlaylist(command)) {
			outcome = _EditPlaylist(command, outcome, source != NULL);
			// The edit may have moved the current song, and the commands after it are decided by
			// its new number.
			song.index = fOrder.Current();
			Publish();
			continue;
		}
		// Two requests for the next song in one batch skip two songs: the first ends this one, and
		// the second goes back to the requests for a later call.
		if (outcome != kGoOn && _MovesSong(command)) {
			// Asked after the song already ended: for the next one.
			fRequests->Request(command);
			continue;
		}
		bool paused = fControl.IsPaused();
		PlaybackControl::Decision decision = fControl.Apply(command, song);
		// Only a real change reaches the pacer, so pausing twice does nothing more.
		if (fControl.IsPaused() != paused)
			_PausedChanged();
		switch (decision.move) {
			case PlaybackControl::kStay:
				break;
			case PlaybackControl::kSeek:
				if (source != NULL) {
					outcome = _SeekTo(*source, decision.frame, readFrame,
						opening);
					// Commands later in the batch are decided from the new position.
					song.position = fSongFrame;
				}
				break;
			case PlaybackControl::kNextSong:
				outcome = kNext;
				break;
			case PlaybackControl::kPreviousSong:
				outcome = kPrevious;
				break;
			case PlaybackControl::kStopSong:
				outcome = kStopped;
				break;
			case PlaybackControl::kAppend:
				outcome = _Append(command, paused, outcome);
				break;
			case PlaybackControl::kReplace:
				outcome = _Replace(command);
				break;
			case PlaybackControl::kReorder:
				if (command.kind == PlaybackCommand::kSetRepeat)
					fOrder.SetRepeat(command.repeat);
				else
					fOrder.SetShuffle(command.shuffle);
				break;
		}
		Publish();
	}
	return outcome;
}


void
Transport::_DropCommandsListening()
{
	// The desktop's sound is not ours to pause, seek or skip: the program
	// that plays it has the controls.
	for (const PlaybackCommand& command : fRequests->TakeCommands()) {
		if (command.kind == PlaybackCommand::kAppend
			|| command.kind == PlaybackCommand::kReplace) {
			fprintf(stderr,
				"orphix: warning: listening to the desktop; "
				"dropped files are not played\n");
		}
	}
}


// Describes the song for the control's decisions. Without a source it stays at its defaults.
PlaybackControl::Song
Transport::_SongHeard(AudioSource* source) const
{
	PlaybackControl::Song song;
	if (source != NULL) {
		song.rate = source->SampleRate();
		song.frames = source->CountFrames();
		// Until its first buffer is heard, a song is heard at its start.
		song.position = fSong == (int32)fSongs.size() - 1 ? fSongFrame : 0;
		song.index = fOrder.Current();
	}
	return song;
}


bool
Transport::_MovesSong(const PlaybackCommand& command)
{
	return command.kind == PlaybackCommand::kStop
		|| command.kind == PlaybackCommand::kNext
		|| command.kind == PlaybackCommand::kPrevious
		|| command.kind == PlaybackCommand::kSeek
		|| command.kind == PlaybackCommand::kSetPosition
		|| command.kind == PlaybackCommand::kReplace;
}


// Adds the paths behind the last song and, if asked to play them, jumps to the first. With 3 songs
// and 2 added, first is 3 and the jump goes to 3. When nothing could be added the earlier outcome
// stands.
Transport::Outcome
Transport::_Append(const PlaybackCommand& command, bool wasPaused,
	Outcome outcome)
{
	int32 first = _CountSongs();
	int32 added = _AddPaths(command.paths);
	fOrder.Inserted(first, _CountSongs() - first);
	if (command.play && added > 0) {
		fJumpTo = first;
		outcome = kJump;
		if (fControl.Status() != PlaybackState::kPlaying) {
			fControl.Play();
			// A stopped player needs no resume here; only a paused one had its pacer paused.
			if (wasPaused)
				_PausedChanged();
		}
	}
	_PublishPlaylist();
	return outcome;
}


// Puts the paths in place of all songs, the demo tune included. It jumps even if no path could be
// added, since the song being read is no longer in the list.
Transport::Outcome
Transport::_Replace(const PlaybackCommand& command)
{
	fPlaylist.Clear();
	fDemo = false;
	_AddPaths(command.paths);
	fOrder.Reset(_CountSongs());
	fJumpTo = 0;
	_PublishPlaylist();
	return kJump;
}


int32
Transport::_AddPaths(const std::vector<std::string>& paths)
{
	std::vector<std::string> problems;
	int32 added = fPlaylist.Add(paths, &problems);
	for (const std::string& problem : problems)
		fprintf(stderr, "orphix: %s\n", problem.c_str());
	return added;
}


Transport::Outcome
Transport::_SeekTo(AudioSource& source, int64 frame, int64* readFrame,
	bool* opening)
{
	// A source that cannot seek leaves the queue and position as they were, and the song plays on.
	if (!source.Seek(frame))
		return kGoOn;
	fPacer->Drop();
	*readFrame = frame;
	fSongFrame = frame;
	// A song whose first buffer was dropped unheard still has to start;
	// the song being read is always the last one recorded.
	*opening = fSong != (int32)fSongs.size() - 1;
	int32 rate = source.SampleRate();
	// Frame 88200 at 44100 is told as 2000000 microseconds.
	if (rate > 0)
		fPublisher->Seeked(frame * 1000000 / rate);
	return kGoOn;
}


bool
Transport::_EditsPlaylist(const PlaybackCommand& command)
{
	return command.kind == PlaybackCommand::kPlaySong
		|| command.kind == PlaybackCommand::kRemoveSong
		|| command.kind == PlaybackCommand::kMoveSong
		|| command.kind == PlaybackCommand::kInsert;
}


// Carries out one edit of the list; reading tells whether a song is being read, and is false while
// stopped. Numbers out of range change nothing and keep the outcome given, while a song chosen
// later in the batch replaces an earlier outcome.
Transport::Outcome
Transport::_EditPlaylist(const PlaybackCommand& command, Outcome outcome,
	bool reading)
{
	int32 count = _CountSongs();
	switch (command.kind) {
		case PlaybackCommand::kPlaySong:
			if (command.song < 0 || command.song >= count)
				break;
			fJumpTo = command.song;
			// A stopped player is set going by _WaitStopped when it gets the jump.
			if (fControl.IsPaused()) {
				fControl.Play();
				_PausedChanged();
			}
			outcome = kJump;
			break;
		case PlaybackCommand::kRemoveSong:
		{
			int32 index = command.song;
			if (index < 0 || index >= count)
				break;
			// While stopped, removing the current song needs no jump, as nothing is being read.
			bool current = reading && index == fOrder.Current();
			if (fDemo && index == 0) {
				// The demo tune is in no file list, so clearing the flag removes it. Its own
				// records go from 0 to -1, which marks no song, and the others move down by one.
				fDemo = false;
				for (Song& song : fSongs) {
					if (song.index >= 0)
						song.index--;
				}
				fOrder.Removed(index, false);
			} else
				_RemoveSong(index, false);
			if (current) {
				// The song after it in the order plays instead.
				fJumpTo = fOrder.Current();
				outcome = kJump;
			}
			break;
		}
		case PlaybackCommand::kMoveSong:
		{
			int32 from = command.song;
			int32 to = command.to;
			// The demo tune is no file of the playlist: it stays first.
			int32 first = fDemo ? 1 : 0;
			if (from < first || to < first || from >= count || to >= count
				|| from == to)
				break;
			fPlaylist.MoveSong(_ListIndex(from), _ListIndex(to));
			fOrder.Moved(from, to);
			// Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; moving 3 to 1 turns 3 into 1, 1
			// into 2 and 2 into 3.
			_Renumber([from, to](int32 at) {
				if (at == from)
					return to;
				if (from < to && at > from && at <= to)
					return at - 1;
				if (from > to && at >= to && at < from)
					return at + 1;
				return at;
			});
			break;
		}
		case PlaybackCommand::kInsert:
		{
			// The count includes the demo tune, so the lower bound cannot exceed the upper one, as
			// clamp requires.
			int32 at = std::clamp(command.song, fDemo ? 1 : 0, count);
			std::vector<std::string> problems;
			int32 added = fPlaylist.Insert(_ListIndex(at), command.paths,
				&problems);
			for (const std::string& problem : problems)
				fprintf(stderr, "orphix: %s\n", problem.c_str());
			fOrder.Inserted(at, added);
			// The song being read stays the one read.
			_Renumber([at, added, reading](int32 index) {
				return index > at || (index == at && reading) ? index + added
															  : index;
			});
			break;
		}
		default:
			break;
	}
	// A request that changed nothing puts the window's list back too.
	_PublishPlaylist();
	return outcome;
}


// Records below 0 belong to no song in the list and are left alone.
void
Transport::_Renumber(const std::function<int32(int32)>& map)
{
	for (Song& song : fSongs) {
		if (song.index >= 0)
			song.index = map(song.index);
	}
}


void
Transport::_PublishPlaylist()
{
	// The list holds pointers, so these must outlive the call; being static they do.
	static const std::string kDemoName = DemoTune().Name();
	static const std::string kNoPath;
	static const Details kUnknown{"", -1};
	std::vector<StatePublisher::ListedSong> songs;
	songs.reserve(_CountSongs());
	if (fDemo) {
		auto found = fDetails.find(kNoPath);
		songs.push_back(StatePublisher::ListedSong{&kNoPath, &kDemoName,
			found != fDetails.end() ? found->second.length : -1});
	}
	for (int32 i = 0; i < fPlaylist.CountSongs(); i++) {
		const std::string& path = fPlaylist.SongAt(i);
		auto found = fDetails.find(path);
		const Details& known = found != fDetails.end() ? found->second
													   : kUnknown;
		songs.push_back(
			StatePublisher::ListedSong{&path, &known.name, known.length});
	}
	// The song marked is the one heard, which may lie behind the one being read.
	int32 playing = fSong >= 0 ? fSongs[fSong].index : -1;
	fPublisher->PublishPlaylist(songs, playing);
}


void
Transport::_PausedChanged()
{
	if (fControl.IsPaused()) {
		fPacer->Pause();
		return;
	}
	// The pause must not count as time to catch up, so a new pace is asked for before the sound
	// resumes; _Play sets it before its next buffer.
	fClock->AskRepace();
	fPacer->Resume();
}


void
Transport::Finish()
{
	fControl.Stop();
	Publish();
}


// Makes a record the song being heard. The number is one of fSongs, not of the playlist, and the
// -1 of a buffer that opens no song is ignored.
void
Transport::StartSong(int32 song)
{
	if (song < 0 || song >= (int32)fSongs.size())
		return;
	fDeck->SongStarts(fSongs[song].name, fSongs[song].path);
	fSong = song;
	fSongFrame = 0;
	Publish();
}


int32
Transport::HeardRate() const
{
	return fSong >= 0 && fSongs[fSong].rate > 0 ? fSongs[fSong].rate
												: kDefaultRate;
}


// Sets the volume without going through the requests and without publishing; the next Publish
// carries it.
void
Transport::SetVolume(double volume)
{
	if (volume == fControl.Volume())
		return;
	PlaybackCommand command;
	command.kind = PlaybackCommand::kSetVolume;
	command.volume = volume;
	fControl.Apply(command, PlaybackControl::Song());
}


bool
Transport::LimitReached() const
{
	// The margin absorbs rounding from adding up many buffers. While paused the limit does not
	// count as reached.
	return fLimit >= 0 && fReadSeconds >= fLimit - 1e-9 && !fControl.IsPaused();
}


// Gathers what is published. Before the first song is heard, the song's own fields keep their
// defaults.
PlaybackState
Transport::State() const
{
	PlaybackState state;
	state.status = fControl.Status();
	state.songs = _CountSongs();
	state.volume = fControl.Volume();
	state.notice = fPacer->Problem();
	state.repeat = fOrder.RepeatMode();
	state.shuffle = fOrder.IsShuffled();
	if (fSong >= 0) {
		const Song& song = fSongs[fSong];
		state.song = song.index;
		state.canGoNext = fOrder.HasNext(song.index);
		state.name = song.name;
		state.title = song.title;
		state.artist = song.artist;
		state.path = song.path;
		state.length = song.total;
		// The frame is of the song's own rate: 22050 at 44100 is 500000 microseconds. A stopped
		// player leaves the position at its default.
		if (song.rate > 0 && state.status != PlaybackState::kStopped)
			state.position = fSongFrame * 1000000 / song.rate;
	}
	return state;
}


void
Transport::Publish()
{
	fPublisher->Publish(State());
}
