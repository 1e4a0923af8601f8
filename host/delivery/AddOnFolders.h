#ifndef ADD_ON_FOLDERS_H
#define ADD_ON_FOLDERS_H

#include <string>
#include <vector>

// Where the player looks for add-ons: its own folder, found from where the
// program lies (beside it in a build, under lib/orphix once installed),
// then the user's, each add-on with its palette folder beside it.
class AddOnFolders {
public:
	static	std::string		ProgramFolder();
	static	std::string		OwnFolder(const std::string& programFolder);
	// $XDG_DATA_HOME/orphix/add-ons, ~/.local/share by default; empty
	// without a home.
	static	std::string		UserFolder();

	// The own folder's add-ons, then the user's; a user's add-on takes the
	// place of one of the same name.
	static	std::vector<std::string> Files(std::string* error);
};

#endif
