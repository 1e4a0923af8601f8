#ifndef STAND_IN_HYPRLAND_H
#define STAND_IN_HYPRLAND_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// A socket that answers as Hyprland's request socket does: reads one
// request, writes the answer, closes. Under a runtime folder of its own,
// as $XDG_RUNTIME_DIR/hypr/SIGNATURE/.socket.sock.
class StandInHyprland {
public:
							StandInHyprland();
							~StandInHyprland();

			bool			IsRunning() const { return fFd >= 0; }
	const	std::string&	RuntimeFolder() const { return fRuntime; }
	const	std::string&	SocketPath() const { return fPath; }
	static	const char*		Signature() { return "orphix_test_1"; }

	// What "cursorpos" gets: "X, Y".
			void			SetPointer(int x, int y);
			void			SetAnswer(const std::string& answer);
	// Takes requests and never answers them.
			void			SetSilent(bool silent) { fSilent = silent; }
			std::string		LastRequest();
	// Requests heard so far.
			int				Requests() const { return fRequests; }

private:
			void			_Serve();

			std::string		fRuntime;
			std::string		fPath;
			int				fFd;
			std::atomic<bool> fStop;
			std::atomic<bool> fSilent;
			std::atomic<int> fRequests;
			std::mutex		fLock;
			std::string		fAnswer;
			std::string		fRequest;
			std::thread		fThread;
};

#endif
