/*
 * Shows a menu to the desktop panel over D-Bus, made from the window's live menus and a few items
 * of the tray's own. _Build copies them into a tree of nodes; _Update puts it into fLayout and,
 * when its printed form has changed, raises the revision and emits a signal. The panel reads the
 * tree by id, and a click comes back as an event that _Choose passes to the menu bar or to an own
 * item's callback, with an update shortly after. The layout and the timer belong to the bus thread
 * and so have no lock.
 */
#include "session/TrayMenu.h"

#include "session/BarBoxWatcher.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <SeparatorItem.h>
#include <Window.h>

#include "MenuPrivate.h"

#include <set>

const char* const TrayMenu::kPath = "/MenuBar";

namespace {

const char* const kInterface = "com.canonical.dbusmenu";

const char* const kIntrospection =
	"<node>"
	"<interface name='com.canonical.dbusmenu'>"
	"<property name='Version' type='u' access='read'/>"
	"<property name='TextDirection' type='s' access='read'/>"
	"<property name='Status' type='s' access='read'/>"
	"<property name='IconThemePath' type='as' access='read'/>"
	"<method name='GetLayout'>"
	"<arg type='i' name='parentId' direction='in'/>"
	"<arg type='i' name='recursionDepth' direction='in'/>"
	"<arg type='as' name='propertyNames' direction='in'/>"
	"<arg type='u' name='revision' direction='out'/>"
	"<arg type='(ia{sv}av)' name='layout' direction='out'/></method>"
	"<method name='GetGroupProperties'>"
	"<arg type='ai' name='ids' direction='in'/>"
	"<arg type='as' name='propertyNames' direction='in'/>"
	"<arg type='a(ia{sv})' name='properties' direction='out'/></method>"
	"<method name='GetProperty'>"
	"<arg type='i' name='id' direction='in'/>"
	"<arg type='s' name='name' direction='in'/>"
	"<arg type='v' name='value' direction='out'/></method>"
	"<method name='Event'>"
	"<arg type='i' name='id' direction='in'/>"
	"<arg type='s' name='eventId' direction='in'/>"
	"<arg type='v' name='data' direction='in'/>"
	"<arg type='u' name='timestamp' direction='in'/></method>"
	"<method name='EventGroup'>"
	"<arg type='a(isvu)' name='events' direction='in'/>"
	"<arg type='ai' name='idErrors' direction='out'/></method>"
	"<method name='AboutToShow'>"
	"<arg type='i' name='id' direction='in'/>"
	"<arg type='b' name='needUpdate' direction='out'/></method>"
	"<method name='AboutToShowGroup'>"
	"<arg type='ai' name='ids' direction='in'/>"
	"<arg type='ai' name='updatesNeeded' direction='out'/>"
	"<arg type='ai' name='idErrors' direction='out'/></method>"
	"<signal name='ItemsPropertiesUpdated'>"
	"<arg type='a(ia{sv})' name='updatedProps'/>"
	"<arg type='a(ias)' name='removedProps'/></signal>"
	"<signal name='LayoutUpdated'>"
	"<arg type='u' name='revision'/><arg type='i' name='parent'/></signal>"
	"<signal name='ItemActivationRequested'>"
	"<arg type='i' name='id'/><arg type='u' name='timestamp'/></signal>"
	"</interface>"
	"</node>";

// The separators and the tray's own items need ids that stay.
const char kFirstSeparator = 0;
// Only the address of each of these bytes is used, as a key for _IdFor, so they must stay separate
// objects and cannot become enumerators.
const char kSecondSeparator = 0;
// One key for each own item: _Build leaves out own items beyond the size of this array, here
// eight.
const char kOwnItems[8] = {};

// dbusmenu takes an underscore for the mnemonic that follows.
std::string
escaped_label(const char* label)
{
	std::string text;
	for (const char* c = label != NULL ? label : ""; *c != '\0'; c++) {
		// Doubled, so that the panel shows it: a_b goes out as a__b.
		if (*c == '_')
			text += '_';
		text += *c;
	}
	return text;
}


// The property names a panel asks for; none asked means all of them.
std::set<std::string>
names_in(GVariant* array)
{
	std::set<std::string> names;
	GVariantIter iter;
	g_variant_iter_init(&iter, array);
	const char* name;
	while (g_variant_iter_next(&iter, "&s", &name))
		names.insert(name);
	return names;
}

}	// namespace


