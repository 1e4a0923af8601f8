#ifndef ADD_ON_HOST_H
#define ADD_ON_HOST_H

#include "commandline/Options.h"
#include "delivery/AddOn.h"

#include <Messenger.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HostController;
class MainWindow;
class PlayerRequests;

// Every add-on instance from loading to unloading, the buffers handed to
// them, and the settings windows of those that have one. Only the host
// thread calls it, as only it may call the add-ons.
class AddOnHost {
public:
	typedef std::function<void(const std::string& message)> FailHandler;

	// fail hears each problem as one line; window, if any, lists the
	// instances that have settings, which requests ask to open.
							AddOnHost(HostController* controller,
								MainWindow* window, PlayerRequests* requests,
								FailHandler fail);
							~AddOnHost();

	// The add-on files to load: the options' (none at all for --add-on
	// none) or those of add-ons/ beside the program.
	static	std::vector<std::string> Files(const Options& options,
								std::string* error);
	// Loads the add-ons the options name without instantiating them, and
	// prints what they are.
	static	int				List(const Options& options);

			void			Load(const Options& options);
			void			Unload();

			void			StartSong(const std::string& name,
								const std::string& path);
	// One buffer to every instance; one that ends itself is destroyed.
			void			Deliver(int16* buffer, int32 frames,
								float volume);

	// Opens the settings windows asked for since the last time.
			void			OpenAskedSettings();
	// Until the windows are done, including any settings window a click
	// has just asked for.
			void			Settle();

private:
			void			_OpenSettings(int32 index);
			void			_Destroy(int32 index);
			void			_CloseSettings();

			HostController*	fController;
			MainWindow*		fWindow;
			BMessenger		fWindowMessenger;
			PlayerRequests*	fRequests;
			FailHandler		fFail;
			std::vector<std::unique_ptr<AddOn>> fAddOns;
			// Every instance, in load order, with its add-on; settings items
			// index it. A destroyed one keeps its place.
			std::vector<AddOn::Instance*> fInstances;
			std::vector<AddOn*> fInstanceAddOns;
			std::vector<BMessenger> fSettingsWindows;
			std::vector<int32> fSettingsOwners;
};

#endif
