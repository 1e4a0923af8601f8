// Installed as a user would install it: into a prefix, or from the package,
// and run from there without the build tree.

#include "HostRun.h"

#include <delivery/PreferenceStore.h>

#include <Message.h>

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <set>
#include <sstream>


namespace fs = std::filesystem;

namespace {

// Runs a program with the given environment additions, away from the
// machine's own desktop, sound, bus and user data.
struct Outcome {
	int status = -1;
	std::string out;
	std::string err;
};


Outcome
Spawn(const HostFolder& folder, const std::vector<std::string>& arguments,
	const std::map<std::string, std::string>& environment = {})
{
	static const std::set<std::string> kLeftOut = {"DISPLAY", "WAYLAND_DISPLAY",
		"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "PULSE_SERVER",
		"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"};
	// Later entries replace earlier ones: first every listed variable is blanked, then HOME gets a
	// folder of the test's own, and last come the caller's values. This is how a test can pass
	// XDG_DATA_HOME although it is on the list.
	std::map<std::string, std::string> changes;
	for (const std::string& name : kLeftOut)
		changes[name] = "";
	changes["HOME"] = folder.File("home");
	for (const auto& [name, value] : environment)
		changes[name] = value;

	// Every run in one folder uses the same two files, so both are removed first; otherwise a run
	// that wrote nothing could be judged by the text of the one before it. Runs sharing a folder
	// must follow one another.
	std::string out = folder.File(".run-out");
	std::string err = folder.File(".run-err");
	remove(out.c_str());
	remove(err.c_str());
	Outcome outcome;
	outcome.status = RunProgram(arguments, out, err, changes);
	outcome.out = ReadFile(out);
	outcome.err = ReadFile(err);
	return outcome;
}


// The add-on paths --list prints, one per line.
std::vector<std::string>
ListedAddOns(const std::string& out)
{
	std::vector<std::string> paths;
	std::istringstream lines(out);
	std::string line;
	// The path is what follows the last tab, so "name\t/lib/A" gives "/lib/A". A line without a
	// tab is kept whole, as npos + 1 wraps round to 0.
	while (std::getline(lines, line))
		paths.push_back(line.substr(line.rfind('\t') + 1));
	return paths;
}


// The pixel as 0xAARRGGBB: the bytes lie as blue, green, red, alpha, which a little-endian machine
// reads in that order. An unreadable image or a point beyond its right or bottom edge gives 0,
// fully transparent black, which cannot equal an opaque colour.
uint32
PixelOf(const std::string& path, int32 x, int32 y)
{
	png_image image = {};
	// libpng wants the structure zeroed and the version set before reading begins. Width and
	// height are known only after the header is read, so the buffer is sized after that.
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return 0;
	image.format = PNG_FORMAT_BGRA;
	std::vector<uint32> pixels((size_t)image.width * image.height);
	// A row stride of 0 means rows packed without padding, which the index y * width + x below
	// relies on.
	if (!png_image_finish_read(&image, NULL, pixels.data(), 0, NULL)
		|| x >= (int32)image.width || y >= (int32)image.height)
		return 0;
	return pixels[(size_t)y * image.width + x];
}

}	// namespace


