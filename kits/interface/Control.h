/*
 * Joins a view with an invoker, so that what is drawn and clicked can also send a message;
 * subclasses add the drawing and input.
 */
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};


class BControl : public BView, public BInvoker {
public:
							BControl(BRect frame, const char* name,
								const char* label, BMessage* message,
								uint32 resizingMode, uint32 flags);
	virtual					~BControl();

	virtual	void			AttachedToWindow();
	virtual	void			MessageReceived(BMessage* message);

	virtual	void			SetLabel(const char* string);
			// Points at the control's own copy, good until the label changes or the control goes.
			const char*		Label() const;
	virtual	void			SetValue(int32 value);
			int32			Value() const;
	virtual	void			SetEnabled(bool enabled);
			bool			IsEnabled() const;

	// Sends a copy of the message with "when", "source" and "be:value".
	virtual	status_t		Invoke(BMessage* message = NULL);

private:
			// Owned, allocated with strdup; NULL when there is no label.
			char*			fLabel;
			int32			fValue;
			bool			fEnabled;
};

#endif
