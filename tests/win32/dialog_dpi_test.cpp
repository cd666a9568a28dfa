// The settings dialog at the DPI of the run (96, 144 or 192: the run sets the prefix's
// LogPixels) in the language of the run, read back from its pixels: bitmap 103 drawn at
// DPI/96 times its size (each pixel repeated at whole factors, filtered between them),
// the spin control as high as its field and as wide as the DPI makes the scroll arrows,
// every control inside the dialog and every label inside its control.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32/dialog_driver_win32.h"
#include "win32/dialog_layout_win32.h"

using namespace dialog_driver;

namespace {

UINT runDpi()
{
    const char* set = std::getenv("ZINTRA_LOG_PIXELS");
    return set ? UINT(std::atoi(set)) : 96;
}

RECT rectInDialog(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HWND pictureOf(HWND dialog) { return GetWindow(item(dialog, IDOK), GW_HWNDLAST); }

// Bitmap 103 as 0xRRGGBB words, top row first.
std::vector<uint32_t> sourcePicture(int& width, int& height)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_LOGO_SMALL), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    std::vector<uint32_t> pixels = bitmapPixels(bitmap, width, height);
    DeleteObject(bitmap);
    return pixels;
}

int channel(uint32_t pixel, int shift) { return int(pixel >> shift) & 0xFF; }

struct ConfigDialogDpi : ::testing::Test {
    void SetUp() override { deleteSettingsKey(); }
    void TearDown() override { deleteSettingsKey(); }
};

}  // namespace

TEST_F(ConfigDialogDpi, RunsAtTheDpiOfTheRun)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(UINT(GetDeviceCaps(screen, LOGPIXELSY)), runDpi()) << "the run's LogPixels did not reach Wine";
    ReleaseDC(nullptr, screen);
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    EXPECT_EQ(dialogDpi(dialog.window), runDpi());
}

// The picture fills a control DPI/96 times the bitmap's size, wholly inside the dialog.
// At a whole factor every bitmap pixel shows as a square of that many pixels of its
// own colour; between whole factors each pixel lies within the colours of the bitmap
// pixels it covers, some are blends of them, and the picture keeps its mean colour.
TEST_F(ConfigDialogDpi, PictureIsDrawnAtTheDpisScale)
{
    const UINT dpi = runDpi();
    int sourceWidth = 0, sourceHeight = 0;
    const std::vector<uint32_t> source = sourcePicture(sourceWidth, sourceHeight);
    ASSERT_EQ(sourceWidth, 96);
    ASSERT_EQ(sourceHeight, 43);
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    UpdateWindow(dialog.window);
    pumpMessages(100);
    HWND picture = pictureOf(dialog.window);
    RECT area, client;
    GetClientRect(picture, &area);
    const int width = MulDiv(sourceWidth, int(dpi), 96), height = MulDiv(sourceHeight, int(dpi), 96);
    ASSERT_EQ(area.right, width);
    ASSERT_EQ(area.bottom, height);
    const RECT placed = rectInDialog(picture);
    GetClientRect(dialog.window, &client);
    EXPECT_LE(placed.right, client.right) << "the picture runs past the dialog's edge";
    EXPECT_LE(placed.bottom, client.bottom);

    const std::vector<uint32_t> shown = grabPixels(picture, width, height);
    int outOfRange = 0, blends = 0;
    double shownSum[3] = {}, sourceSum[3] = {};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = shown[size_t(y) * width + x];
            if (dpi % 96 == 0) {
                const int factor = int(dpi / 96);
                ASSERT_EQ(pixel, source[size_t(y / factor) * sourceWidth + x / factor]) << "at " << x << "," << y;
                continue;
            }
            // The bitmap pixels this one covers, and one more around them for the filter.
            const int left = std::max(0, x * 96 / int(dpi) - 1), right = std::min(sourceWidth - 1, (x + 1) * 96 / int(dpi) + 1);
            const int top = std::max(0, y * 96 / int(dpi) - 1), bottom = std::min(sourceHeight - 1, (y + 1) * 96 / int(dpi) + 1);
            bool inRange = true, equalsOne = false;
            for (int shift = 0; shift < 24; shift += 8) {
                int lowest = 255, highest = 0;
                for (int sy = top; sy <= bottom; ++sy)
                    for (int sx = left; sx <= right; ++sx) {
                        lowest = std::min(lowest, channel(source[size_t(sy) * sourceWidth + sx], shift));
                        highest = std::max(highest, channel(source[size_t(sy) * sourceWidth + sx], shift));
                    }
                inRange = inRange && channel(pixel, shift) >= lowest - 1 && channel(pixel, shift) <= highest + 1;
                shownSum[shift / 8] += channel(pixel, shift);
            }
            for (int sy = top; sy <= bottom && !equalsOne; ++sy)
                for (int sx = left; sx <= right && !equalsOne; ++sx)
                    equalsOne = pixel == source[size_t(sy) * sourceWidth + sx];
            outOfRange += !inRange;
            blends += !equalsOne;
        }
    }
    if (dpi % 96 == 0)
        return;
    for (const uint32_t pixel : source)
        for (int shift = 0; shift < 24; shift += 8)
            sourceSum[shift / 8] += channel(pixel, shift);
    std::printf("%d of %d pixels are blends\n", blends, width * height);
    EXPECT_EQ(outOfRange, 0) << "pixels in colours the bitmap does not have there";
    EXPECT_GT(blends, width * height / 20) << "no filter: the pixels are only repeated";
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shownSum[c] / (width * height), sourceSum[c] / source.size(), 3.0) << "channel " << c;
}

