// The browser's module: the page's saver session (one instance over the window), its
// picture in the window's device pixels, and the settings' rules, exported to the page
// as plain functions of numbers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/changed_rect.h"
#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "present/pixel_conversion.h"
#include "session/saver_session.h"
#include "settings/choice_rules.h"
#include "settings/numbers_from_text.h"
#include "settings/setting_table.h"
#include "settings/settings.h"

#define ZINTRA_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

constexpr int32_t textLimit = 256;
// The canvas's ImageData: red, green, blue, alpha bytes, opaque.
constexpr PixelLayout rgbaLayout = {4, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u};

// Everything the module changes. The page calls exported functions that take only
// numbers, so the record cannot be handed to them: this one is module-wide.
struct WebModule {
    SaverSession session;        // opened once: the sheet, the instance, the clock, the ending
    bool opened;
    Settings settings;           // what the next instance runs with, always valid
    int32_t width;               // the picture: the window's device pixels
    int32_t height;
    uint8_t* rgba;               // width by height red-green-blue-alpha pixels
    uint32_t table[256];         // the palette as the canvas's pixel words
    bool whole;                  // the next show hands the whole picture
    // The frame rectangles every tick since the last show changed; when they would not
    // fit, the box around them all.
    ChangedRect collected[maxRegionRects];
    int32_t collectedCount;
    int32_t collectedTicks;
    int32_t shownRects[4 * maxRegionRects];  // x, y, width, height in picture pixels
    char text[textLimit + 1];    // where the page writes text for the settings' rules
    uint32_t answer;             // where the parse functions put a number for the page
};

WebModule web = {};

SessionInstance* runningInstance() { return web.session.count > 0 ? &web.session.instances[0] : nullptr; }

void releasePicture()
{
    std::free(web.rgba);
    web.rgba = nullptr;
    web.width = web.height = 0;
}

ChangedRect around(const ChangedRect& a, const ChangedRect& b)
{
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

// A tick's changed rectangles, asked for right after it composed: each answer covers
// only the last two ticks.
void collectChanges(Saver& saver)
{
    const ChangedRect* rects = nullptr;
    const int32_t count = changedFrame(saver, ChangedShape::mergedBoxes, &rects);
    ++web.collectedTicks;
    if (web.collectedCount + count > maxRegionRects) {
        ChangedRect box = web.collectedCount > 0 ? web.collected[0] : rects[0];
        for (int32_t i = 0; i < web.collectedCount; ++i)
            box = around(box, web.collected[i]);
        for (int32_t i = 0; i < count; ++i)
            box = around(box, rects[i]);
        web.collected[0] = box;
        web.collectedCount = 1;
        return;
    }
    std::memcpy(web.collected + web.collectedCount, rects, sizeof(ChangedRect) * size_t(count));
    web.collectedCount += count;
}

// Converts a frame rectangle into the picture as zintra-render --fit draws it: each
// canvas pixel a scale by scale block from the area's corner, cut to the area, or the
// stretched canvas nearest neighbour over the part of the area it shows in. Returns
// whether anything was written, and where in shown.
bool showRect(const SessionInstance& instance, const FrameView& frame, const ChangedRect& rect, int32_t* shown)
{
    const InstancePlace& p = instance.place;
    const ScreenRect& a = frame.stretched ? p.shown : p.area;
    const ImageView image = {web.rgba + (size_t(a.y) * size_t(web.width) + size_t(a.x)) * 4, web.width * 4,
                             frame.stretched ? a.width : frame.width * p.scale,
                             frame.stretched ? a.height : frame.height * p.scale};
    ChangedRect r = imageRectForFrameRect(rect, frame, image);
    r.right = r.right < a.width ? r.right : a.width;
    r.bottom = r.bottom < a.height ? r.bottom : a.height;
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    convertRect(r, frame, web.table, rgbaLayout, image);
    shown[0] = a.x + r.left;
    shown[1] = a.y + r.top;
    shown[2] = r.right - r.left;
    shown[3] = r.bottom - r.top;
    return true;
}

// What changed since the last show, converted into the picture; how many rectangles
// zintraShownRects then lists.
int32_t showChanges()
{
    SessionInstance* instance = runningInstance();
    // Before its first tick an instance has no frame to show; what is pending waits.
    if (!instance || !web.rgba || instance->ticks == 0)
        return 0;
    const FrameView frame = saverFrame(instance->saver);
    int32_t shown = 0;
    if (web.whole) {
        // The black around a stretched canvas goes too.
        const ChangedRect all = {0, 0, frame.width, frame.height};
        int32_t ignored[4];
        (void)showRect(*instance, frame, all, ignored);
        const int32_t picture[4] = {0, 0, web.width, web.height};
        std::memcpy(web.shownRects, picture, sizeof picture);
        shown = 1;
    } else {
        const ChangedRect* rects = web.collected;
        int32_t count = web.collectedCount;
        // Ticks of one frame change much the same places: merged, each is written once.
        ChangedRect boxes[maxFewBoxes];
        if (web.collectedTicks > 1) {
            count = mergeIntoFewBoxes(web.collected, count, boxes);
            rects = boxes;
        }
        for (int32_t i = 0; i < count; ++i)
            if (showRect(*instance, frame, rects[i], web.shownRects + 4 * shown))
                ++shown;
    }
    web.whole = false;
    web.collectedCount = 0;
    web.collectedTicks = 0;
    return shown;
}

// The instance's frame and the black around it, whole, at the next show.
void showWholeNext()
{
    web.whole = true;
    web.collectedCount = 0;
    web.collectedTicks = 0;
}

std::string pageText(int32_t length)
{
    if (length < 0)
        length = 0;
    if (length > textLimit)
        length = textLimit;
    return std::string(web.text, size_t(length));
}

// The user's input as the page names it, in the order of its table.
constexpr UserInput pageInputs[] = {UserInput::key,   UserInput::modifierKey, UserInput::button,
                                    UserInput::scroll, UserInput::touch,       UserInput::pointerAt};

}  // namespace