TEST(Install, TheInstalledPlayerRunsWithItsAddOnsAndPalettes)
{
	HostFolder folder;
	const std::string prefix = folder.File("prefix");
	Outcome install = Spawn(folder,
		{CMAKE_PROGRAM, "--install", BUILD_DIR, "--prefix", prefix});
	ASSERT_EQ(install.status, 0) << install.err;

	const std::string lib = prefix + "/lib/orphix";
	// A missing file does not stop the loop, so one run reports all that are missing.
	for (const std::string& file :
		{prefix + "/bin/orphix", lib + "/kits/libkits.so",
			lib + "/add-ons/Flitscope", lib + "/add-ons/Traywave",
			lib + "/add-ons/(GlintPalettes)/Fire.txt",
			prefix + "/share/orphix/demo.script",
			prefix + "/share/applications/orphix.desktop",
			prefix + "/share/icons/hicolor/scalable/apps/orphix.svg",
			prefix + "/share/man/man1/orphix.1.gz",
			prefix + "/share/doc/orphix/README.md",
			prefix + "/share/doc/orphix/copyright",
			prefix + "/share/doc/orphix/changelog.gz",
			prefix
				+ "/share/gnome-shell/extensions/pointer-gnome43@orphix/"
				  "metadata.json",
			prefix
				+ "/share/gnome-shell/extensions/pointer-gnome43@orphix/"
				  "extension.js",
			prefix
				+ "/share/gnome-shell/extensions/pointer@orphix/metadata.json",
			prefix
				+ "/share/gnome-shell/extensions/pointer@orphix/extension.js"})
		EXPECT_TRUE(fs::is_regular_file(file)) << file;
	std::string entry = ReadFile(prefix + "/share/applications/orphix.desktop");
	// The newlines on both sides make this match a whole line, so an Exec with further arguments
	// would fail.
	EXPECT_NE(entry.find("\nExec=orphix %F\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("\nIcon=orphix\n"), std::string::npos) << entry;
	// What the player opens besides songs: both playlist kinds and folders.
	for (const char* type : {"audio/x-mpegurl;", "audio/x-scpls;",
			 "inode/directory;", "audio/flac;", "audio/x-wavpack;"})
		EXPECT_NE(entry.find(type), std::string::npos) << type;

	const std::string program = prefix + "/bin/orphix";
	Outcome version = Spawn(folder, {program, "--version"});
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out, "orphix " ORPHIX_VERSION "\n");

	// Its own add-ons, found from where it lies.
	Outcome list = Spawn(folder, {program, "--list"});
	ASSERT_EQ(list.status, 0) << list.err;
	// The vectors are compared in order and in full: an additional add-on, or the same two the
	// other way round, fails as well.
	std::vector<std::string> expected = {lib + "/add-ons/Flitscope",
		lib + "/add-ons/Traywave"};
	EXPECT_EQ(ListedAddOns(list.out), expected);

	// A shipped palette drawn by the installed add-on: the box's frame is
	// the palette's first colour, #db3f00.
	BMessage settings;
	// The palette must be stored before the player starts, in the same folder that --settings
	// names below.
	settings.AddString("FLS:Palette", "Fire");
	PreferenceStore store(folder.File("settings"));
	ASSERT_EQ(store.Store("Flitscope", &settings), B_OK);
	Outcome played = Spawn(folder,
		{program, "--headless", "--seconds", "0.5", "--settings",
			folder.File("settings"), "--pointer", "100,100", "--screenshot",
			folder.File("shot.png")});
	ASSERT_EQ(played.status, 0) << played.err;
	EXPECT_EQ(played.err, "");
	// Opaque alpha ff, then red db, green 3f and blue 00.
	EXPECT_EQ(PixelOf(folder.File("shot.png"), 114, 123), 0xffdb3f00u);

	// A user's add-on, with its own palettes, takes the place of the
	// installed one of the same name.
	const std::string data = folder.File("data");
	// This also makes the add-ons folder above it, which has to exist before the copy, as
	// copy_file creates no folders.
	fs::create_directories(data + "/orphix/add-ons/(GlintPalettes)");
	fs::copy_file(lib + "/add-ons/Flitscope",
		data + "/orphix/add-ons/Flitscope");
	Outcome mixed = Spawn(folder, {program, "--list"},
		{{"XDG_DATA_HOME", data}});
	ASSERT_EQ(mixed.status, 0) << mixed.err;
	// The installed Flitscope must be gone from the list, not merely joined by the copy, and the
	// user's folder comes after the installed one.
	expected = {lib + "/add-ons/Traywave", data + "/orphix/add-ons/Flitscope"};
	EXPECT_EQ(ListedAddOns(mixed.out), expected);
}


// Builds the package, then looks into it with dpkg-deb and unpacks it into a temporary folder. It
// is never installed, so the test needs no root rights and leaves the system's package database
// alone.
TEST(Install, ThePackageHoldsTheSameLayoutAndDeclaresItsLibraries)
{
	HostFolder folder;
	Outcome pack = Spawn(folder,
		{CPACK_PROGRAM, "-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake",
			"-B", folder.File("package")});
	ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
	std::string deb;
	// Whatever else lies in the output folder is passed over. Without a package the name stays
	// empty, and the assertion below ends the test before dpkg-deb is given an empty path.
	for (const fs::directory_entry& entry :
		fs::directory_iterator(folder.File("package"))) {
		if (entry.path().extension() == ".deb")
			deb = entry.path().string();
	}
	ASSERT_NE(deb, "");
	// Searching backwards from position 0 can match only at the start, so this tests the prefix
	// and leaves the rest of the name, such as the architecture, open.
	EXPECT_EQ(fs::path(deb).filename().string().rfind("orphix_" ORPHIX_VERSION
													  "_",
				  0),
		0u)
		<< deb;

	Outcome contents = Spawn(folder, {"/usr/bin/dpkg-deb", "-c", deb});
	ASSERT_EQ(contents.status, 0) << contents.err;
	for (const char* file :
		{"./usr/bin/orphix", "./usr/lib/orphix/kits/libkits.so",
			"./usr/lib/orphix/add-ons/Flitscope",
			"./usr/lib/orphix/add-ons/Traywave",
			"./usr/lib/orphix/add-ons/(GlintPalettes)/Fire.txt",
			"./usr/share/applications/orphix.desktop",
			"./usr/share/icons/hicolor/scalable/apps/orphix.svg",
			"./usr/share/man/man1/orphix.1.gz",
			"./usr/share/doc/orphix/copyright",
			"./usr/share/doc/orphix/changelog.gz",
			"./usr/share/orphix/demo.script",
			"./usr/share/gnome-shell/extensions/pointer@orphix/extension.js",
			"./usr/share/gnome-shell/extensions/pointer-gnome43@orphix/"
			"extension.js"}) {
		// In the listing the path ends its line after a space. Enclosing the name in both keeps a
		// longer path from passing for it, and a symbolic link too, since its line goes on with
		// the target.
		EXPECT_NE(contents.out.find(std::string(" ") + file + "\n"),
			std::string::npos)
			<< file;
	}

	Outcome control = Spawn(folder,
		{"/usr/bin/dpkg-deb", "-f", deb, "Depends"});
	ASSERT_EQ(control.status, 0) << control.err;
	// Only part of the field has to match, so a package name with a library version added to it,
	// or a version condition after it, still counts.
	for (const char* package : {"libavformat", "libavcodec", "libswresample",
			 "libsdl2", "libfreetype", "libfontconfig", "fonts-dejavu-core"})
		EXPECT_NE(control.out.find(package), std::string::npos) << control.out;

	// No maintainer scripts and no conffiles: removing or purging the package
	// leaves nothing behind and runs nothing, ldconfig included, as its
	// library is private to the player.
	const std::string members = folder.File("control");
	ASSERT_EQ(Spawn(folder, {"/usr/bin/dpkg-deb", "-e", deb, members}).status,
		0);
	// A set makes the comparison independent of the order in which the directory is read, while an
	// added name such as postinst still fails.
	std::set<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(members))
		names.insert(entry.path().filename().string());
	EXPECT_EQ(names, (std::set<std::string>{"control", "md5sums"}));

	// Unpacked, it runs from where it lies.
	const std::string root = folder.File("root");
	ASSERT_EQ(Spawn(folder, {"/usr/bin/dpkg-deb", "-x", deb, root}).status, 0);
	// The expected paths begin with the unpacked root, so add-ons looked up under a fixed /usr
	// would not pass.
	Outcome list = Spawn(folder, {root + "/usr/bin/orphix", "--list"});
	ASSERT_EQ(list.status, 0) << list.err;
	std::vector<std::string> expected = {root
			+ "/usr/lib/orphix/add-ons/Flitscope",
		root + "/usr/lib/orphix/add-ons/Traywave"};
	EXPECT_EQ(ListedAddOns(list.out), expected);
}
