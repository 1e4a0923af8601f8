/*
 * Implements the controller interface in memory: requests for spectra and preferences are counted
 * and answered from fields, and the other calls are stubs with fixed answers or no effect. A test
 * sets a spectrum or preferences, runs the code that uses the controller, then reads the counters
 * and the store. The vector and the map are guarded by fMutex; the counters and last arguments are
 * atomic and read without it.
 */
#ifndef TEST_CONTROLLER_H
#define TEST_CONTROLLER_H

#include <Message.h>
#include <String.h>

#include <pluginproto.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A controller for tests: a preference store in memory that records what
// was asked, and a spectrum the test sets.
class TestController : public OrphixController {
public:
							TestController();
	virtual					~TestController();

	virtual	int32			Version() { return 1; }
	virtual	const char*		VersionString() { return "test"; }
	virtual	void			Quit() {}
	virtual	void			DisableInterface(const char*) {}
	virtual	void			HideMainInterface() {}
	virtual	void			ShowMainInterface() {}
	virtual	bool			IsMainInterfaceHidden() { return false; }
	virtual	const uint16*	GetFFTForBuffer(const void* buffer, long mode);
	// Never grants the lock, so a caller that heeds the result goes no further and owes no Unlock.
	virtual	bool			Lock() { return false; }
	virtual	void			Unlock() {}
	// The playlist calls agree with each other: the count is 0, PlaylistAt gives NULL for each
	// index, and adding or removing fails.
	virtual	int32			CountPlaylists() { return 0; }
	virtual	PlaylistPtr		PlaylistAt(int32) { return NULL; }
	virtual	PlaylistPtr		AddPlaylist() { return NULL; }
	virtual	status_t		AddPlaylist(PlaylistPtr) { return B_ERROR; }
	virtual	status_t		RemovePlaylist(PlaylistPtr) { return B_ERROR; }
	virtual	status_t		OpenEditor() { return B_ERROR; }
	virtual	status_t		AddWindow(void*, int32) { return B_ERROR; }
	virtual	status_t		AddListener(void*) { return B_ERROR; }
	virtual	status_t		RemoveListener(void*) { return B_ERROR; }
	virtual	status_t		StorePreference(const char* name, const BMessage* message);
	virtual	status_t		RetrievePreference(const char* name, BMessage* message);
	virtual	void*			GetReader(const char*, int32) { return NULL; }
	virtual	float			FillPercentageFor(void*) { return 0; }
	virtual	status_t		SetMetaDataForTrack(void*, const BMessage*) { return B_ERROR; }

	// Every magnitude the next spectra return.
			void			SetSpectrum(const std::vector<uint16>& magnitudes);
			// Goes through SetSpectrum, so a longer spectrum set earlier shrinks to 256 values.
			void			SetAllMagnitudes(uint16 value);

	// The store: what a test puts in is what RetrievePreference gives.
			void			SetPreference(const char* name, const BMessage& message);
			// False when nothing is stored under name, with message left as it was. It does not
			// raise RetrieveCount, so a test can look without changing what it counts.
			bool			GetPreference(const char* name, BMessage* message) const;

			int32			SpectrumRequests() const { return fSpectrumRequests; }
			// Serves to compare addresses; it is NULL until the first request and does not keep
			// the buffer alive.
			const void*		LastSpectrumBuffer() const { return fLastBuffer; }
			// Each value is atomic by itself, so mode and buffer may come from two different
			// requests while another thread is asking.
			long			LastSpectrumMode() const { return fLastMode; }
			// Counts StorePreference alone, not what the test puts in with SetPreference.
			int32			StoreCount() const { return fStoreCount; }
			int32			RetrieveCount() const { return fRetrieveCount; }

private:
	// Mutable, so that the const GetPreference can lock it.
	mutable	std::mutex		fMutex;
			std::vector<uint16> fMagnitudes;
			std::map<std::string, BMessage> fStore;
			std::atomic<int32> fSpectrumRequests;
			std::atomic<const void*> fLastBuffer;
			std::atomic<long> fLastMode;
			std::atomic<int32> fStoreCount;
			std::atomic<int32> fRetrieveCount;
};

#endif