// Where the page writes text for the parse functions, textLimit bytes at most.
ZINTRA_EXPORT(zintraTextBuffer) char* zintraTextBuffer() { return web.text; }
ZINTRA_EXPORT(zintraTextLimit) int32_t zintraTextLimit() { return textLimit; }
ZINTRA_EXPORT(zintraAnswerSlot) uint32_t* zintraAnswerSlot() { return &web.answer; }
// The DPI a device-pixel ratio of 1 stands for, for the engine's scale rule.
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

// The settings table, row by row (settingTable's order), for the panel's words and the
// address's keys and ranges. A row's text goes into the text buffer; the answer is its
// length, -1 for a row or a text that is not there.
ZINTRA_EXPORT(zintraSettingRowCount) int32_t zintraSettingRowCount() { return settingRowCount; }
ZINTRA_EXPORT(zintraKindCount) int32_t zintraKindCount() { return pictureKindCount; }
ZINTRA_EXPORT(zintraAllBoxBit) uint32_t zintraAllBoxBit() { return allBoxBit; }

namespace {
const SettingRow* tableRow(int32_t row) { return row >= 0 && row < settingRowCount ? &settingTable[size_t(row)] : nullptr; }
}  // namespace

// The texts of a row, by number: 0 its address key, 1 and 2 its English and Japanese
// words, 3 and 4 its group's, 5 its field's name.
ZINTRA_EXPORT(zintraSettingText) int32_t zintraSettingText(int32_t row, int32_t which)
{
    const SettingRow* r = tableRow(row);
    if (!r)
        return -1;
    const char* texts[] = {r->addressKey, r->label.english, r->label.japanese, r->group.english, r->group.japanese,
                           r->codeName};
    if (which < 0 || which >= int32_t(sizeof texts / sizeof texts[0]) || !texts[which])
        return -1;
    const size_t length = std::strlen(texts[which]);
    if (length > size_t(textLimit))
        return -1;
    std::memcpy(web.text, texts[which], length);
    return int32_t(length);
}