// A snapshot of one menu entry and what lies below it. Each _Update throws the whole tree away, so
// a Node pointer is good only until the next one.
struct TrayMenu::Node {
	int32				id = 0;
	bool				separator = false;
	std::string			label;
	bool				enabled = true;
	std::string			toggleType;
	int32				toggleState = 0;
	std::vector<std::unique_ptr<Node>> children;
	// What choosing it does: a menu item of the bar's, or the own item.
	BMenuItem*			item = NULL;
	int32				own = -1;

	const Node*			Find(int32 wanted) const
						{
							if (id == wanted)
								return this;
							for (const auto& child : children) {
								if (const Node* found = child->Find(wanted))
									return found;
							}
							return NULL;
						}

	// Returns a floating dictionary. A property that does not apply is absent, not empty: a plain
	// item has no toggle-state, and a separator has nothing but its type.
	GVariant*			Properties(const std::set<std::string>& names) const
						{
							auto wanted = [&](const char* name) {
								return names.empty() || names.count(name) > 0;
							};
							GVariantBuilder builder;
							g_variant_builder_init(&builder,
								G_VARIANT_TYPE("a{sv}"));
							if (separator) {
								if (wanted("type")) {
									g_variant_builder_add(&builder, "{sv}",
										"type",
										g_variant_new_string("separator"));
								}
								return g_variant_builder_end(&builder);
							}
							if (wanted("label")) {
								g_variant_builder_add(&builder, "{sv}", "label",
									g_variant_new_string(label.c_str()));
							}
							if (wanted("enabled")) {
								g_variant_builder_add(&builder, "{sv}",
									"enabled", g_variant_new_boolean(enabled));
							}
							if (!toggleType.empty() && wanted("toggle-type")) {
								g_variant_builder_add(&builder, "{sv}",
									"toggle-type",
									g_variant_new_string(toggleType.c_str()));
							}
							if (!toggleType.empty() && wanted("toggle-state")) {
								g_variant_builder_add(&builder, "{sv}",
									"toggle-state",
									g_variant_new_int32(toggleState));
							}
							if (!children.empty() && wanted("children-display")) {
								g_variant_builder_add(&builder, "{sv}",
									"children-display",
									g_variant_new_string("submenu"));
							}
							return g_variant_builder_end(&builder);
						}

	// Depth counts the levels below this node: 0 gives it alone, 1 its children with empty lists
	// of their own. -1 goes on to -2 and further, missing 0, and so gives the whole tree.
	GVariant*			Layout(int32 depth,
							const std::set<std::string>& names) const
						{
							GVariantBuilder kids;
							g_variant_builder_init(&kids, G_VARIANT_TYPE("av"));
							if (depth != 0) {
								for (const auto& child : children) {
									g_variant_builder_add(&kids, "v",
										child->Layout(depth - 1, names));
								}
							}
							return g_variant_new("(i@a{sv}@av)", id,
								Properties(names), g_variant_builder_end(&kids));
						}
};


// Ids start at 1, as 0 is the root's.
TrayMenu::TrayMenu(SessionBus& bus, BarBoxWatcher& box,
	std::vector<uint32> before, std::vector<OwnItem> own,
	std::vector<uint32> after)
	:
	fBus(bus),
	fBox(box),
	fBefore(std::move(before)),
	fOwn(std::move(own)),
	fAfter(std::move(after)),
	fObjectId(0),
	fNextId(1),
	fRevision(1),
	fRefresh(NULL)
{
}


TrayMenu::~TrayMenu()
{
	// Comes first, so that no call from the panel arms the timer or builds a layout after both are
	// dropped below.
	if (fObjectId != 0)
		fBus.Unexport(fObjectId);
	fBus.Run([this] {
		if (fRefresh != NULL) {
			g_source_destroy(fRefresh);
			g_source_unref(fRefresh);
			fRefresh = NULL;
		}
		fLayout.reset();
	});
}


bool
TrayMenu::Start(std::string* error)
{
	SessionBus::Interface handlers;
	handlers.method = [this](const std::string& method, GVariant* parameters) {
		return _Method(method, parameters);
	};
	handlers.getProperty = [this](const std::string& name) {
		return _Property(name);
	};
	fObjectId = fBus.Export(kPath, kIntrospection, kInterface, handlers,
		*error);
	return fObjectId != 0;
}


void
TrayMenu::Refresh()
{
	fBus.Post([this] { _Update(); });
}


// Gives the same pointer the same id at each rebuild, so a click on a menu the panel read earlier
// still finds its item. A new key takes the next number: the first gets 1, the second 2.
int32
TrayMenu::_IdFor(const void* key)
{
	auto found = fIds.find(key);
	if (found != fIds.end())
		return found->second;
	int32 id = fNextId++;
	fIds[key] = id;
	return id;
}


