#ifndef _PANEL_ENTRY_LIST_H
#define _PANEL_ENTRY_LIST_H

#include <ListView.h>

#include <string>
#include <vector>

namespace BPrivate {

// The rows of a file panel: one folder's entries, folders first. The list
// selects and opens as lists do (Enter or a double-click opens); Backspace
// goes up, Escape cancels and a letter finds the next row it starts. Each
// is posted to the window as the messages below.
class PanelEntryList : public BListView {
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
	virtual					~PanelEntryList();

	// Rows in the order to show them; the selection is emptied.
			void			SetRows(std::vector<Row> rows);
			int32			CountRows() const { return (int32)fRows.size(); }
	const	Row&			RowAt(int32 index) const { return fRows[index]; }
			std::vector<int32> Selection() const;
	// The row of this name selected, the only one, and shown.
			bool			SelectName(const std::string& name);

	virtual	void			KeyDown(const char* bytes, int32 numBytes);

private:
			void			_Post(uint32 what);

			std::vector<Row> fRows;
};

}	// namespace BPrivate

#endif
