// The Linux-side front ends' command line as one table of options, from which the
// parse, the --help text and the checks of the settings page's XML all follow.
#include "posix/hack_options.h"

#include <cstdio>

#include "settings/numbers_from_text.h"

namespace {

constexpr uint64_t xidLimit = 0xFFFFFFFFu;
constexpr uint64_t u32Limit = 0xFFFFFFFFu;

}  // namespace

// clang-format off
const HackOption hackOptionTable[] = {
    // name, kind, target, front ends, negatable, hex, kind, lowest, highest, word, value, expected, spelling, help
    {"root", optionFlag, setRoot, hackX11, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "draw on the window XScreenSaver names in $XSCREENSAVER_WINDOW, else on the screen's root window, with a saver "
     "of its own on each monitor."},
    {"window-id", optionNumber, setWindowId, hackX11, false, true, -1, 1, xidLimit, nullptr, "ID", "a window id",
     nullptr, "draw on the window ID (decimal or 0x-prefixed hex). With neither option, $XSCREENSAVER_WINDOW when set."},
    {"window", optionFlag, setOwnWindow, hackX11, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "draw in a window of its own (the default; after --root, overrides it)."},
    {"display", optionText, setDisplay, hackX11, false, false, -1, 0, 0, nullptr, "NAME", "a display name such as :0",
     nullptr, "the X display (default $DISPLAY)."},
    {"visual", optionText, setVisual, hackX11, false, false, -1, 0, 0, nullptr, "VISUAL", "a visual such as default",
     nullptr, "accepted as every hack accepts it; zintra draws with the window's own visual."},
    {"install", optionFlag, setInstall, hackX11, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "accepted as every hack accepts it; on an 8-bit PseudoColor screen zintra always uses a colormap of its own."},
    {"mono", optionFlag, setMono, hackX11, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "accepted as every hack accepts it; the pictures have no black-and-white form and stay in colour."},
    {"count", optionNumber, setCount, hackBoth, false, false, -1, uint64_t(pictureCountLowest),
     uint64_t(pictureCountHighest), nullptr, "N", "a number of pictures", nullptr,
     "number of pictures, {range} (default 1)."},
    {"kinds", optionKindMask, setKinds, hackBoth, false, true, -1, 0, allFlagsMask, nullptr, "MASK", nullptr, nullptr,
     "enabled kinds as a mask, decimal or 0x-prefixed hex: bit i is kind i (0 crest, 1 boy, 2 seven, 3 bar, 4 bell, "
     "5 cherry, 6 watermelon, 7 replay, 8 dragon, 9 beast, 10 ghost, 11 chance). At most 0x1fff and at least one of "
     "bits 0 to 11 (default 0x001, the crest alone). Bit 12 (0x1000) is the Windows settings dialog's \"All\" box, "
     "kept in the mask the Windows saver stores; it changes nothing here, so that mask can be copied as it is."},
    {"crest", optionFlag, setKind, hackBoth, true, false, 0, 0, 0, nullptr, nullptr, nullptr, "--KIND, --no-KIND",
     "enable or disable one kind, e.g. --dragon, --no-crest. When these leave no kind enabled, the crest alone "
     "flies."},
    {"boy", optionFlag, setKind, hackBoth, true, false, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"seven", optionFlag, setKind, hackBoth, true, false, 2, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"bar", optionFlag, setKind, hackBoth, true, false, 3, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"bell", optionFlag, setKind, hackBoth, true, false, 4, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"cherry", optionFlag, setKind, hackBoth, true, false, 5, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"watermelon", optionFlag, setKind, hackBoth, true, false, 6, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"replay", optionFlag, setKind, hackBoth, true, false, 7, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"dragon", optionFlag, setKind, hackBoth, true, false, 8, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"beast", optionFlag, setKind, hackBoth, true, false, 9, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ghost", optionFlag, setKind, hackBoth, true, false, 10, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"chance", optionFlag, setKind, hackBoth, true, false, 11, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"all-kinds", optionFlag, setAllKinds, hackBoth, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "enable all twelve kinds."},
    {"trail", optionFlag, setTrail, hackBoth, true, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "afterimage trail behind each picture (default off)."},
    {"logo", optionFlag, setLogo, hackBoth, true, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "the logo in the middle (default on)."},
    {"fps", optionFlag, setFps, hackX11, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "show the frame rate in the lower left corner."},
    {"seed", optionNumber, setSeed, hackBoth, false, false, -1, 0, u32Limit, nullptr, "N", "a whole number", nullptr,
     "random seed, {range} (default: the clock)."},
    {"frames", optionNumber, setFrames, hackBoth, false, false, -1, 1, u32Limit, nullptr, "N", "a number of frames",
     nullptr, "stop after N frames, {range} (default: run until ended)."},
    {"scale", optionNumber, setScale, hackBoth, false, false, -1, 1, 4, "auto", "N|auto", "a scale", nullptr,
     "draw each picture pixel as an N by N block, {range}, so the pictures keep their size on a high-DPI screen; "
     "auto (the default) takes it from the screen's DPI (on X11 the Xft.dpi resource): 2 from 192 dots an inch, "
     "3 from 288, 4 from 384, else 1."},
    {"version", optionFlag, setVersion, hackBoth, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "show the version."},
    {"help", optionFlag, setHelp, hackBoth, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr,
     "show this text."},
    {"h", optionFlag, setHelp, hackBoth, false, false, -1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on
const int hackOptionCount = int(sizeof hackOptionTable / sizeof hackOptionTable[0]);

namespace {

struct FrontEndText {
    HackFrontEnd frontEnd;
    const char* name;
    const char* about;   // --help's opening paragraph
    const char* ending;  // --help's closing paragraph
};

const FrontEndText frontEndTexts[] = {
    {hackX11, "zintra",
     "Pictures fly over a black screen and bounce off its edges, changing kind at every bounce, over a centred "
     "logo. An XScreenSaver hack; with no window option it opens a window of its own (a key other than a modifier, "
     "or the close button, ends it).",
     "Options may also start with a single dash, and a value may follow an '=' (--count=5). A later option "
     "overrides an earlier one. Exit status: 0 when ended by a key, the close button, the window's destruction or "
     "--frames; 2 for a bad command line; 1 when the display, the window or its visual cannot be used. SIGTERM and "
     "SIGINT end it, once it has cleaned up, by that same signal."},
    {hackWayland, "zintra-wayland",
     "Pictures fly over a black screen and bounce off its edges, changing kind at every bounce, over a centred "
     "logo, a saver of its own on every output of the Wayland compositor named by $WAYLAND_DISPLAY, as a "
     "layer-shell overlay where the compositor offers one, else as a full-screen window on each output. A key "
     "(not a modifier alone), a button, a scroll, a touch or moving the pointer more than 4 device pixels ends "
     "it; start it from an idle daemon, "
     "e.g. swayidle -w timeout 600 zintra-wayland.",
     "Options may also start with a single dash, and a value may follow an '=' (--count=5). A later option "
     "overrides an earlier one. With --frames N each output's saver stops after N frames and keeps the last one "
     "shown until ended. Exit status: 0 when ended by input or by the compositor closing its surfaces; 2 for a bad "
     "command line, $WAYLAND_DISPLAY unset or no compositor there; 1 when the compositor cannot be used. SIGTERM "
     "and SIGINT end it, once it has cleaned up, by that same signal."},
};

const FrontEndText& textsFor(HackFrontEnd frontEnd)
{
    return frontEnd == hackWayland ? frontEndTexts[1] : frontEndTexts[0];
}

constexpr size_t helpColumn = 19;
constexpr size_t helpWidth = 80;

// Words of text after prefix, wrapped before helpWidth, continued at indent.
void appendWrapped(std::string& out, std::string line, const std::string& text, size_t indent)
{
    size_t at = 0;
    bool lineHasWord = false;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (lineHasWord && line.size() + 1 + word.size() >= helpWidth) {
            out += line + "\n";
            line.assign(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord)
            line += ' ';
        line += word;
        lineHasWord = true;
    }
    out += line + "\n";
}

std::string rangeText(const HackOption& o)
{
    return std::to_string(o.lowest) + " to " + std::to_string(o.highest);
}

std::string expectedText(const HackOption& o)
{
    char highest[24];
    std::snprintf(highest, sizeof highest, o.hex ? "0x%llx" : "%llu", static_cast<unsigned long long>(o.highest));
    std::string text = std::string(o.expected) + " from " + std::to_string(o.lowest) + " to " + highest;
    if (o.hex)
        text += " (decimal or 0x-prefixed hex)";
    if (o.word)
        text += std::string(", or ") + o.word;
    return text;
}

// Sets what the option sets from a value already read.
void applyValue(const HackOption& row, uint64_t n, const std::string& value, HackOptions& o, uint32_t& mask)
{
    switch (row.target) {
    case setWindowId: o.windowId = uint32_t(n); break;
    case setDisplay: o.display = value; break;
    case setVisual: o.visual = value; break;
    case setCount: o.settings.pictureCount = int32_t(n); break;
    case setKinds: mask = uint32_t(n); break;
    case setSeed:
        o.seed = uint32_t(n);
        o.seedGiven = true;
        break;
    case setFrames: o.frames = n; break;
    case setScale: o.scale = int32_t(n); break;
    default: break;
    }
}

void applyFlag(const HackOption& row, bool negated, HackOptions& o, uint32_t& mask)
{
    switch (row.target) {
    case setHelp: o.help = true; break;
    case setVersion: o.version = true; break;
    case setRoot: o.root = true; break;
    case setOwnWindow: o.root = false; break;
    case setInstall: o.installColormap = true; break;
    case setMono: o.mono = true; break;
    case setFps: o.fps = true; break;
    case setAllKinds: mask = allFlagsMask; break;
    case setTrail: o.settings.trail = negated ? 0u : 1u; break;
    case setLogo: o.settings.showLogo = negated ? 0u : 1u; break;
    case setKind:
        // Switching one kind off also clears the "all" box the mask may carry.
        mask = negated ? mask & ~(1u << row.pictureKind) & ~allBoxBit : mask | (1u << row.pictureKind);
        break;
    default: break;
    }
}

bool refuse(std::string& message, const std::string& text)
{
    message = text;
    return false;
}

}  // namespace

const HackOption* findHackOption(const std::string& name, bool& negated)
{
    negated = false;
    for (int i = 0; i < hackOptionCount; ++i)
        if (name == hackOptionTable[i].name)
            return &hackOptionTable[i];
    if (name.compare(0, 3, "no-") == 0)
        for (int i = 0; i < hackOptionCount; ++i)
            if (hackOptionTable[i].negatable && name.compare(3, std::string::npos, hackOptionTable[i].name) == 0) {
                negated = true;
                return &hackOptionTable[i];
            }
    return nullptr;
}

const char* hackProgramName(HackFrontEnd frontEnd)
{
    return textsFor(frontEnd).name;
}

std::string hackUsage(HackFrontEnd frontEnd)
{
    const FrontEndText& texts = textsFor(frontEnd);
    std::string out = std::string("usage: ") + texts.name + " [options]\n\n";
    appendWrapped(out, "", texts.about, 0);
    out += "\n";
    for (int i = 0; i < hackOptionCount; ++i) {
        const HackOption& o = hackOptionTable[i];
        if (!o.help || !(o.frontEnds & frontEnd))
            continue;
        std::string left = "  ";
        if (o.spelling)
            left += o.spelling;
        else if (o.negatable)
            left += std::string("--") + o.name + ", --no-" + o.name;
        else
            left += std::string("--") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        left += std::string(left.size() + 2 <= helpColumn ? helpColumn - left.size() : 2, ' ');
        std::string help = o.help;
        const size_t range = help.find("{range}");
        if (range != std::string::npos)
            help.replace(range, 7, rangeText(o));
        appendWrapped(out, left, help, helpColumn);
    }
    out += "\n";
    appendWrapped(out, "", texts.ending, 0);
    return out;
}

bool parseHackOptions(int argc, const char* const* argv, HackFrontEnd frontEnd, HackOptions& o, std::string& message)
{
    o = HackOptions{};
    setDefaultSettings(o.settings);
    uint32_t mask = kindMask(o.settings);
    for (int i = 1; i < argc; ++i) {
        const std::string given = argv[i];
        // XScreenSaver's own hacks take both "-root" and "--root".
        std::string name = given;
        if (name.size() > 2 && name[0] == '-' && name[1] == '-')
            name.erase(0, 2);
        else if (name.size() > 1 && name[0] == '-')
            name.erase(0, 1);
        else
            return refuse(message, "unknown option '" + given + "'");
        // "--count=5" as well as "--count 5": the value is everything after the first '='.
        const size_t equals = name.find('=');
        const bool inlineValue = equals != std::string::npos;
        const std::string spelled = given.substr(0, given.find('='));
        std::string value = inlineValue ? name.substr(equals + 1) : std::string();
        if (inlineValue)
            name.erase(equals);
        bool negated = false;
        const HackOption* row = findHackOption(name, negated);
        if (!row)
            return refuse(message, "unknown option '" + given + "'");
        if (!(row->frontEnds & frontEnd))
            return refuse(message, spelled + " is an option of " +
                                       hackProgramName(frontEnd == hackX11 ? hackWayland : hackX11) + " only; " +
                                       hackProgramName(frontEnd) + " does not take it");
        if (row->kind == optionFlag) {
            if (inlineValue)
                return refuse(message, spelled + " takes no value");
            applyFlag(*row, negated, o, mask);
            if (o.help || o.version)
                return true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc)
                return refuse(message, spelled + " needs a value");
            value = argv[++i];
        }
        const auto bad = [&](const std::string& expected) {
            return refuse(message, spelled + " '" + value + "': expected " + expected);
        };
        uint64_t n = 0;
        if (row->kind == optionText) {
            if (value.empty())
                return bad(row->expected);
        } else if (row->kind == optionKindMask) {
            uint32_t m = 0;
            std::string expected;
            if (!parseKindMaskText(value, m, expected))
                return bad(expected);
            n = m;
        } else if (row->word && value == row->word) {
            n = 0;
        } else if (!parseUnsigned(value, row->highest, n, row->hex) || n < row->lowest) {
            return bad(expectedText(*row));
        }
        applyValue(*row, n, value, o, mask);
    }
    applyKindMask(o.settings, mask);
    // Flags that switched every kind off get the default selection, as a stored mask does.
    validateSettings(o.settings);
    return true;
}

bool chooseDrawTarget(const HackOptions& o, const char* screenSaverWindow, DrawTarget& target, std::string& message)
{
    if (o.windowId != 0) {
        target = {drawGivenWindow, o.windowId};
        return true;
    }
    if (screenSaverWindow && *screenSaverWindow) {
        uint64_t n = 0;
        // XScreenSaver writes it in hex; accept decimal too.
        if (!parseUnsigned(screenSaverWindow, xidLimit, n, true) || n == 0)
            return refuse(message, std::string("$XSCREENSAVER_WINDOW '") + screenSaverWindow +
                                       "': expected a window id (decimal or 0x-prefixed hex)");
        target = {drawGivenWindow, uint32_t(n)};
        return true;
    }
    target = {o.root ? drawRootWindow : drawOwnWindow, 0};
    return true;
}