// The spin control takes its field's full height and, beside it, a width that grows
// with the DPI as the field's height does.
TEST_F(ConfigDialogDpi, SpinIsAsHighAsItsFieldAndGrowsWithIt)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    UpdateWindow(dialog.window);
    pumpMessages(100);
    HWND spinWindow = item(dialog.window, IDC_COUNT_SPIN);
    const RECT field = rectInDialog(item(dialog.window, IDC_COUNT));
    const RECT spin = rectInDialog(spinWindow);
    const LONG fieldHeight = field.bottom - field.top, spinWidth = spin.right - spin.left;
    std::printf("field %ld high, spin %ld by %ld\n", fieldHeight, spinWidth, spin.bottom - spin.top);
    EXPECT_EQ(spin.top, field.top);
    EXPECT_EQ(spin.bottom, field.bottom);
    EXPECT_GE(spinWidth * 10, fieldHeight * 7) << "the spin is narrower than 0.7 of its field's height";
    EXPECT_LE(spinWidth, fieldHeight);
    EXPECT_LE(spin.left, field.right);
    EXPECT_GE(spin.left, field.right - 2);

    // Read back from its pixels: in each half a button drawn across the spin's width
    // (its frame within three pixels of each side), with its arrow in the middle.
    const LONG spinHeight = spin.bottom - spin.top;
    const std::vector<uint32_t> pixels = grabPixels(spinWindow, spinWidth, spinHeight);
    auto lightness = [&](LONG x, LONG y) {
        const uint32_t p = pixels[size_t(y) * spinWidth + x];
        return (channel(p, 0) + channel(p, 8) + channel(p, 16)) / 3;
    };
    const int face = lightness(spinWidth / 2, 3);  // inside the upper button, above its arrow
    const LONG halfHeight = spinHeight / 2;
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half ? "lower button" : "upper button");
        const LONG middleRow = half * halfHeight + halfHeight / 2;
        LONG frameLeft = spinWidth, frameRight = -1;
        for (LONG x = 0; x < spinWidth; ++x)
            if (std::abs(lightness(x, middleRow) - face) > 24) {
                frameLeft = std::min(frameLeft, x);
                frameRight = std::max(frameRight, x);
            }
        std::printf("button drawn %ld wide in a spin %ld wide\n", frameRight - frameLeft + 1, spinWidth);
        EXPECT_LE(frameLeft, 3);
        EXPECT_GE(frameRight, spinWidth - 4);
        // The arrow: what is darker than the frame, away from the edges.
        LONG left = spinWidth, right = -1;
        for (LONG y = half * halfHeight + 3; y < (half + 1) * halfHeight - 3; ++y)
            for (LONG x = 3; x < spinWidth - 3; ++x)
                if (lightness(x, y) < face / 2 + 32) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left) << "no arrow drawn";
        EXPECT_NEAR(double(left + right) / 2, double(spinWidth - 1) / 2, 2.0) << "the arrow is off the middle";
    }
}