void
TrayMenu::_AddSeparator(Node& parent, int32 id)
{
	// None first, last or twice in a row.
	if (parent.children.empty() || parent.children.back()->separator)
		return;
	// The callers draw the id before the check above, so a separator that is dropped now has the
	// same number when a later build shows it.
	std::unique_ptr<Node> node(new Node);
	node->id = id;
	node->separator = true;
	parent.children.push_back(std::move(node));
}


void
TrayMenu::_AddItem(Node& parent, BMenuItem* item, bool inRadioMenu)
{
	if (dynamic_cast<BSeparatorItem*>(item) != NULL) {
		_AddSeparator(parent, _IdFor(item));
		return;
	}
	std::unique_ptr<Node> node(new Node);
	node->id = _IdFor(item);
	node->label = escaped_label(item->Label());
	bool enabled = item->IsEnabled();
	// One disabled menu anywhere above disables the item, even if its own flag is on, and _Choose
	// then refuses it.
	for (BMenu* menu = item->Menu(); menu != NULL; menu = menu->Supermenu())
		enabled = enabled && menu->IsEnabled();
	node->enabled = enabled;
	// In a radio menu every item that can be chosen is one of the group,
	// as choosing it moves the mark.
	if (inRadioMenu && (item->IsEnabled() || item->IsMarked())) {
		// With three enabled items and the second marked, the states are 0, 1, 0. An unmarked item
		// outside a radio menu gets no toggle at all.
		node->toggleType = "radio";
		node->toggleState = item->IsMarked() ? 1 : 0;
	} else if (item->IsMarked()) {
		node->toggleType = "checkmark";
		node->toggleState = 1;
	}
	node->item = item;
	if (BMenu* submenu = item->Submenu())
		_AddItems(*node, submenu);
	parent.children.push_back(std::move(node));
}


void
TrayMenu::_AddItems(Node& parent, BMenu* menu)
{
	// An open menu changes on its own window's thread.
	bool locked = menu->LockLooper();
	for (int32 i = 0; i < menu->CountItems(); i++)
		_AddItem(parent, menu->ItemAt(i), menu->IsRadioMode());
	// LockLooper fails for a menu that is in no window, as a closed one is; it is then read under
	// the window lock _Build holds, and there is nothing to unlock.
	if (locked)
		menu->UnlockLooper();
}


// The order is the box's menu, the items in fBefore, the own items, then those in fAfter, with
// separators between the first three groups. If the window cannot be locked, the own items alone
// remain.
std::unique_ptr<TrayMenu::Node>
TrayMenu::_Build()
{
	std::unique_ptr<Node> root(new Node);
	root->id = 0;
	BWindow* window = fBox.Window();
	if (fBox.LockWindow()) {
		BMenuBar* bar = fBox.Bar();
		// IndexOf compares pointers, so the box's item is not followed until the bar is known to
		// hold it; the order of these tests matters.
		if (bar != NULL && !fBox.IsGone() && window->KeyMenuBar() == bar
			&& bar->IndexOf(fBox.Item()) >= 0 && fBox.Item()->Submenu() != NULL)
			_AddItems(*root, fBox.Item()->Submenu());
		BMenuBar* keyBar = window->KeyMenuBar();
		_AddSeparator(*root, _IdFor(&kFirstSeparator));
		for (uint32 command : fBefore) {
			if (BMenuItem* item = keyBar != NULL ? keyBar->FindItem(command)
												 : NULL)
				_AddItem(*root, item, false);
		}
		window->Unlock();
	}
	_AddSeparator(*root, _IdFor(&kSecondSeparator));
	// The window lock from above is released by now, so the label and checked callbacks take their
	// own, as the tray's toggle label does.
	for (size_t i = 0; i < fOwn.size() && i < sizeof(kOwnItems); i++) {
		std::unique_ptr<Node> own(new Node);
		own->id = _IdFor(&kOwnItems[i]);
		own->label = escaped_label(
			fOwn[i].label ? fOwn[i].label().c_str() : "");
		if (fOwn[i].checked) {
			own->toggleType = "checkmark";
			own->toggleState = fOwn[i].checked() ? 1 : 0;
		}
		own->own = (int32)i;
		root->children.push_back(std::move(own));
	}
	if (fBox.LockWindow()) {
		BMenuBar* keyBar = window->KeyMenuBar();
		for (uint32 command : fAfter) {
			if (BMenuItem* item = keyBar != NULL ? keyBar->FindItem(command)
												 : NULL)
				_AddItem(*root, item, false);
		}
		window->Unlock();
	}
	return root;
}


