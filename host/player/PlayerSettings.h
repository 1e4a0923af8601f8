#ifndef PLAYER_SETTINGS_H
#define PLAYER_SETTINGS_H

#include <map>
#include <set>
#include <span>
#include <string>

// The player's own settings, apart from the add-ons' preferences: a text
// file of "name = value" lines in the settings folder, which a user may
// read and edit. Names it does not know are kept as they are. Several of
// these may hold the same file: each saves only what it changed.
class PlayerSettings {
public:
							PlayerSettings(const std::string& folder);

	const	std::string&	Path() const { return fPath; }

	// A missing file is no settings; a line that cannot be read is warned
	// about once, naming the file and line (unless quiet), and left out.
			void			Load(bool quiet = false);
	// Atomic, and only when something changed since Load or the last Save:
	// what changed here goes into the file as it is now. False with one
	// line on standard error when it could not be written.
			bool			Save();

	// The value, or fallback when it is missing or not a number in
	// [low, high] (which is warned about once).
			double			Number(const std::string& name, double fallback,
								double low, double high);
			void			SetNumber(const std::string& name, double value);
	// The value, or fallback when it is missing.
			std::string		String(const std::string& name,
								const std::string& fallback) const;
			void			SetString(const std::string& name,
								const std::string& value);
	// Which of choices the value is, or fallback when it is missing or
	// none of them (which is warned about once).
			int				Choice(const std::string& name,
								std::span<const char* const> choices,
								int fallback);

private:
			void			_Warn(const std::string& problem) const;
			std::map<std::string, std::string> _Read(bool quiet) const;

			std::string		fFolder;
			std::string		fPath;
			std::map<std::string, std::string> fValues;
			// Set here since Load or the last Save.
			std::map<std::string, std::string> fSet;
			// Found unusable by Number or Choice: not kept when saved.
			std::set<std::string> fDropped;
			bool			fChanged;
};

#endif
