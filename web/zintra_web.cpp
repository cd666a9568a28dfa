// The browser's module: one saver instance, its picture in canvas pixels, and the
// settings' rules, exported to the page as plain functions of numbers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "settings/numbers_from_text.h"
#include "settings/settings.h"

#define ZINTRA_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// The rectangles a tick hands the canvas: as many as the engine may answer.
constexpr int32_t maxShownRects = maxRegionRects;
constexpr int32_t textLimit = 256;

// Everything the page's saver changes.
struct WebSaver {
    PictureSheet sheet;          // unpacked once, kept across rebuilds
    Saver saver;                 // the running instance, released on rebuild
    int32_t made;                // saver holds an instance
    Settings settings;           // what the next instance runs with, always valid
    int32_t scale;               // each canvas pixel is a scale by scale block of the picture
    int32_t width;               // the picture: the device-pixel client, or the stretched
    int32_t height;              //   640 by 480 frame that the browser enlarges
    uint32_t* rgba;              // width by height red-green-blue-alpha pixels
    uint32_t colours[256];       // the palette as the canvas's pixel words
    int32_t shownRects[4 * maxShownRects];  // x, y, width, height in picture pixels
    char text[textLimit + 1];    // where the page writes text for the settings' rules
    uint32_t answer;             // where the parse functions put a number for the page
};

WebSaver web = {};

void releaseInstance()
{
    if (web.made)
        releaseSaver(web.saver);
    web.made = 0;
    std::free(web.rgba);
    web.rgba = nullptr;
    web.width = web.height = 0;
}

// Picture pixels of a frame rectangle, each frame pixel a scale by scale block, cut to
// the picture; the browser never sees the blocks as anything but pixels.
void showRect(const FrameView& frame, const ChangedRect& rect, int32_t* shown)
{
    const int32_t s = web.scale;
    const int32_t left = rect.left * s, top = rect.top * s;
    const int32_t right = rect.right * s < web.width ? rect.right * s : web.width;
    const int32_t bottom = rect.bottom * s < web.height ? rect.bottom * s : web.height;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* source = frame.pixels + size_t(y / s) * size_t(frame.pitch);
        uint32_t* row = web.rgba + size_t(y) * size_t(web.width);
        if (s == 1)
            for (int32_t x = left; x < right; ++x)
                row[x] = web.colours[source[x]];
        else
            for (int32_t x = left; x < right; ++x)
                row[x] = web.colours[source[x / s]];
    }
    shown[0] = left;
    shown[1] = top;
    shown[2] = right > left ? right - left : 0;
    shown[3] = bottom > top ? bottom - top : 0;
}

// The rectangles the engine reports, as picture pixels.
int32_t showChanges()
{
    const ChangedRect* rects = nullptr;
    const int32_t count = changedFrame(web.saver, ChangedShape::mergedBoxes, &rects);
    const FrameView frame = saverFrame(web.saver);
    for (int32_t i = 0; i < count && i < maxShownRects; ++i)
        showRect(frame, rects[i], web.shownRects + 4 * i);
    return count < maxShownRects ? count : maxShownRects;
}

std::string pageText(int32_t length)
{
    if (length < 0)
        length = 0;
    if (length > textLimit)
        length = textLimit;
    return std::string(web.text, size_t(length));
}

}  // namespace

// Where the page writes text for the parse functions, textLimit bytes at most.
ZINTRA_EXPORT(zintraTextBuffer) char* zintraTextBuffer() { return web.text; }
ZINTRA_EXPORT(zintraTextLimit) int32_t zintraTextLimit() { return textLimit; }
ZINTRA_EXPORT(zintraAnswerSlot) uint32_t* zintraAnswerSlot() { return &web.answer; }
// The engine's figures the page's clock and scale rule need.
ZINTRA_EXPORT(zintraTickPeriodMs) uint32_t zintraTickPeriodMs() { return tickPeriodMs; }
ZINTRA_EXPORT(zintraClassicDpi) uint32_t zintraClassicDpi() { return classicDpi; }

// The settings the next saver runs with; each bad field falls back to its default, as
// a stored record's would. Returns 1 when nothing had to change.
ZINTRA_EXPORT(zintraChooseSettings)
int32_t zintraChooseSettings(int32_t count, uint32_t kindMask, uint32_t trail, uint32_t showLogo)
{
    Settings s = {};
    s.pictureCount = count;
    applyKindMask(s, kindMask);
    s.trail = trail;
    s.showLogo = showLogo;
    const Settings asked = s;
    validateSettings(s);
    web.settings = s;
    return std::memcmp(&asked, &s, sizeof s) == 0;
}

ZINTRA_EXPORT(zintraDefaultSettings) void zintraDefaultSettings() { setDefaultSettings(web.settings); }
ZINTRA_EXPORT(zintraSettingCount) int32_t zintraSettingCount() { return web.settings.pictureCount; }
ZINTRA_EXPORT(zintraSettingKinds) uint32_t zintraSettingKinds() { return kindMask(web.settings); }
ZINTRA_EXPORT(zintraSettingTrail) uint32_t zintraSettingTrail() { return web.settings.trail; }
ZINTRA_EXPORT(zintraSettingLogo) uint32_t zintraSettingLogo() { return web.settings.showLogo; }

