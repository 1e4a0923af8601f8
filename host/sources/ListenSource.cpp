/*
 * Presents a PulseCapture as a song: sound, rate and failure come straight from the capture, while
 * the name is looked up afresh and compared with the last one reported.
 */
#include "sources/ListenSource.h"

#include "sources/PulseCapture.h"


ListenSource::ListenSource(PulseCapture& capture, PlayingTest playing)
	:
	fCapture(capture),
	fPlaying(playing)
{
	fName = _CurrentName();
}


std::string
ListenSource::_CurrentName() const
{
	std::string playing = fPlaying ? fPlaying() : "";
	return playing.empty() ? fCapture.Name() : playing;
}


int32
ListenSource::Read(int16* stereo, int32 frames)
{
	return fCapture.Read(stereo, frames);
}


int32
ListenSource::SampleRate() const
{
	return fCapture.SampleRate();
}


// Reports each change once; an unchanged name leaves *name untouched.
bool
ListenSource::TakeNewName(std::string* name)
{
	std::string current = _CurrentName();
	if (current == fName)
		return false;
	fName = current;
	*name = current;
	return true;
}


std::string
ListenSource::Failure() const
{
	return fCapture.Failure();
}
