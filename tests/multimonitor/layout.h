// Monitor layouts in Windows' coordinates as the harness writes them,
// "WxH+X+Y[,WxH+X+Y...]": the first monitor is the primary, at +0+0; the others lie
// anywhere around it (negative positions too) and never overlap.
#pragma once

#include <string>
#include <vector>

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool operator==(const ScreenRect& a, const ScreenRect& b);
bool operator<(const ScreenRect& a, const ScreenRect& b);

// One "WxH+X+Y" (signs mandatory, as X geometries write them).
bool parseGeometry(const std::string& text, ScreenRect& rect);
std::string formatGeometry(const ScreenRect& rect);

// A whole layout; on failure `error` says why.
bool parseLayout(const std::string& text, std::vector<ScreenRect>& monitors, std::string& error);

// The Windows virtual screen: the smallest rectangle holding every monitor.
ScreenRect boundingBox(const std::vector<ScreenRect>& monitors);

bool containsPoint(const ScreenRect& rect, int x, int y);