// The URL's numbers, read as the hack reads its options: the count and the kind mask
// with their ranges, other numbers up to limit. Each returns 1 and sets *value when the
// text of that length is good.
namespace {
template <typename Number>
int32_t parsedPageText(int32_t length, Number* value, bool (*parse)(const std::string&, Number&, std::string&))
{
    Number number = 0;
    std::string expected;
    if (!parse(pageText(length), number, expected))
        return 0;
    *value = number;
    return 1;
}
}  // namespace

ZINTRA_EXPORT(zintraParseCount) int32_t zintraParseCount(int32_t length, int32_t* value)
{
    return parsedPageText(length, value, parseCountText);
}

ZINTRA_EXPORT(zintraParseKinds) int32_t zintraParseKinds(int32_t length, uint32_t* value)
{
    return parsedPageText(length, value, parseKindMaskText);
}

ZINTRA_EXPORT(zintraParseNumber) int32_t zintraParseNumber(int32_t length, uint32_t limit, uint32_t* value)
{
    uint64_t number = 0;
    if (!parseUnsigned(pageText(length), limit, number, false))
        return 0;
    *value = uint32_t(number);
    return 1;
}

// The count field's text as the dialog reads it: 1 when it yields a number from 1 to
// 20, with that number in *value.
ZINTRA_EXPORT(zintraCountField) int32_t zintraCountField(int32_t length, int32_t* value)
{
    const std::string text = pageText(length);
    wchar_t wide[countTextLimit + 1] = {};
    for (size_t i = 0; i < text.size() && i < size_t(countTextLimit); ++i)
        wide[i] = wchar_t(uint8_t(text[i]));
    int32_t number = 0;
    if (!countTextIsValid(wide) || !countFromText(wide, number))
        return 0;
    *value = number;
    return 1;
}

// Builds the saver for a window of device pixels at a DPI, from the chosen settings.
// Returns 0, with nothing made, when memory could not be had.
ZINTRA_EXPORT(zintraMakeSaver) int32_t zintraMakeSaver(int32_t deviceWidth, int32_t deviceHeight, uint32_t dpi,
                                                         uint32_t seed)
{
    releaseInstance();
    if (!web.sheet.pixels && !unpackSheet(web.sheet))
        return 0;
    if (deviceWidth < 1 || deviceHeight < 1)
        return 0;
    InstancePlace place = {};
    const ScreenRect window = {0, 0, deviceWidth, deviceHeight};
    (void)layOutInstances(window, dpi, nullptr, 0, seed, &place);
    if (!makeSaver(web.saver, web.sheet, web.settings, place.seed, place.clientWidth, place.clientHeight))
        return 0;
    web.made = 1;
    const FrameView frame = saverFrame(web.saver);
    web.scale = frame.stretched ? 1 : place.scale;
    web.width = frame.stretched ? frame.width : deviceWidth;
    web.height = frame.stretched ? frame.height : deviceHeight;
    web.rgba = static_cast<uint32_t*>(std::malloc(size_t(web.width) * size_t(web.height) * 4));
    if (!web.rgba) {
        releaseInstance();
        return 0;
    }
    const SaverPalette& palette = saverPalette();
    for (int k = 0; k < 256; ++k)
        web.colours[k] = uint32_t(palette[k][0]) | uint32_t(palette[k][1]) << 8 | uint32_t(palette[k][2]) << 16 |
                         0xFF000000u;
    return 1;
}

ZINTRA_EXPORT(zintraReleaseSaver) void zintraReleaseSaver() { releaseInstance(); }

// One tick: composes the next frame and puts its changed rectangles into the picture.
// Returns how many rectangles zintraShownRects lists.
ZINTRA_EXPORT(zintraTick) int32_t zintraTick()
{
    if (!web.made)
        return 0;
    composeNextFrame(web.saver);
    return showChanges();
}

// Composes ticks frames without showing them, then the whole last one: a still.
ZINTRA_EXPORT(zintraComposeStill) int32_t zintraComposeStill(uint32_t ticks)
{
    if (!web.made)
        return 0;
    for (uint32_t i = 0; i < ticks; ++i)
        composeNextFrame(web.saver);
    markWholeFrameChanged(web.saver);
    return showChanges();
}

// Composition alone, for the benchmark: ticks frames, nothing shown.
ZINTRA_EXPORT(zintraComposeOnly) void zintraComposeOnly(uint32_t ticks)
{
    for (uint32_t i = 0; web.made && i < ticks; ++i) {
        composeNextFrame(web.saver);
        const ChangedRect* rects = nullptr;
        (void)changedFrame(web.saver, ChangedShape::mergedBoxes, &rects);
    }
}

// The canvas lost its picture: the next tick's rectangles cover the whole frame.
ZINTRA_EXPORT(zintraShowWhole) void zintraShowWhole()
{
    if (web.made)
        markWholeFrameChanged(web.saver);
}

ZINTRA_EXPORT(zintraShownRects) const int32_t* zintraShownRects() { return web.shownRects; }
ZINTRA_EXPORT(zintraPicture) const uint32_t* zintraPicture() { return web.rgba; }
ZINTRA_EXPORT(zintraPictureWidth) int32_t zintraPictureWidth() { return web.width; }
ZINTRA_EXPORT(zintraPictureHeight) int32_t zintraPictureHeight() { return web.height; }
ZINTRA_EXPORT(zintraPictureStretched) int32_t zintraPictureStretched() { return web.made && saverFrame(web.saver).stretched; }
ZINTRA_EXPORT(zintraPictureScale) int32_t zintraPictureScale() { return web.scale; }