// Nothing is cut off at this DPI: every control lies inside the dialog, and every
// label, in the control's own font, fits inside its control (a check box's label
// beside its box).
TEST_F(ConfigDialogDpi, EveryControlAndLabelFits)
{
    const UINT dpi = runDpi();
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    RECT client;
    GetClientRect(dialog.window, &client);
    for (HWND child = GetWindow(dialog.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {}, text[128] = {};
        GetClassNameW(child, className, 32);
        GetWindowTextW(child, text, 128);
        const RECT placed = rectInDialog(child);
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)) + " " + std::to_string(GetDlgCtrlID(child)));
        EXPECT_GE(placed.left, client.left);
        EXPECT_GE(placed.top, client.top);
        EXPECT_LE(placed.right, client.right);
        EXPECT_LE(placed.bottom, client.bottom);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        const bool button = _wcsicmp(className, L"Button") == 0;
        const bool label = _wcsicmp(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_LEFT;
        if ((!button && !label) || !text[0])
            continue;
        std::wstring shown;
        for (const wchar_t* c = text; *c; ++c)
            if (*c != L'&')
                shown += *c;
        HDC dc = GetDC(child);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        RECT area;
        GetClientRect(child, &area);
        LONG room = area.right;
        const LONG kind = style & BS_TYPEMASK;
        if (button && kind == BS_AUTOCHECKBOX)
            room -= MulDiv(16, int(dpi), 96);  // the box and the gap before the label
        else if (button && kind == BS_GROUPBOX)
            room -= MulDiv(16, int(dpi), 96);  // the frame's ends on either side of the title
        else if (button)
            room -= MulDiv(6, int(dpi), 96);   // a push button's edges
        EXPECT_LE(extent.cx, room) << "the label is cut off";
        EXPECT_LE(extent.cy, area.bottom);
    }
}

// The count field shows two digits whole once focused, with the caret after them: the
// first digit stays where the field's text starts, and both fit beside the spin.
TEST_F(ConfigDialogDpi, CountFieldShowsTwoDigitsWhole)
{
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    HWND field = item(dialog.window, IDC_COUNT);
    SetFocus(field);
    for (const wchar_t* count : {L"15", L"20", L"18"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(count)));
        setCount(dialog.window, count);
        SendMessageW(field, EM_SETSEL, 2, 2);  // the caret at the end, as after typing
        pumpMessages(20);
        RECT text = {};
        SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        HDC dc = GetDC(field);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        GetTextExtentPoint32W(dc, count, 2, &extent);
        SelectObject(dc, old);
        ReleaseDC(field, dc);
        const LRESULT first = SendMessageW(field, EM_POSFROMCHAR, 0, 0);
        const RECT spin = rectInDialog(item(dialog.window, IDC_COUNT_SPIN));
        const RECT placed = rectInDialog(field);
        std::printf("text room %ld, \"%ls\" %ld wide, first digit at %d\n", text.right - text.left, count, extent.cx,
                    int(short(LOWORD(first))));
        EXPECT_EQ(short(LOWORD(first)), short(text.left)) << "the field scrolled its first digit away";
        EXPECT_LE(extent.cx, text.right - text.left) << "two digits do not fit the field";
        EXPECT_LE(placed.left + text.right, spin.left + 2) << "the text runs under the spin";
    }
}

namespace {

// The bitmap a picture control shows, as 0xRRGGBB words, top row first.
std::vector<uint32_t> shownBitmap(HWND picture, int& width, int& height)
{
    return bitmapPixels(reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)), width, height);
}

