/*
 * Changes the host's menu bar from add-on code, holding the window's lock around each change
 * because the bar belongs to that window's thread. Callers get no result; a refused add or remove
 * is only reported on stderr.
 */
#include "MenuBarInstall.h"

#include <Application.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Window.h>

#include <stdio.h>


static BWindow*
MainWindow()
{
	if (be_app == NULL)
		return NULL;
	return be_app->WindowAt(0);
}


void
InstallInMenuBar(BMenuItem* item)
{
	BWindow* window = MainWindow();
	if (window == NULL || !window->Lock())
		return;

	BMenuBar* bar = window->KeyMenuBar();
	if (bar != NULL && !bar->AddItem(item))
		fprintf(stderr, "Traywave: cannot add plugin to the menubar !!!\n");

	window->Unlock();
}


void
RemoveFromMenuBar(BMenuItem* item)
{
	BWindow* window = MainWindow();
	if (window == NULL)
		return;
	if (!window->Lock()) {
		fprintf(stderr,
			"Traywave: cannot remove plugin from the menubar !!!\n");
		return;
	}

	BMenuBar* bar = window->KeyMenuBar();
	// RemoveItem() only detaches the item; deleting it is left to the caller.
	if (bar != NULL && !bar->RemoveItem(item))
		fprintf(stderr,
			"Traywave: cannot remove plugin from the menubar !!!\n");

	window->Unlock();
}