// Returns whether the menu differs from the last build. The printed layout, with its ids, labels
// and states, is what gets compared. The first build sends no signal and leaves fRevision at 1;
// the next one that differs makes it 2.
bool
TrayMenu::_Update()
{
	std::unique_ptr<Node> layout = _Build();
	GVariant* printed = g_variant_ref_sink(layout->Layout(-1, {}));
	gchar* text = g_variant_print(printed, FALSE);
	std::string now(text);
	g_free(text);
	g_variant_unref(printed);
	fLayout = std::move(layout);
	if (now == fPrinted)
		return false;
	bool first = fPrinted.empty();
	fPrinted = now;
	if (!first) {
		fRevision++;
		fBus.EmitSignal(kPath, kInterface, "LayoutUpdated",
			g_variant_new("(ui)", fRevision, 0));
	}
	return true;
}


void
TrayMenu::_RefreshSoon()
{
	// The bar carries a choice out on its own thread, a moment later.
	if (fRefresh != NULL)
		return;
	fRefresh = g_timeout_source_new(150);
	g_source_set_callback(
		fRefresh,
		[](gpointer data) -> gboolean {
			TrayMenu* menu = static_cast<TrayMenu*>(data);
			g_source_unref(menu->fRefresh);
			// Cleared before the update, so that a later choice can arm a new timer; the context's
			// own reference keeps this one alive until it returns.
			menu->fRefresh = NULL;
			menu->_Update();
			return G_SOURCE_REMOVE;
		},
		this, NULL);
	g_source_attach(fRefresh, fBus.Context());
}


// Judges the id by the last build and does not make a new one. Separators, disabled items and
// unknown ids are passed over in silence.
void
TrayMenu::_Choose(int32 id)
{
	const Node* node = fLayout ? fLayout->Find(id) : NULL;
	if (node == NULL || node->separator || !node->enabled)
		return;
	if (node->own >= 0) {
		if (fOwn[node->own].chosen)
			fOwn[node->own].chosen();
	} else if (node->item != NULL) {
		// The bar follows the pointer only once it has found it among its
		// own items, so one gone meanwhile is refused there.
		BMessage choose(BPrivate::kMsgChooseItem);
		choose.AddPointer("item", node->item);
		BWindow* window = fBox.Window();
		// Stays empty if the window cannot be locked or has no key menu bar; sending through it
		// then fails and nothing is chosen.
		BMessenger bar;
		if (fBox.LockWindow()) {
			if (window->KeyMenuBar() != NULL)
				bar = BMessenger(window->KeyMenuBar(), window);
			window->Unlock();
		}
		bar.SendMessage(&choose);
	}
	_RefreshSoon();
}


SessionBus::Reply
TrayMenu::_Method(const std::string& method, GVariant* parameters)
{
	if (method == "GetLayout")
		return _GetLayout(parameters);
	if (method == "GetGroupProperties")
		return _GetGroupProperties(parameters);
	if (method == "GetProperty")
		return _GetProperty(parameters);
	if (method == "Event")
		return _Event(parameters);
	if (method == "EventGroup")
		return _EventGroup(parameters);
	if (method == "AboutToShow") {
		SessionBus::Reply reply;
		// The id is not read: whichever part is about to open, the whole menu is rebuilt, and the
		// answer says whether the panel must fetch it again.
		reply.value = g_variant_new("(b)", _Update());
		return reply;
	}
	if (method == "AboutToShowGroup")
		return _AboutToShowGroup();
	return SessionBus::Reply::Error("org.freedesktop.DBus.Error.UnknownMethod",
		method);
}


SessionBus::Reply
TrayMenu::_GetLayout(GVariant* parameters)
{
	gint32 parent, depth;
	GVariant* properties;
	g_variant_get(parameters, "(ii@as)", &parent, &depth, &properties);
	std::set<std::string> names = names_in(properties);
	g_variant_unref(properties);
	// A panel asks for the layout as it opens the menu: built afresh.
	_Update();
	// Looked up after _Update, which has replaced the tree. fRevision is read later too, so the
	// reply carries the number of this very layout. Parent 0 is the root.
	const Node* node = fLayout->Find(parent);
	if (node == NULL) {
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.InvalidArgs", "no such item");
	}
	SessionBus::Reply reply;
	reply.value = g_variant_new("(u@(ia{sv}av))", fRevision,
		node->Layout(depth, names));
	return reply;
}


