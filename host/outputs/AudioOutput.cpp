#include "outputs/AudioOutput.h"

#include "outputs/PulseOutput.h"

#include <SDL.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>

// Enough for a late wake-up of the player thread not to be heard, little
// enough that the pictures stay close to the sound.
static const bigtime_t kDefaultLead = 60000;
static const bigtime_t kLongestWait = 2000000;


// The sound library prints its own complaints about a missing card on
// stderr; the one line the player writes says it all.
static void
quiet_sound_library(const char*, int, const char*, int, const char*, ...)
{
}


static void
silence_sound_library()
{
	const char* driver = SDL_GetCurrentAudioDriver();
	if (driver == NULL || strcmp(driver, "alsa") != 0)
		return;
	void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
	if (library == NULL)
		return;
	typedef void (
		*Handler)(const char*, int, const char*, int, const char*, ...);
	typedef int (*SetHandler)(Handler);
	SetHandler set = (SetHandler)dlsym(library, "snd_lib_error_set_handler");
	if (set != NULL)
		set(quiet_sound_library);
	dlclose(library);
}


// The sound server is asked first unless the user chose another driver.
static bool
server_wanted()
{
	const char* driver = getenv("SDL_AUDIODRIVER");
	return driver == NULL || driver[0] == '\0'
		|| strcasecmp(driver, "pulseaudio") == 0
		|| strcasecmp(driver, "pulse") == 0;
}


AudioOutput::AudioOutput()
	:
	fDevice(0),
	fRate(0),
	fDeviceFrames(0),
	fLead(kDefaultLead),
	fSubsystem(false)
{
}


AudioOutput::~AudioOutput()
{
	Close();
	// SDL frees what it keeps per thread (its error text) only for threads
	// it made itself; the player's is not one of them.
	SDL_TLSCleanup();
}


bool
AudioOutput::Open(int32 sampleRate, std::string* error)
{
	Close();
	if (sampleRate <= 0) {
		if (error != NULL)
			*error = "no sound: bad sample rate " + std::to_string(sampleRate);
		return false;
	}
	if (server_wanted()) {
		// SDL would put a thread of its own and a queue between us and
		// the server, and could not tell how far the server is behind.
		fServer.reset(new PulseOutput);
		std::string ignored;
		if (fServer->Open(sampleRate, fStopping, &ignored)) {
			fRate = sampleRate;
			return true;
		}
		fServer.reset();
	}
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		if (error != NULL)
			*error = std::string("no sound: ") + SDL_GetError();
		return false;
	}
	fSubsystem = true;
	silence_sound_library();

	SDL_AudioSpec wanted;
	SDL_zero(wanted);
	wanted.freq = sampleRate;
	wanted.format = AUDIO_S16SYS;
	wanted.channels = 2;
	wanted.samples = 1024;
	wanted.callback = NULL;
	SDL_AudioSpec got;
	// SDL converts to whatever the device takes.
	fDevice = SDL_OpenAudioDevice(NULL, 0, &wanted, &got, 0);
	if (fDevice == 0) {
		if (error != NULL)
			*error = std::string("no sound: ") + SDL_GetError();
		Close();
		return false;
	}
	fRate = sampleRate;
	// The device's buffer is counted in its own rate.
	if (got.freq > 0 && got.samples > 0)
		fDeviceFrames = (int32)((int64)got.samples * sampleRate / got.freq);
	SDL_PauseAudioDevice(fDevice, 0);
	return true;
}


bool
AudioOutput::IsOpen() const
{
	return fDevice != 0 || fServer != nullptr;
}


void
AudioOutput::Close()
{
	fServer.reset();
	if (fDevice != 0) {
		SDL_CloseAudioDevice(fDevice);
		fDevice = 0;
	}
	if (fSubsystem) {
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		fSubsystem = false;
	}
	fRate = 0;
	fDeviceFrames = 0;
}


bigtime_t
AudioOutput::Queued() const
{
	if (fServer && fRate > 0)
		return fServer->WaitingFrames() * 1000000 / fRate;
	if (fDevice == 0 || fRate <= 0)
		return 0;
	uint32 bytes = SDL_GetQueuedAudioSize(fDevice);
	return (bigtime_t)bytes / 4 * 1000000 / fRate;
}


int64
AudioOutput::QueuedFrames() const
{
	if (fServer)
		return fServer->WaitingFrames();
	if (fDevice == 0)
		return 0;
	return SDL_GetQueuedAudioSize(fDevice) / 4;
}


bool
AudioOutput::Play(const int16* stereo, int32 frames)
{
	if (fServer)
		return fServer->Write(stereo, frames);
	if (fDevice == 0)
		return false;
	if (frames > 0 && SDL_QueueAudio(fDevice, stereo, (uint32)frames * 4) != 0)
		return false;
	_WaitBelow(fLead);
	return SDL_GetAudioDeviceStatus(fDevice) != SDL_AUDIO_STOPPED;
}


bool
AudioOutput::HasRoom(int32 frames) const
{
	if (!fServer)
		return true;
	return fServer->Failed()
		|| fServer->Room() >= std::min(frames, fServer->TargetFrames());
}


void
AudioOutput::WaitForRoom(int32 frames, bigtime_t timeout)
{
	if (fServer)
		fServer->WaitForRoom(frames, timeout);
}


void
AudioOutput::Nap(bigtime_t duration)
{
	if (fServer)
		fServer->Nap(duration);
	else
		std::this_thread::sleep_for(std::chrono::microseconds(duration));
}


void
AudioOutput::Start()
{
	if (fServer)
		fServer->Start();
}


void
AudioOutput::Clear()
{
	if (fServer)
		fServer->Flush();
	if (fDevice != 0)
		SDL_ClearQueuedAudio(fDevice);
}


void
AudioOutput::SetPaused(bool paused)
{
	if (fServer)
		fServer->SetCorked(paused);
	if (fDevice != 0)
		SDL_PauseAudioDevice(fDevice, paused ? 1 : 0);
}


void
AudioOutput::Drain()
{
	if (fServer) {
		fServer->Drain();
		return;
	}
	_WaitBelow(0);
}


void
AudioOutput::_WaitBelow(bigtime_t level)
{
	// A device that stopped taking sound must not hold the player forever.
	bigtime_t waited = 0;
	bigtime_t last = -1;
	for (;;) {
		bigtime_t queued = Queued();
		if (queued <= level || (fStopping && fStopping()))
			return;
		if (queued == last && waited >= kLongestWait)
			return;
		if (queued != last) {
			last = queued;
			waited = 0;
		}
		bigtime_t nap = std::max<bigtime_t>(1000,
			std::min<bigtime_t>(queued - level, 20000));
		std::this_thread::sleep_for(std::chrono::microseconds(nap));
		waited += nap;
	}
}
