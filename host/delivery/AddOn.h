#ifndef ADD_ON_H
#define ADD_ON_H

#include <Entry.h>

#include <pluginproto.h>

#include <string>
#include <vector>

// One loaded add-on file and the instance made from each visual descriptor
// it lists.
class AddOn {
public:
	struct Instance {
		plugin_descriptor*	descriptor;
		const filter_plugin_ops* ops;
		void*				data;
		bool				destroyed;	// Destroy_Plugin was called
	};

							AddOn(const std::string& path);
							~AddOn();

	// Opens the file and checks its descriptors; false with a one-line
	// reason naming the file.
			bool			Open(std::string* error);
	// One instance for each descriptor; a descriptor whose instance fails
	// the checks is reported in errors and skipped.
			void			Instantiate(OrphixController* controller,
								std::vector<std::string>* errors);
	// Destroy_Plugin for this instance now; it gets no call after.
			void			Destroy(Instance& instance);
	// Destroy_Plugin for every instance left, then the file is closed.
			void			Close();

	const	std::string&	Path() const { return fPath; }
	const	std::vector<plugin_descriptor*>& Descriptors() const
								{ return fDescriptors; }
			std::vector<Instance>& Instances() { return fInstances; }

	// The files of a folder to load, by name; folders and hidden files
	// are skipped.
	static	std::vector<std::string> FilesIn(const std::string& folder,
								std::string* error);

private:
							AddOn(const AddOn&) = delete;
			AddOn&			operator=(const AddOn&) = delete;

			std::string		fPath;
			void*			fHandle;
			entry_ref		fRef;
			plugin_info		fInfo;
			std::vector<plugin_descriptor*> fDescriptors;
			std::vector<Instance> fInstances;
};

#endif
