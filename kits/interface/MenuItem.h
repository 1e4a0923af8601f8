#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>
#include <Rect.h>
#include <String.h>

class BMenu;
class BMessage;

class BMenuItem : public BInvoker {
public:
							BMenuItem(const char* label, BMessage* message,
								char shortcut = 0, uint32 modifiers = 0);
							BMenuItem(BMenu* menu, BMessage* message = NULL);
	// Deletes the submenu it controls.
	virtual					~BMenuItem();

	virtual	void			SetLabel(const char* name);
	virtual	void			SetEnabled(bool enable);
	virtual	void			SetMarked(bool mark);
	virtual	void			SetTrigger(char trigger);
	virtual	void			SetShortcut(char shortcut, uint32 modifiers);

			const char*		Label() const;
			bool			IsEnabled() const;
			bool			IsMarked() const;
			char			Trigger() const;
			char			Shortcut(uint32* modifiers = NULL) const;

			BMenu*			Submenu() const;
			BMenu*			Menu() const;
	// In the holding menu's coordinates.
			BRect			Frame() const;

protected:
	// Marks the item first when its menu is in radio mode.
	virtual	status_t		Invoke(BMessage* message = NULL);
	virtual	void			GetContentSize(float* width, float* height);
	virtual	void			TruncateLabel(float maxWidth, char* newLabel);
	virtual	void			DrawContent();
	virtual	void			Draw();
	virtual	void			Highlight(bool enabled);
			bool			IsSelected() const;
	// Left-top corner of the content area in the holding menu's coordinates.
			BPoint			ContentLocation() const;

private:
	friend class BMenu;
	friend class BMenuBar;
	// Its shortcuts invoke items.
	friend class BWindow;

			void			_SetMenu(BMenu* menu);
			void			_SetFrame(BRect frame, BPoint contentLocation);
			void			_Invalidate();
			// "Ctrl+Q": how a menu shows the shortcut.
			BString			_ShortcutLabel() const;

			char*			fLabel;
			BMenu*			fSubmenu;
			BMenu*			fSuper;
			BRect			fBounds;
			BPoint			fContentLocation;
			uint32			fModifiers;
			char			fShortcutChar;
			char			fTrigger;
			bool			fMark;
			bool			fEnabled;
			bool			fSelected;
};

#endif
