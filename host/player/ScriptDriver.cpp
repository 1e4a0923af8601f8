/*
 * Replays a script's events on the display as the clock reaches them. RunDue hands each due event
 * to _Run, which acts on it and says whether the run goes on. Events run in list order and the
 * first one not yet due holds back those behind it. fNext is the only progress kept, and
 * WarnUnreached uses up whatever is left.
 */
#include "player/ScriptDriver.h"

#include "player/AddOnHost.h"
#include "player/Recorder.h"
#include "shared/InputFile.h"
#include "shared/PlayerRequests.h"
#include "windows/MainWindow.h"

#include <AppDefs.h>
#include <Display.h>
#include <KeyStroke.h>

#include <cmath>
#include <cstdio>


using BPrivate::Display;


ScriptDriver::ScriptDriver(const Script& script, const std::string& name,
	MainWindow* window, PlayerRequests* requests, AddOnHost* addOns,
	FailHandler fail)
	:
	fScript(script),
	fName(name),
	fWindow(window),
	fWindowMessenger(window),
	fRequests(requests),
	fAddOns(addOns),
	fFail(fail),
	fNext(0)
{
}


bool
ScriptDriver::RunDue(bigtime_t clock)
{
	const std::vector<ScriptEvent>& events = fScript.Events();
	while (fNext < events.size() && events[fNext].time <= clock) {
		// fNext moves on before the event runs, so an event that ends the run is not run again by
		// a later call.
		if (!_Run(events[fNext++]))
			return false;
	}
	return true;
}


void
ScriptDriver::WarnUnreached(double endedAt)
{
	// Moves fNext to the end, so IsDone is true afterwards and a second call warns of nothing.
	for (; fNext < fScript.Events().size(); fNext++) {
		const ScriptEvent& event = fScript.Events()[fNext];
		if (event.kind == ScriptEvent::kScreenshot) {
			fprintf(stderr,
				"orphix: warning: %s:%d: playback ended at "
				"%.2f s, before this screenshot\n",
				EscapedBytes(fName).c_str(), (int)event.line, endedAt);
		}
	}
}


bool
ScriptDriver::_Run(const ScriptEvent& event)
{
	Display& display = Display::Default();
	BPoint where(event.x, event.y);
	switch (event.kind) {
		case ScriptEvent::kPointer:
			display.MovePointer(where);
			break;
		case ScriptEvent::kClick:
			display.Click(where);
			break;
		case ScriptEvent::kPress:
			display.MovePointer(where);
			display.PressButtons(B_PRIMARY_MOUSE_BUTTON);
			break;
		case ScriptEvent::kRelease:
			display.MovePointer(where);
			display.ReleaseButtons(B_PRIMARY_MOUSE_BUTTON);
			break;
		case ScriptEvent::kScreenshot:
		{
			// Here the add-ons settle before the action, so that the picture is taken after they
			// have; the other actions settle at the end.
			fAddOns->Settle();
			std::string error;
			if (!Recorder::Screenshot(event.path, &error))
				fFail(error);
			return true;
		}
		case ScriptEvent::kQuit:
			return false;
		case ScriptEvent::kKey:
		{
			BPrivate::KeyStroke stroke;
			if (BPrivate::KeyStroke::Parse(event.path, &stroke))
				display.TypeKey(stroke);
			break;
		}
		case ScriptEvent::kDrop:
		{
			// On the middle of the main window, as a user would.
			BPoint middle(0, 0);
			// The window may have closed since the start, so the messenger, not fWindow, is asked
			// for the lock. Without it the drop goes to 0, 0.
			if (fWindow != NULL && fWindowMessenger.LockTarget()) {
				BRect frame = fWindow->Frame();
				// Edges at 0 and 639 give 319.5, floored to the whole pixel 319.
				middle = BPoint(floorf((frame.left + frame.right) / 2),
					floorf((frame.top + frame.bottom) / 2));
				fWindow->Unlock();
			}
			status_t status = display.DropFiles(middle, {event.path});
			if (status != B_OK) {
				fprintf(stderr, "orphix: warning: %s:%d: %s: %s\n",
					EscapedBytes(fName).c_str(), (int)event.line,
					EscapedBytes(event.path).c_str(),
					status == B_ENTRY_NOT_FOUND ? "no such file or folder"
												: "nowhere to drop it");
			}
			break;
		}
	}
	fAddOns->Settle();
	// Checked after the action, since a click or key may itself have asked for the stop.
	return !fRequests->StopRequested();
}
