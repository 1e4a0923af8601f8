#ifndef HOST_CONTROLLER_H
#define HOST_CONTROLLER_H

#include "delivery/LevelShaper.h"
#include "delivery/PreferenceStore.h"
#include "delivery/SpectrumAnalyzer.h"

#include <pluginproto.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// What the player offers its add-ons: the spectrum of the buffer being
// delivered, computed once and shared, and the preference store.
class HostController : public OrphixController {
public:
							HostController(const std::string& settingsFolder);
	virtual					~HostController();

	virtual	int32			Version();
	virtual	const char*		VersionString();
	// Asks the player to stop after the buffer being delivered.
	virtual	void			Quit();
	virtual	void			DisableInterface(const char* id);
	virtual	void			HideMainInterface();
	virtual	void			ShowMainInterface();
	virtual	bool			IsMainInterfaceHidden();
	virtual	const uint16*	GetFFTForBuffer(const void* buffer, long mode);
	virtual	bool			Lock();
	virtual	void			Unlock();
	virtual	int32			CountPlaylists();
	virtual	PlaylistPtr		PlaylistAt(int32 index);
	virtual	PlaylistPtr		AddPlaylist();
	virtual	status_t		AddPlaylist(PlaylistPtr playlist);
	virtual	status_t		RemovePlaylist(PlaylistPtr playlist);
	virtual	status_t		OpenEditor();
	virtual	status_t		AddWindow(void* window, int32 flags);
	virtual	status_t		AddListener(void* listener);
	virtual	status_t		RemoveListener(void* listener);
	virtual	status_t		StorePreference(const char* name,
								const BMessage* message);
	virtual	status_t		RetrievePreference(const char* name,
								BMessage* message);
	virtual	void*			GetReader(const char* url, int32 flags);
	virtual	float			FillPercentageFor(void* reader);
	virtual	status_t		SetMetaDataForTrack(void* track,
								const BMessage* meta);

	// The player, around each round of Filter calls. A buffer shorter than
	// the transform is seen after the frames played before it.
			void			SetBuffer(const int16* buffer, int32 frames);
			void			ClearBuffer();

	// Adaptive levels (the default) follow the music; fixed ones are the
	// analyzer's calibrated absolute mapping.
			void			SetAdaptiveLevels(bool adaptive);
	// A new song: adaptive levels start afresh at its rate.
			void			StartStream(int32 sampleRate);

	// True when the last buffer's magnitudes were all zero, or nobody
	// asked for them: the bars have nothing left to show.
			bool			SpectrumEmpty();
			bool			QuitRequested() const { return fQuitRequested; }
			void			RequestQuit();
	// Called on the asking thread when an add-on asks to quit, so that a
	// player waiting for requests need not look for it.
			void			SetQuitHandler(std::function<void()> handler)
								{ fQuitHandler = std::move(handler); }

			PreferenceStore& Preferences() { return fPreferences; }

private:
			PreferenceStore	fPreferences;
			SpectrumAnalyzer fAnalyzer;
			LevelShaper		fShaper;
			bool			fAdaptive;

			std::mutex		fSpectrumLock;
			const int16*	fBuffer;
			int32			fFrames;
			// The last frames delivered, interleaved stereo, oldest first,
			// and a short buffer joined after them.
			std::vector<int16> fRecent;
			int32			fRecentRate;
			std::vector<int16> fJoined;
			bool			fComputed;
			bool			fEmpty;
			uint16			fMagnitudes[SpectrumAnalyzer::kBins];
			std::atomic<bool> fQuitRequested;
			std::function<void()> fQuitHandler;
};

#endif