SessionBus::Reply
TrayMenu::_GetGroupProperties(GVariant* parameters)
{
	GVariant* ids;
	GVariant* properties;
	g_variant_get(parameters, "(@ai@as)", &ids, &properties);
	std::set<std::string> names = names_in(properties);
	// The last layout is used if there is one, and a first build sends no signal, so reading
	// properties cannot set off LayoutUpdated.
	if (!fLayout)
		_Update();
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
	gsize count = 0;
	const gint32* wanted = static_cast<const gint32*>(
		g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
	// Ids no longer in the menu are left out, not an error.
	for (gsize i = 0; i < count; i++) {
		if (const Node* node = fLayout->Find(wanted[i])) {
			g_variant_builder_add(&builder, "(i@a{sv})", node->id,
				node->Properties(names));
		}
	}
	// The wanted pointer leads into ids, so the reference is held until the loop is over.
	g_variant_unref(ids);
	g_variant_unref(properties);
	SessionBus::Reply reply;
	reply.value = g_variant_new("(@a(ia{sv}))",
		g_variant_builder_end(&builder));
	return reply;
}


SessionBus::Reply
TrayMenu::_GetProperty(GVariant* parameters)
{
	gint32 id;
	const char* name;
	g_variant_get(parameters, "(i&s)", &id, &name);
	if (!fLayout)
		_Update();
	const Node* node = fLayout->Find(id);
	GVariant* value = NULL;
	if (node != NULL) {
		// Built with just the one name asked for. A property that does not apply, such as
		// toggle-state on a plain item, is missing from it and ends as the error below.
		GVariant* all = g_variant_ref_sink(node->Properties({name}));
		value = g_variant_lookup_value(all, name, NULL);
		g_variant_unref(all);
	}
	if (value == NULL) {
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.InvalidArgs", "no such property");
	}
	SessionBus::Reply reply;
	reply.value = g_variant_new("(v)", value);
	g_variant_unref(value);
	return reply;
}


SessionBus::Reply
TrayMenu::_Event(GVariant* parameters)
{
	gint32 id;
	const char* event;
	g_variant_get(parameters, "(i&svu)", &id, &event, NULL, NULL);
	if (!fLayout)
		_Update();
	if (fLayout->Find(id) == NULL) {
		return SessionBus::Reply::Error(
			"org.freedesktop.DBus.Error.InvalidArgs", "no such item");
	}
	if (std::string(event) == "clicked")
		_Choose(id);
	return SessionBus::Reply();
}


SessionBus::Reply
TrayMenu::_EventGroup(GVariant* parameters)
{
	if (!fLayout)
		_Update();
	GVariantBuilder errors;
	g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
	GVariantIter* events;
	g_variant_get(parameters, "(a(isvu))", &events);
	gint32 id;
	const char* event;
	GVariant* data;
	guint32 time;
	// The others are still carried out when one id is unknown.
	while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &time)) {
		g_variant_unref(data);
		// With clicks for a known 5 and an unknown 99, 5 is carried out and the reply lists 99.
		// _Choose leaves its update to the timer, so the tree holds for the whole loop.
		if (fLayout->Find(id) == NULL)
			g_variant_builder_add(&errors, "i", id);
		else if (std::string(event) == "clicked")
			_Choose(id);
	}
	g_variant_iter_free(events);
	SessionBus::Reply reply;
	reply.value = g_variant_new("(@ai)", g_variant_builder_end(&errors));
	return reply;
}


SessionBus::Reply
TrayMenu::_AboutToShowGroup()
{
	// The whole menu is one layout: when it changed, it is the root that
	// needs reading again.
	GVariantBuilder updates;
	g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
	// A changed menu answers with a list holding 0, an unchanged one with an empty list. The ids
	// the panel named are not looked at, so the error list stays empty.
	if (_Update())
		g_variant_builder_add(&updates, "i", 0);
	SessionBus::Reply reply;
	reply.value = g_variant_new("(@ai@ai)", g_variant_builder_end(&updates),
		g_variant_new_array(G_VARIANT_TYPE_INT32, NULL, 0));
	return reply;
}


// Constants of the types declared in kIntrospection; null stands for an unknown property.
GVariant*
TrayMenu::_Property(const std::string& name)
{
	if (name == "Version")
		return g_variant_new_uint32(3);
	if (name == "TextDirection")
		return g_variant_new_string("ltr");
	if (name == "Status")
		return g_variant_new_string("normal");
	if (name == "IconThemePath")
		return g_variant_new_strv(NULL, 0);
	return NULL;
}
