/*
 * Passes requests from the windows to the player thread: a stop flag, read without the lock, that
 * nothing here clears, and a mutex-guarded queue of instances that the player thread empties in
 * one go.
 */
#ifndef PLAYER_REQUESTS_H
#define PLAYER_REQUESTS_H

#include <SupportDefs.h>

#include <atomic>
#include <mutex>
#include <vector>

// What the windows ask of the player thread, which alone calls the add-ons.
class PlayerRequests {
public:
			void			RequestStop() { fStop = true; }
			bool			StopRequested() const { return fStop; }

			void			RequestSettings(int32 instance)
							{
								std::lock_guard<std::mutex> guard(fLock);
								fSettings.push_back(instance);
							}
			std::vector<int32> TakeSettingsRequests()
							{
								std::lock_guard<std::mutex> guard(fLock);
								// The swap leaves the queue empty, so each request is taken once.
								std::vector<int32> taken;
								taken.swap(fSettings);
								return taken;
							}

private:
			std::atomic<bool> fStop{false};
			std::mutex		fLock;
			std::vector<int32> fSettings;
};

#endif
