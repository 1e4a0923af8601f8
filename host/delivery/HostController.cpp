/*
 * Gives add-ons the spectrum of the current buffer and passes their preferences to the store. For
 * each round the player calls SetBuffer, the add-ons call GetFFTForBuffer, and ClearBuffer ends
 * the round. The spectrum is computed at the first request and then shared, with fSpectrumLock
 * guarding the buffer, its history and the result. Requests for playlists, windows, listeners and
 * readers get fixed refusals.
 */
#include "delivery/HostController.h"

#include <Message.h>

#include <algorithm>


// What a caller gets for any buffer but the one being delivered.
static const uint16 kSilence[SpectrumAnalyzer::kBins] = {};


HostController::HostController(const std::string& settingsFolder)
	:
	fPreferences(settingsFolder),
	fAdaptive(true),
	fBuffer(NULL),
	fFrames(0),
	fRecentRate(0),
	fComputed(false),
	fEmpty(true),
	fQuitRequested(false)
{
}


HostController::~HostController()
{
}


int32
HostController::Version()
{
	return 1;
}


const char*
HostController::VersionString()
{
	return "orphix 1.0";
}


void
HostController::Quit()
{
	RequestQuit();
}


void
HostController::RequestQuit()
{
	// Set before the handler runs, so a player woken by it already finds the request.
	fQuitRequested = true;
	if (fQuitHandler)
		fQuitHandler();
}


void
HostController::DisableInterface(const char* id)
{
}


void
HostController::HideMainInterface()
{
}


void
HostController::ShowMainInterface()
{
}


bool
HostController::IsMainInterfaceHidden()
{
	return false;
}


// Every mode gets the same magnitudes; the add-ons only ever ask for one.
const uint16*
HostController::GetFFTForBuffer(const void* buffer, long mode)
{
	std::lock_guard<std::mutex> guard(fSpectrumLock);
	// Buffers are told apart by address alone. An add-on asking with a pointer from an earlier
	// round gets zeros instead of another buffer's levels.
	if (buffer == NULL || buffer != fBuffer)
		return kSilence;
	if (!fComputed) {
		const int16* samples = fBuffer;
		int32 frames = fFrames;
		if (!fJoined.empty()) {
			samples = fJoined.data();
			frames = (int32)fJoined.size() / 2;
		}
		// Shaped levels replace every bin: the fixed mapping would be lost.
		fAnalyzer.Compute(samples, frames, fAdaptive ? NULL : fMagnitudes);
		// The shaper gets fFrames, not the joined length, because it uses the count as elapsed
		// time: 441 new frames at 44100 Hz are 10 ms, however many older ones were joined.
		if (fAdaptive)
			fShaper.Shape(fAnalyzer.Decibels(), fFrames, fMagnitudes);
		fComputed = true;
		fEmpty = std::all_of(fMagnitudes, fMagnitudes + SpectrumAnalyzer::kBins,
			[](uint16 value) { return value == 0; });
	}
	return fMagnitudes;
}


void
HostController::SetBuffer(const int16* buffer, int32 frames)
{
	std::lock_guard<std::mutex> guard(fSpectrumLock);
	// Only the pointer is kept, so the samples must stay valid until ClearBuffer or the next
	// SetBuffer.
	fBuffer = buffer;
	fFrames = frames;
	fComputed = false;
	fJoined.clear();
	// Leaves fEmpty and fRecent alone, so after ClearBuffer SpectrumEmpty still answers for the
	// last real buffer.
	if (buffer == NULL || frames <= 0)
		return;
	fEmpty = true;
	// The end of a song or of a timed run is mostly a short buffer; taken
	// alone, its abrupt start would light every bar.
	const size_t kKept = (size_t)SpectrumAnalyzer::kSize * 2;
	size_t samples = (size_t)frames * 2;
	// Joined before fRecent takes in the new samples, or they would appear twice. With 100 new
	// frames, up to kSize - 100 older ones go in front. All counts are even, which keeps left and
	// right in step.
	if (samples < kKept && !fRecent.empty()) {
		size_t before = std::min(fRecent.size(), kKept - samples);
		fJoined.assign(fRecent.end() - before, fRecent.end());
		fJoined.insert(fJoined.end(), buffer, buffer + samples);
	}
	if (samples >= kKept)
		fRecent.assign(buffer + samples - kKept, buffer + samples);
	else {
		fRecent.insert(fRecent.end(), buffer, buffer + samples);
		if (fRecent.size() > kKept)
			fRecent.erase(fRecent.begin(), fRecent.end() - kKept);
	}
}


bool
HostController::SpectrumEmpty()
{
	std::lock_guard<std::mutex> guard(fSpectrumLock);
	return fEmpty;
}


void
HostController::ClearBuffer()
{
	SetBuffer(NULL, 0);
}


void
HostController::SetAdaptiveLevels(bool adaptive)
{
	std::lock_guard<std::mutex> guard(fSpectrumLock);
	// A spectrum already computed for the current buffer stands; the change shows from the next
	// computation.
	fAdaptive = adaptive;
}


void
HostController::StartStream(int32 sampleRate)
{
	std::lock_guard<std::mutex> guard(fSpectrumLock);
	// The levels start afresh even at an unchanged rate, while the recent frames are then kept and
	// can still precede a short first buffer.
	fShaper.Reset(sampleRate);
	// Frames at another rate are another time scale.
	if (sampleRate != fRecentRate)
		fRecent.clear();
	fRecentRate = sampleRate;
}


// No playlists, editors, listeners or readers in this player.
bool
HostController::Lock()
{
	// No lock is ever taken, so Unlock has nothing to release.
	return false;
}


void
HostController::Unlock()
{
}


int32
HostController::CountPlaylists()
{
	return 0;
}


PlaylistPtr
HostController::PlaylistAt(int32 index)
{
	return NULL;
}


PlaylistPtr
HostController::AddPlaylist()
{
	return NULL;
}


status_t
HostController::AddPlaylist(PlaylistPtr playlist)
{
	return B_ERROR;
}


status_t
HostController::RemovePlaylist(PlaylistPtr playlist)
{
	return B_ERROR;
}


status_t
HostController::OpenEditor()
{
	return B_ERROR;
}


status_t
HostController::AddWindow(void* window, int32 flags)
{
	return B_ERROR;
}


status_t
HostController::AddListener(void* listener)
{
	return B_ERROR;
}


status_t
HostController::RemoveListener(void* listener)
{
	return B_ERROR;
}


status_t
HostController::StorePreference(const char* name, const BMessage* message)
{
	// The store's status goes back to the add-on unchanged, and fSpectrumLock is not held during
	// the call.
	return fPreferences.Store(name, message);
}


status_t
HostController::RetrievePreference(const char* name, BMessage* message)
{
	return fPreferences.Retrieve(name, message);
}


void*
HostController::GetReader(const char* url, int32 flags)
{
	return NULL;
}


float
HostController::FillPercentageFor(void* reader)
{
	return 0;
}


status_t
HostController::SetMetaDataForTrack(void* track, const BMessage* meta)
{
	return B_ERROR;
}
