/*
 * Loads an add-on library, checks what it exports and tries to make one plug-in instance from each
 * descriptor it lists. Open has to succeed before Instantiate, which walks the descriptors Open
 * gathered and hands each one the shared fInfo. An instance ends through Destroy, either singly or
 * from Close, which the destructor also calls. A failure in Open after the library is loaded goes
 * through Close, so the object is left without descriptors.
 */
#include "delivery/AddOn.h"

#include "process/OutOfMemoryExit.h"
#include "shared/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>


// A descriptor list longer than this is not a list.
static const int32 kMaxDescriptors = 64;


static std::string
Hex(uint32 value)
{
	char text[16];
	snprintf(text, sizeof(text), "0x%08x", value);
	return text;
}


AddOn::AddOn(const std::string& path)
	:
	fPath(path),
	fHandle(NULL)
{
	fInfo.controller = NULL;
	// Add-ons are handed the address of fInfo, which itself points at fRef, so a copied object
	// would still refer to the fRef of the first one.
	fInfo.ref = &fRef;
}


AddOn::~AddOn()
{
	Close();
}


bool
AddOn::Open(std::string* error)
{
	std::string where = EscapedBytes(fPath) + ": ";
	struct stat st;
	if (stat(fPath.c_str(), &st) != 0) {
		*error = where + "cannot load add-on: " + strerror(errno);
		return false;
	}
	if (!S_ISREG(st.st_mode)) {
		*error = where + "cannot load add-on: not a file";
		return false;
	}

	// A name without a slash would be looked up on the library path.
	std::string file = fPath.find('/') == std::string::npos ? "./" + fPath
															: fPath;
	// Clears any older error, so that the text read after a failed dlopen belongs to this file.
	dlerror();
	// RTLD_NOW makes an unresolved function fail here instead of at its first call during
	// playback. RTLD_LOCAL keeps the exported names apart, as every add-on exports a
	// get_plugin_list.
	fHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (fHandle == NULL) {
		const char* reason = dlerror();
		*error = where + "not an add-on library: "
			+ (reason != NULL ? reason : "unknown error");
		return false;
	}

	op_get_plugin_list getList = (op_get_plugin_list)dlsym(fHandle,
		"get_plugin_list");
	if (getList == NULL) {
		*error = where + "not an add-on: no get_plugin_list";
		Close();
		return false;
	}
	plugin_descriptor** list = getList();
	if (list == NULL || list[0] == NULL) {
		*error = where + "get_plugin_list gave no plug-ins";
		Close();
		return false;
	}

	int32 count = 0;
	for (; list[count] != NULL; count++) {
		// Tested only for a non-NULL entry: 64 descriptors followed by NULL pass, a 65th is
		// refused before it is read.
		if (count == kMaxDescriptors) {
			*error = where + "plug-in list has no end";
			Close();
			return false;
		}
		plugin_descriptor* descriptor = list[count];
		std::string problem;
		// The magic comes first, since the other fields mean nothing until it matches. One bad
		// descriptor refuses the whole file, including those already accepted.
		if (descriptor->desc_magic != PLUGIN_DESCRIPTOR_MAGIC)
			problem = "bad descriptor magic " + Hex(descriptor->desc_magic);
		else if (descriptor->desc_version != PLUGIN_DESCRIPTOR_VERSION) {
			problem = "unsupported descriptor version "
				+ std::to_string(descriptor->desc_version) + " (expected "
				+ std::to_string(PLUGIN_DESCRIPTOR_VERSION) + ")";
		} else if ((descriptor->flags & PLUGIN_IS_VISUAL) == 0)
			problem = "not a visual plug-in (flags " + Hex(descriptor->flags)
				+ ")";
		else if (descriptor->Instantiate_Plugin == NULL
			|| descriptor->Destroy_Plugin == NULL) {
			problem = "descriptor lacks Instantiate_Plugin or Destroy_Plugin";
		} else if (descriptor->name == NULL || descriptor->name[0] == '\0')
			problem = "descriptor has no name";
		if (!problem.empty()) {
			*error = where + problem;
			Close();
			return false;
		}
		fDescriptors.push_back(descriptor);
	}

	if (get_ref_for_path(fPath.c_str(), &fRef) != B_OK) {
		*error = where + "cannot make a reference to the add-on file";
		Close();
		return false;
	}
	return true;
}


