#ifndef TEMP_FOLDER_H
#define TEMP_FOLDER_H

#include <filesystem>
#include <string>

// A scratch folder of the test's own, removed with everything in it.
class TempFolder {
public:
							TempFolder();
							~TempFolder();

			const std::filesystem::path& Path() const { return fPath; }
			std::string		Write(const std::string& name,
								const std::string& contents) const;

private:
			std::filesystem::path fPath;
};

#endif
