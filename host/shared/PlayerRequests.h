#ifndef PLAYER_REQUESTS_H
#define PLAYER_REQUESTS_H

#include "shared/PlaybackCommand.h"

#include <SupportDefs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// What the windows and the session bus ask of the player thread, which
// alone calls the add-ons.
class PlayerRequests {
public:
			void			RequestStop()
							{
								fStop = true;
								_Wake();
							}
			// Safe in a signal handler: only the lock-free flag, no wake.
			void			MarkStopped() { fStop = true; }
			bool			StopRequested() const { return fStop; }

			void			RequestSettings(int32 instance)
							{
								std::lock_guard<std::mutex> guard(fLock);
								fSettings.push_back(instance);
								fChanged.notify_all();
							}
			std::vector<int32> TakeSettingsRequests()
							{
								std::lock_guard<std::mutex> guard(fLock);
								std::vector<int32> taken;
								taken.swap(fSettings);
								return taken;
							}

			void			Request(const PlaybackCommand& command)
							{
								std::lock_guard<std::mutex> guard(fLock);
								fCommands.push_back(command);
								fChanged.notify_all();
							}
			std::vector<PlaybackCommand> TakeCommands()
							{
								std::lock_guard<std::mutex> guard(fLock);
								std::vector<PlaybackCommand> taken;
								taken.swap(fCommands);
								return taken;
							}

			bool			HasCommands()
							{
								std::lock_guard<std::mutex> guard(fLock);
								return !fCommands.empty();
							}
	// Ends a Wait, as when something else than these needs looking at.
			void			Wake()
							{
								std::lock_guard<std::mutex> guard(fLock);
								fWoken = true;
								fChanged.notify_all();
							}
	// Until something is asked or the time is up.
			void			Wait(bigtime_t timeout)
							{
								std::unique_lock<std::mutex> guard(fLock);
								fChanged.wait_for(guard,
									std::chrono::microseconds(timeout),
									[this] {
										return fStop || fWoken
											|| !fCommands.empty()
											|| !fSettings.empty();
									});
								fWoken = false;
							}

private:
			void			_Wake()
							{
								std::lock_guard<std::mutex> guard(fLock);
								fChanged.notify_all();
							}

			std::atomic<bool> fStop{false};
			bool			fWoken = false;
			std::mutex		fLock;
			std::condition_variable fChanged;
			std::vector<int32> fSettings;
			std::vector<PlaybackCommand> fCommands;
};

#endif
