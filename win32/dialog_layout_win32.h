// What the dialog template cannot say for itself: where the dialog opens, and the
// sizes of its bitmap and spin control at the dialog's DPI.
#pragma once
#include <windows.h>

// Over the middle of the dialog's owner, or of the work area of the monitor under the
// pointer when it has none (or the owner is hidden or minimised); always inside that
// monitor's work area.
void centreDialog(HWND dialog);
// The dialog's DPI: its window's own, or the screen's where the system cannot say.
UINT dialogDpi(HWND dialog);
// Shows bitmap resource bitmapId in the picture control at the DPI: whole factors
// (96 DPI too) repeat each pixel, others are filtered. The bitmap the control showed
// before is deleted. Answers the bitmap it made (the caller deletes it once the
// control is gone), or null when the control was left as it was (on a failure).
HBITMAP scalePictureToDpi(HWND picture, HINSTANCE instance, int bitmapId, UINT dpi);
// The spin control as high as its buddy field and as wide as the system's scroll
// arrows at that DPI, against the field's right edge where the template puts it; the
// field gives up the width the spin takes.
void fitSpinToField(HWND spin, HWND field, UINT dpi);
