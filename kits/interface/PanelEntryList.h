#ifndef _PANEL_ENTRY_LIST_H
#define _PANEL_ENTRY_LIST_H

#include <View.h>

#include <string>
#include <vector>

namespace BPrivate {

// The rows of a file panel: one folder's entries, folders first. Clicks
// and the arrow keys select (Shift or Control adds to a selection that may
// hold several), Enter or a double-click opens, Backspace goes up, Escape
// cancels; each is posted to the window as the messages below.
class PanelEntryList : public BView {
public:
	enum {
		kMsgOpen = '_FPo',		// Enter or a double-click
		kMsgParent = '_FPp',	// Backspace
		kMsgCancel = '_FPc',	// Escape
		kMsgSelection = '_FPs'
	};

	struct Row {
		std::string		name;
		bool			folder;
	};

							PanelEntryList(BRect frame, bool multiple);

	// Rows in the order to show them; the selection is emptied.
			void			SetRows(std::vector<Row> rows);
			int32			CountRows() const { return (int32)fRows.size(); }
	const	Row&			RowAt(int32 index) const { return fRows[index]; }
			bool			IsSelected(int32 index) const;
			std::vector<int32> Selection() const;
			void			Select(int32 index, bool extend = false);
	// The row of this name selected, the only one, and shown.
			bool			SelectName(const std::string& name);
			float			RowHeight() const;

	virtual	void			AttachedToWindow();
	virtual	void			Draw(BRect updateRect);
	virtual	void			MouseDown(BPoint where);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);
	virtual	void			MessageReceived(BMessage* message);
	virtual	void			FrameResized(float newWidth, float newHeight);

private:
			int32			_RowAt(BPoint where) const;
			int32			_VisibleRows() const;
			void			_ScrollTo(int32 row);
			void			_MoveCursor(int32 row, bool extend);
			void			_Post(uint32 what);

			std::vector<Row> fRows;
			std::vector<bool> fSelected;
			bool			fMultiple;
			int32			fCursor;
			// Where a Shift selection is counted from.
			int32			fAnchor;
			int32			fTop;
			bigtime_t		fLastClick;
			int32			fLastClickRow;
};

}	// namespace BPrivate

#endif
