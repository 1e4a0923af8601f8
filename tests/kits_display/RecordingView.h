#ifndef RECORDING_VIEW_H
#define RECORDING_VIEW_H

#include <View.h>
#include <Window.h>

#include <atomic>
#include <vector>

// Records what the window asks of it; read the records under the window's
// lock.
class RecordingView : public BView {
public:
	RecordingView(BRect frame, uint32 flags, std::atomic<bool>* deleted = NULL)
		:
		BView(frame, "recorder", B_FOLLOW_NONE, flags),
		fDeleted(deleted),
		fPulses(0),
		fPaint(false),
		fPaintOnPulse(false)
	{
	}

	~RecordingView() override
	{
		if (fDeleted != NULL)
			fDeleted->store(true);
	}

	void Draw(BRect updateRect) override
	{
		fDrawRects.push_back(updateRect);
		if (fPaint)
			FillRect(Bounds());
		// What the layer filled the area with before calling us.
		BPoint corner = updateRect.LeftTop() + Frame().LeftTop();
		fBackgrounds.push_back(Window()->_Bits()[(int32)corner.y
			* Window()->_BitsWidth() + (int32)corner.x]);
	}

	void Pulse() override
	{
		fPulses++;
		if (fPaintOnPulse)
			FillRect(Bounds());
	}

	void MouseDown(BPoint where) override { fDowns.push_back(where); }
	void MouseUp(BPoint where) override { fUps.push_back(where); }

	std::atomic<bool>* fDeleted;
	std::atomic<int32> fPulses;
	// Fill the whole bounds in the high colour from Draw or Pulse.
	bool fPaint;
	bool fPaintOnPulse;
	std::vector<BRect> fDrawRects;
	std::vector<uint32> fBackgrounds;
	std::vector<BPoint> fDowns;
	std::vector<BPoint> fUps;
};

#endif