void
AddOn::Instantiate(OrphixController* controller,
	std::vector<std::string>* errors)
{
	fInfo.controller = controller;
	fInfo.ref = &fRef;
	for (plugin_descriptor* descriptor : fDescriptors) {
		// Room first: an instance made must never be lost to a failed
		// push_back, or it would never be destroyed.
		fInstances.reserve(fInstances.size() + 1);
		// Stays NULL if the add-on sets nothing, so Destroy_Plugin below never gets an undefined
		// pointer.
		void* data = NULL;
		const filter_plugin_ops* ops = (const filter_plugin_ops*)
										   descriptor->Instantiate_Plugin(&data,
											   fPath.c_str(), NULL, 0, &fInfo);
		std::string problem;
		// The table pointer is tested before its fields are read. Unlike in Open, a problem here
		// costs only this descriptor, and the loop goes on to the next.
		if (ops == NULL)
			problem = "Instantiate_Plugin gave no callback table";
		else if (ops->ops_magic != PLUGIN_VISUAL_MAGIC)
			problem = "bad callback table magic " + Hex(ops->ops_magic);
		else if (ops->ops_version != PLUGIN_VISUAL_VERSION) {
			problem = "unsupported callback table version "
				+ std::to_string(ops->ops_version) + " (expected "
				+ std::to_string(PLUGIN_VISUAL_VERSION) + ")";
		}
		if (!problem.empty()) {
			errors->push_back(EscapedBytes(fPath) + ": "
				+ EscapedBytes(descriptor->name) + ": " + problem);
			// It was made; it must be ended all the same.
			descriptor->Destroy_Plugin(descriptor, data);
			continue;
		}
		fInstances.push_back(Instance{descriptor, ops, data, false});
	}
}


void
AddOn::Destroy(Instance& instance)
{
	// A second call does nothing, so Close can run over instances that were already ended one by
	// one. The entry stays in fInstances with its flag set, which keeps the positions of the
	// others.
	if (instance.destroyed)
		return;
	instance.destroyed = true;
	instance.descriptor->Destroy_Plugin(instance.descriptor, instance.data);
	instance.data = NULL;
}


void
AddOn::Close()
{
	// Newest first, as they were stacked on the host.
	for (auto i = fInstances.rbegin(); i != fInstances.rend(); i++)
		Destroy(*i);
	// Both lists go before the library is unmapped, as their pointers may lead into it. With them
	// empty, closing again ends nothing twice.
	fInstances.clear();
	fDescriptors.clear();
	// After a failed allocation an instance may have been left half made,
	// its window still running the add-on's code: the code stays mapped.
	if (fHandle != NULL && !OutOfMemoryReported()) {
		dlclose(fHandle);
		fHandle = NULL;
	}
}


std::vector<std::string>
AddOn::FilesIn(const std::string& folder, std::string* error)
{
	std::vector<std::string> files;
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL) {
		*error = EscapedBytes(folder)
			+ ": cannot read add-on folder: " + strerror(errno);
		return files;
	}
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string path = folder + "/" + entry->d_name;
		struct stat st;
		// stat follows links, so a link to a folder is skipped too. A dangling link stays in the
		// list, and Open then reports why it cannot be loaded.
		if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			continue;
		files.push_back(path);
	}
	closedir(dir);
	// readdir gives no particular order; sorting makes the load order the same on each run.
	std::sort(files.begin(), files.end());
	return files;
}