// A row's numbers, by number: 0 its form (number, kind mask, flag), 1 its lowest, 2 its
// highest, 3 its default, 4 its bit in the kind mask (-1 for none).
ZINTRA_EXPORT(zintraSettingNumber) int32_t zintraSettingNumber(int32_t row, int32_t which)
{
    const SettingRow* r = tableRow(row);
    if (!r)
        return -1;
    switch (which) {
    case 0: return int32_t(r->form);
    case 1: return int32_t(r->lowest);
    case 2: return int32_t(r->highest);
    case 3: return int32_t(r->defaultValue);
    case 4: return r->maskBit;
    default: return -1;
    }
}

// The panel's rules on a kind mask (the thirteen flags): one kind set, or "All" and
// every kind with it; each answers the mask after.
ZINTRA_EXPORT(zintraChooseKind) uint32_t zintraChooseKind(uint32_t mask, int32_t kind, int32_t on)
{
    Settings s = {};
    applyKindMask(s, mask);
    if (kind >= 0 && kind < pictureKindCount)
        chooseKind(s, kind, on != 0);
    return kindMask(s);
}

ZINTRA_EXPORT(zintraChooseAllKinds) uint32_t zintraChooseAllKinds(uint32_t mask, int32_t on)
{
    Settings s = {};
    applyKindMask(s, mask);
    chooseAllKinds(s, on != 0);
    return kindMask(s);
}

// The OK rule: the count field's text (in the text buffer, length bytes, digits already
// plain) as the dialog reads it, and the kind mask. 1 when OK may be pressed.
ZINTRA_EXPORT(zintraChoicesCanBeSaved) int32_t zintraChoicesCanBeSaved(int32_t length, uint32_t mask)
{
    const std::string text = pageText(length);
    wchar_t wide[countTextLimit + 1] = {};
    for (size_t i = 0; i < text.size() && i < size_t(countTextLimit); ++i)
        wide[i] = wchar_t(uint8_t(text[i]));
    Settings s = {};
    applyKindMask(s, mask);
    return choicesCanBeSaved(wide, s) ? 1 : 0;
}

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

// Opens the page's session once: the seed given, or the one of the clock (Date.now(),
// in milliseconds), and the still of frames ticks (0: running). Returns 0 when the
// sheet's memory could not be had.
ZINTRA_EXPORT(zintraOpenSession)
int32_t zintraOpenSession(int32_t seedGiven, uint32_t seed, double clockMs, uint32_t frames)
{
    if (web.opened)
        closeSession(web.session);
    web.opened = false;
    const uint32_t chosen = seedGiven ? seed : seedFromClock(int64_t(clockMs) * 1000);
    const SessionRules rules = {FitRule::keepShape, EndingRule{false}, frames};
    if (!openSession(web.session, web.settings, chosen, rules))
        return 0;
    web.opened = true;
    return 1;
}

ZINTRA_EXPORT(zintraSessionSeed) uint32_t zintraSessionSeed() { return web.session.seed; }

// A new instance, from the chosen settings, for a window of device pixels at a DPI,
// and a black picture of that size; a still's ticks are composed by zintraComposeStill.
// Returns 0, with nothing made, when memory could not be had.
ZINTRA_EXPORT(zintraPlace) int32_t zintraPlace(int32_t deviceWidth, int32_t deviceHeight, uint32_t dpi)
{
    releasePicture();
    if (!web.opened || deviceWidth < 1 || deviceHeight < 1)
        return 0;
    SaverSession& session = web.session;
    // A resize or a new choice starts the saver afresh, whatever stays the same.
    clearSessionInstances(session);
    session.settings = web.settings;
    std::string message;
    const ScreenRect window = {0, 0, deviceWidth, deviceHeight};
    if (!placeSession(session, window, dpi, nullptr, 0, message))
        return 0;
    const size_t pixels = size_t(deviceWidth) * size_t(deviceHeight);
    web.rgba = static_cast<uint8_t*>(std::malloc(pixels * 4));
    if (!web.rgba) {
        clearSessionInstances(session);
        return 0;
    }
    web.width = deviceWidth;
    web.height = deviceHeight;
    (void)buildPixelTable(saverPalette(), rgbaLayout, web.table);
    const uint32_t black = web.table[255];
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(web.rgba + 4 * i, &black, 4);
    showWholeNext();
    return 1;
}

