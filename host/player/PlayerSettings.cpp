/*
 * Reads, checks and writes a small text file of named values. Load parses the file into a map, and
 * lookups and changes then work on that map. Changes are also noted apart, so that Save can read
 * the file afresh, lay only those changes over it and replace it. Values found unusable by Number
 * or Choice are forgotten with one warning, and the caller's fallback takes their place.
 */
#include "player/PlayerSettings.h"

#include <ReplacingFile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/stat.h>


static const char* const kFileName = "player.settings";


static std::string
Trimmed(const std::string& text)
{
	// The carriage return is trimmed too, so files with Windows line ends read the same.
	size_t start = text.find_first_not_of(" \t\r");
	if (start == std::string::npos)
		return "";
	size_t end = text.find_last_not_of(" \t\r");
	return text.substr(start, end - start + 1);
}


static bool
MakeFolders(const std::string& folder)
{
	// Every missing parent too, owner-only for the new ones.
	for (size_t slash = folder.find('/', 1);;
		 slash = folder.find('/', slash + 1)) {
		// For "/a/b" this makes "/a" and then, with slash at npos, the whole "/a/b".
		std::string partial = folder.substr(0, slash);
		if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0
			&& errno != EEXIST) {
			return false;
		}
		if (slash == std::string::npos)
			break;
	}
	// EEXIST is also what mkdir gives when a plain file has the name, so the end result must still
	// prove to be a folder.
	struct stat st;
	return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


PlayerSettings::PlayerSettings(const std::string& folder)
	:
	fFolder(folder),
	fPath(folder + "/" + kFileName),
	fChanged(false)
{
}


void
PlayerSettings::_Warn(const std::string& problem) const
{
	fprintf(stderr, "orphix: warning: %s\n", problem.c_str());
}


void
PlayerSettings::Load(bool quiet)
{
	fValues = _Read(quiet);
	fSet.clear();
	fChanged = false;
}


std::map<std::string, std::string>
PlayerSettings::_Read(bool quiet) const
{
	std::map<std::string, std::string> values;
	std::ifstream file(fPath);
	if (!file)
		return values;
	std::string line;
	for (int32_t number = 1; std::getline(file, line); number++) {
		std::string text = Trimmed(line);
		if (text.empty() || text[0] == '#')
			continue;
		size_t equals = text.find('=');
		std::string name = equals == std::string::npos
			? ""
			: Trimmed(text.substr(0, equals));
		if (name.empty()) {
			if (!quiet) {
				_Warn(fPath + ":" + std::to_string(number)
					+ ": not a \"name = value\" line; ignored");
			}
			continue;
		}
		// The first equals sign splits the line, so a value may hold more of them. When a name
		// comes twice, the later line wins.
		values[name] = Trimmed(text.substr(equals + 1));
	}
	return values;
}


double
PlayerSettings::Number(const std::string& name, double fallback, double low,
	double high)
{
	auto found = fValues.find(name);
	if (found == fValues.end())
		return fallback;
	const char* text = found->second.c_str();
	char* end = NULL;
	errno = 0;
	double value = strtod(text, &end);
	// An empty value leaves end at text, and "0.5x" leaves end at the x. NaN would pass both range
	// comparisons, hence isfinite.
	if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)
		|| value < low || value > high) {
		char range[64];
		snprintf(range, sizeof(range), "%g to %g", low, high);
		_Warn(fPath + ": " + name + " = " + found->second
			+ " is not a "
			  "number from "
			+ range + "; ignored");
		// Said once; the next Save writes what is used instead.
		fDropped.insert(name);
		fValues.erase(found);
		return fallback;
	}
	return value;
}


void
PlayerSettings::SetNumber(const std::string& name, double value)
{
	char text[32];
	// Three significant digits are kept: 0.123456 is stored as "0.123".
	snprintf(text, sizeof(text), "%.3g", value);
	SetString(name, text);
}


std::string
PlayerSettings::String(const std::string& name,
	const std::string& fallback) const
{
	auto found = fValues.find(name);
	return found != fValues.end() ? found->second : fallback;
}


void
PlayerSettings::SetString(const std::string& name, const std::string& value)
{
	auto found = fValues.find(name);
	// An equal text is no change, so Save has no reason to touch the file.
	if (found != fValues.end() && found->second == value)
		return;
	fValues[name] = value;
	fSet[name] = value;
	fChanged = true;
}


int
PlayerSettings::Choice(const std::string& name,
	std::span<const char* const> choices, int fallback)
{
	auto found = fValues.find(name);
	if (found == fValues.end())
		return fallback;
	std::string known;
	for (size_t i = 0; i < choices.size(); i++) {
		if (found->second == choices[i])
			return (int)i;
		// Builds the list for the warning: three choices read "off, list or song".
		if (i > 0)
			known += i + 1 < choices.size() ? ", " : " or ";
		known += choices[i];
	}
	_Warn(fPath + ": " + name + " = " + found->second + " is not " + known
		+ "; ignored");
	// Said once; the next Save writes what is used instead.
	fDropped.insert(name);
	fValues.erase(found);
	return fallback;
}


bool
PlayerSettings::Save()
{
	if (!fChanged)
		return true;
	// Another holder of the file in this run may have saved since Load.
	static std::mutex sSaving;
	// Reading, merging and replacing happen under one lock shared by every PlayerSettings in the
	// process; otherwise two savers could each read the old file and the later would undo the
	// earlier.
	std::lock_guard<std::mutex> guard(sSaving);
	std::map<std::string, std::string> values = _Read(true);
	for (const auto& [name, value] : fSet)
		values[name] = value;
	// A value found unusable here is written as what is used instead.
	for (const std::string& name : fDropped) {
		// A name set since it was dropped has a good value again and must stay.
		if (fSet.count(name) == 0)
			values.erase(name);
	}
	std::string text;
	for (const auto& [name, value] : values)
		text += name + " = " + value + "\n";

	// Owner-only, as the folder is.
	BPrivate::ReplacingFile file;
	status_t status = B_ERROR;
	if (MakeFolders(fFolder) && file.Open(fPath.c_str(), 0600)) {
		file.Write(text.data(), text.size());
		status = file.Commit();
		errno = file.Error();
	}
	if (status != B_OK) {
		fprintf(stderr, "orphix: cannot write %s: %s\n", fPath.c_str(),
			strerror(errno));
		// The changes stay noted, so a later Save tries them again.
		return false;
	}
	// From here lookups also see what others had written to the file.
	fValues = values;
	fSet.clear();
	fDropped.clear();
	fChanged = false;
	return true;
}
