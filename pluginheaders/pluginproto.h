/*
 * Defines the binary interface between the host and its add-ons. An add-on exports
 * get_plugin_list(), whose descriptors carry the callbacks that create and destroy a plug-in;
 * creation receives a plugin_info with the controller through which the plug-in calls back. Magic
 * and version numbers lead each descriptor and filter table, so a reader can check what it has
 * before using the fields behind them.
 */
#ifndef _PLUGINPROTO_H
#define _PLUGINPROTO_H

// The host's plug-in contract. The host reads these records in place, so
// field order and widths must not change.

#include <SupportDefs.h>

class BMessage;
class BView;
struct entry_ref;

class OrphixController;
// Opaque to plug-ins: a handle to pass back to the controller, not to dereference.
typedef void* PlaylistPtr;

// Multi-character constants have compiler-defined values, so host and add-ons must be built by
// compilers that pack them alike.
enum plugin_magic {
	PLUGIN_DESCRIPTOR_MAGIC = 'desc',
	PLUGIN_DECODER_MAGIC = 'inpt',
	PLUGIN_FILTER_MAGIC = 'filt',
	PLUGIN_VISUAL_MAGIC = 'visu',
	PLUGIN_INTERFACE_MAGIC = 'face',
	PLUGIN_PLAYLIST_MAGIC = 'edit'
};

enum plugin_version {
	PLUGIN_DESCRIPTOR_VERSION = 3,
	PLUGIN_DECODER_VERSION = 3,
	PLUGIN_FILTER_VERSION = 4,
	PLUGIN_VISUAL_VERSION = 3,
	PLUGIN_INTERFACE_VERSION = 4,
	PLUGIN_PLAYLIST_VERSION = 4
};

// Separate bits, so one flags field can combine several of them.
enum plugin_type {
	PLUGIN_IS_DECODER = 0x1,
	PLUGIN_IS_FILTER = 0x2,
	PLUGIN_IS_VISUAL = 0x4,
	PLUGIN_IS_INTERFACE = 0x10,
	PLUGIN_IS_SINGLE_CONTEXT = 0x10000000
};

typedef struct plugin_info {
	OrphixController*	controller;
	// The add-on's own file; the palette folder is looked up beside it.
	entry_ref*			ref;
} plugin_info;

typedef struct filter_info {
	float				pitch;
	float				volume;
} filter_info;

typedef void		(*op_about)();
typedef BView*		(*op_configure)(BMessage* config);
// The probe add-on stores its view through data and deletes the data argument of op_destroy, so it
// relies on getting the same pointer back.
typedef void* (*op_instantiate)(void** data, const char* name,
	const char* header, uint32 size, plugin_info* info);
typedef void		(*op_destroy)(void* plugin, void* data);

typedef void (
	*op_filter_filechange)(void* data, const char* name, const char* path);
typedef status_t (*op_filter_filter)(void* data, short* buffer, int32 count,
	filter_info* info);
// Unlike the short form, which has a single buffer, this one has separate input and output.
typedef status_t (*op_filter_filter_float)(void* data, float** input,
	float** output, int32 count, filter_info* info);
typedef BView*		(*op_filter_configure)(void* data);
typedef void		(*op_filter_setconfig)(void* data, BMessage* config);
typedef void		(*op_filter_getconfig)(void* data, BMessage* config);

typedef struct plugin_descriptor {
	uint32				desc_magic;
	uint32				desc_version;
	const char*			id;
	uint32				version;
	uint32				flags;
	const char*			name;
	const char*			aboutstring;
	op_about			About;
	op_configure		Configure;
	op_instantiate		Instantiate_Plugin;
	op_destroy			Destroy_Plugin;
} plugin_descriptor;

// Both sides find a callback by its offset here, so inserting or reordering entries would make the
// host call the wrong function.
typedef struct filter_plugin_ops {
	uint32				ops_magic;
	uint32				ops_version;
	op_filter_filechange FileChange;
	op_filter_filter	Filter;
	op_filter_configure	Configure;
	op_filter_setconfig	SetConfig;
	op_filter_getconfig	GetConfig;
	op_filter_filter_float FilterFloat;
} filter_plugin_ops;

// The array ends with a NULL pointer, as no count is returned.
typedef plugin_descriptor** (*op_get_plugin_list)();

// The one symbol an add-on exports.
extern "C" plugin_descriptor** get_plugin_list();

// What the host offers its plug-ins; the slot order is part of the contract.
class OrphixController {
public:
	// Calls go through the vtable by position: a method inserted here would shift every later slot
	// for add-ons already built.
	virtual	int32			Version() = 0;
	virtual	const char*		VersionString() = 0;
	virtual	void			Quit() = 0;
	virtual	void			DisableInterface(const char* id) = 0;
	virtual	void			HideMainInterface() = 0;
	virtual	void			ShowMainInterface() = 0;
	virtual	bool			IsMainInterfaceHidden() = 0;
	// At least 256 magnitudes for the buffer being delivered.
	virtual	const uint16*	GetFFTForBuffer(const void* buffer, long mode) = 0;
	virtual	bool			Lock() = 0;
	virtual	void			Unlock() = 0;
	virtual	int32			CountPlaylists() = 0;
	virtual	PlaylistPtr		PlaylistAt(int32 index) = 0;
	virtual	PlaylistPtr		AddPlaylist() = 0;
	virtual	status_t		AddPlaylist(PlaylistPtr playlist) = 0;
	virtual	status_t		RemovePlaylist(PlaylistPtr playlist) = 0;
	virtual	status_t		OpenEditor() = 0;
	virtual	status_t		AddWindow(void* window, int32 flags) = 0;
	virtual	status_t		AddListener(void* listener) = 0;
	virtual	status_t		RemoveListener(void* listener) = 0;
	virtual	status_t		StorePreference(const char* name, const BMessage* message) = 0;
	virtual	status_t		RetrievePreference(const char* name, BMessage* message) = 0;
	virtual	void*			GetReader(const char* url, int32 flags) = 0;
	virtual	float			FillPercentageFor(void* reader) = 0;
	virtual	status_t		SetMetaDataForTrack(void* track, const BMessage* meta) = 0;

protected:
	// Protected, so a plug-in cannot delete the controller it was lent. Declared last, it leaves
	// the slots of the methods above where they are.
	virtual					~OrphixController() {}
};

#endif
