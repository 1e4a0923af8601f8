#ifndef DESKTOP_SESSION_H
#define DESKTOP_SESSION_H

#include <functional>
#include <string>

namespace BPrivate {
class SdlBackend;
}	// namespace BPrivate

// The real desktop the player shows its windows on, while there is one.
// Open and Close belong to the main thread, around BApplication::Run.
class DesktopSession {
public:
							DesktopSession();
							~DesktopSession();

	// A desktop is named in the environment and --headless was not given.
	static	bool			Wanted(bool headless);
	// Prints where the pointer's position will come from, and why it
	// cannot when the source does not answer.
	static	void			DiagnosePointer(bool headless,
								const std::string& pointerSource);

	// Installs the desktop backend, showing each pixel as scale x scale
	// (below 1: the desktop's own scale). False with one line in *error.
			bool			Open(int scale, const std::string& pointerSource,
								std::string* error);
	// Called on the main thread when the desktop asks the player to end.
			void			SetQuitHandler(std::function<void()> handler);
	// Called once, on any thread, when the desktop's display server has
	// gone away; the windows show nothing more, and the process is to end
	// once the run has.
			void			SetLostHandler(std::function<void()> handler);
	// Back to the virtual screen; the remaining real windows close.
			void			Close();
			bool			IsOpen() const { return fBackend != nullptr; }

private:
			BPrivate::SdlBackend* fBackend;
};

#endif
