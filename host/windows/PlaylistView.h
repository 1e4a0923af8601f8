#ifndef PLAYLIST_VIEW_H
#define PLAYLIST_VIEW_H

#include <ListView.h>

// The playlist's rows. A double click or Enter plays the row, Delete
// removes the selected one, a row dragged goes where it is let go; each
// is done here at once and asked of the player, whose next list then
// stands.
class PlaylistView : public BListView {
public:
							PlaylistView(BRect frame);
	// The rows are its own.
	virtual					~PlaylistView();

	virtual	void			Draw(BRect updateRect);
	virtual	void			KeyDown(const char* bytes, int32 numBytes);
	virtual	void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual	void			MouseUp(BPoint where);

	// Where a drop or a drag at this point goes: before the row there, or
	// after the last.
			int32			InsertionIndex(BPoint where) const;

protected:
	virtual	bool			InitiateDrag(BPoint point, int32 index,
								bool wasSelected);

private:
			void			_InvalidateInsertion();

			int32			fDragFrom;
			int32			fDropAt;
};

#endif