// Composes up to ticks more of a still's frame limit, so that a long still leaves the
// page time to say how far it is. Returns how many are left (0: the still is done,
// or the run is no still); the next show hands the whole picture.
ZINTRA_EXPORT(zintraComposeStill) uint32_t zintraComposeStill(uint32_t ticks)
{
    SessionInstance* instance = runningInstance();
    const uint64_t limit = web.session.rules.frameLimit;
    if (!instance || limit == 0)
        return 0;
    for (uint32_t i = 0; i < ticks && instance->ticks < limit; ++i)
        composeSessionTick(web.session);
    showWholeNext();
    return uint32_t(limit - instance->ticks);
}

// The session's tick accounting at a moment of performance.now(), in microseconds: the
// ticks due (each composed by zintraComposeTick), and when the next falls due (-1
// while the run composes nothing: hidden, or a still).
ZINTRA_EXPORT(zintraTicksDue) int32_t zintraTicksDue(double nowUs) { return sessionTicksDue(web.session, int64_t(nowUs)); }
ZINTRA_EXPORT(zintraWakeUs) double zintraWakeUs(double nowUs) { return double(sessionWakeUs(web.session, int64_t(nowUs))); }

// One tick, its changed rectangles kept for the next show.
ZINTRA_EXPORT(zintraComposeTick) void zintraComposeTick()
{
    SessionInstance* instance = runningInstance();
    if (!instance)
        return;
    const uint64_t before = instance->ticks;
    composeSessionTick(web.session);
    if (instance->ticks != before)
        collectChanges(instance->saver);
}

// Puts what the ticks since the last show changed into the picture. Returns how many
// rectangles zintraShownRects lists.
ZINTRA_EXPORT(zintraShowChanges) int32_t zintraShowChanges() { return showChanges(); }

// Composition alone, for the benchmark: ticks frames, nothing shown.
ZINTRA_EXPORT(zintraComposeOnly) void zintraComposeOnly(uint32_t ticks)
{
    SessionInstance* instance = runningInstance();
    for (uint32_t i = 0; instance && i < ticks; ++i) {
        composeSessionTick(web.session);
        const ChangedRect* rects = nullptr;
        (void)changedFrame(instance->saver, ChangedShape::mergedBoxes, &rects);
    }
}

// The page was hidden (1) or shown again (0). Returns 1 when it can be seen again: the
// next show hands the whole picture, and the motion goes on without the missed ticks.
ZINTRA_EXPORT(zintraNoteUnseen) int32_t zintraNoteUnseen(int32_t hidden)
{
    if (!noteUnseen(web.session, windowHidden, hidden != 0))
        return 0;
    showWholeNext();
    return 1;
}

// Saver mode begins: nothing has ended it, and no pointer position is known yet.
ZINTRA_EXPORT(zintraBeginEnding) void zintraBeginEnding()
{
    web.session.ended = false;
    web.session.pointer = PointerStart{};
}

// The user's input, by the page's table (key, modifier alone, button, scroll, touch,
// pointer at x, y in device pixels). Returns 1 when it ends the run.
ZINTRA_EXPORT(zintraNoteUserInput) int32_t zintraNoteUserInput(int32_t input, double x, double y)
{
    const int32_t known = int32_t(sizeof pageInputs / sizeof pageInputs[0]);
    if (input < 0 || input >= known)
        return 0;
    return noteUserInput(web.session, pageInputs[input], x, y);
}

ZINTRA_EXPORT(zintraShownRects) const int32_t* zintraShownRects() { return web.shownRects; }
ZINTRA_EXPORT(zintraPicture) const uint8_t* zintraPicture() { return web.rgba; }
ZINTRA_EXPORT(zintraPictureWidth) int32_t zintraPictureWidth() { return web.width; }
ZINTRA_EXPORT(zintraPictureHeight) int32_t zintraPictureHeight() { return web.height; }
// How the instance shows, for the tests: its scale, and whether its canvas is the
// stretched one.
ZINTRA_EXPORT(zintraPictureScale) int32_t zintraPictureScale()
{
    return runningInstance() ? runningInstance()->place.scale : 0;
}
ZINTRA_EXPORT(zintraPictureStretched) int32_t zintraPictureStretched()
{
    return runningInstance() ? saverFrame(runningInstance()->saver).stretched : 0;
}
