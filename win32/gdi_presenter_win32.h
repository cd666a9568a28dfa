// Where a saver's frame meets GDI: the palette object, the bitmap description, and the
// presentation of each tick and of each paint.
#pragma once
#include <windows.h>

#include "engine/saver.h"

// The frame as GDI reads it: a top-down 8-bit bitmap with the saver's colours.
struct FrameBitmap {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// The platform's half of one saver instance.
struct GdiPresenter {
    HPALETTE palette;    // made from the saver's colours, for 256-colour displays
    FrameBitmap bitmap;  // describes the whole frame
    bool frameComposed;  // a tick has put a frame into the saver since this was made
    POINT origin;        // where the instance's area starts in the window's client area
    int32_t scale;       // each frame pixel shows as a scale by scale block
    RECT area;           // the instance's area in the window: nothing of it is drawn outside
};

// Makes the logical palette and the bitmap description, completed by the device, for
// an instance shown in area of the window, enlarged scale times.
void createPresenter(GdiPresenter& gdi, const Saver& saver, HWND window, RECT area, int32_t scale);
// Deletes the logical palette, first taking it out of the window's device context.
void releasePresenter(GdiPresenter& gdi, HWND window);
// One tick: presents the frame the session has just composed.
void showTick(GdiPresenter& gdi, Saver& saver, HWND window);
// The tick's presentation: one to one, the rectangles that changed since the last
// tick; stretched, the whole canvas. Returns false when a blit failed.
bool presentFrame(GdiPresenter& gdi, Saver& saver, HDC deviceContext);
// The whole frame, for a window that has lost what it showed.
void presentWholeFrame(GdiPresenter& gdi, const Saver& saver, HDC deviceContext);
// A paint: the whole frame once a tick has made one; before that the frame holds
// nothing to show and the window's own background stands.
void paintFrame(GdiPresenter& gdi, const Saver& saver, HDC deviceContext);