int scrollArrowWidth(UINT dpi)
{
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    const auto metricsForDpi = reinterpret_cast<MetricsForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    return metricsForDpi ? metricsForDpi(SM_CXVSCROLL, dpi) : GetSystemMetrics(SM_CXVSCROLL);
}

}  // namespace

// Moved to a monitor of another DPI, the dialog makes its picture and spin again for
// the DPI the message names (the dialog manager lays out the rest; Wine's does not,
// so only what the dialog does itself is read here): at 192 DPI the picture is the
// bitmap with every pixel doubled, and the spin as wide as the scroll arrows there.
// Back at the run's DPI, every control is where it opened and the picture as it was.
TEST_F(ConfigDialogDpi, FollowsAMoveToAnotherDpi)
{
    const UINT dpi = runDpi();
    const UINT other = dpi == 192 ? 96 : 192;
    int sourceWidth = 0, sourceHeight = 0;
    const std::vector<uint32_t> source = sourcePicture(sourceWidth, sourceHeight);
    ModelessDialog dialog;
    ASSERT_NE(dialog.window, nullptr);
    UpdateWindow(dialog.window);
    pumpMessages(100);
    HWND picture = pictureOf(dialog.window);
    HWND spin = item(dialog.window, IDC_COUNT_SPIN), field = item(dialog.window, IDC_COUNT);
    RECT opened = {};
    GetClientRect(picture, &opened);
    const std::vector<uint32_t> openedPixels = grabPixels(picture, opened.right, opened.bottom);
    const RECT openedSpin = rectInDialog(spin), openedField = rectInDialog(field);
    std::vector<std::pair<HWND, RECT>> openedRects;
    for (HWND child = GetWindow(dialog.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        openedRects.push_back({child, rectInDialog(child)});
    RECT box = {};
    GetWindowRect(dialog.window, &box);
    auto moveTo = [&](UINT to) {
        RECT suggested = {box.left, box.top, box.left + MulDiv(box.right - box.left, int(to), int(dpi)),
                          box.top + MulDiv(box.bottom - box.top, int(to), int(dpi))};
        SendMessageW(dialog.window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        pumpMessages(50);
        UpdateWindow(dialog.window);
    };

    moveTo(other);
    int width = 0, height = 0;
    const std::vector<uint32_t> shown = shownBitmap(picture, width, height);
    const int factor = int(other / 96);
    ASSERT_EQ(width, sourceWidth * factor);
    ASSERT_EQ(height, sourceHeight * factor);
    RECT area = {};
    GetClientRect(picture, &area);
    EXPECT_EQ(area.right, width) << "the control did not take the new bitmap's size";
    int blurred = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blurred += shown[size_t(y) * width + x] != source[size_t(y / factor) * sourceWidth + x / factor];
    EXPECT_EQ(blurred, 0) << "the picture is not the bitmap's pixels repeated";
    const RECT movedSpin = rectInDialog(spin), movedField = rectInDialog(field);
    EXPECT_EQ(movedSpin.right - movedSpin.left, scrollArrowWidth(other));
    EXPECT_LE(movedSpin.left, movedField.right);
    EXPECT_GE(movedSpin.left, movedField.right - 2);

    moveTo(dpi);
    GetClientRect(picture, &area);
    ASSERT_EQ(area.right, opened.right);
    ASSERT_EQ(area.bottom, opened.bottom);
    EXPECT_TRUE(grabPixels(picture, area.right, area.bottom) == openedPixels) << "the picture is not as it opened";
    const RECT backSpin = rectInDialog(spin), backField = rectInDialog(field);
    EXPECT_TRUE(EqualRect(&backSpin, &openedSpin)) << backSpin.left << ".." << backSpin.right;
    EXPECT_TRUE(EqualRect(&backField, &openedField)) << backField.left << ".." << backField.right;
    // Every control where it opened, so nothing overlaps that did not then.
    for (size_t i = 0; i < openedRects.size(); ++i) {
        const RECT now = rectInDialog(openedRects[i].first);
        EXPECT_TRUE(EqualRect(&now, &openedRects[i].second)) << "control " << GetDlgCtrlID(openedRects[i].first);
    }
}
