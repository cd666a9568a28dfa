// The Linux-side front ends' command line: the settings' options follow from the
// settings table, the framework's own from a small table here; the parse, the --help
// text and the checks of the settings page's XML follow from both.
#include "posix/hack_options.h"

#include <cctype>
#include <cstdio>

#include "settings/choice_rules.h"
#include "settings/numbers_from_text.h"

namespace {

constexpr uint64_t xidLimit = 0xFFFFFFFFu;
constexpr uint64_t u32Limit = 0xFFFFFFFFu;

using Text = const std::string&;

}  // namespace

const FrameworkOption frameworkOptions[] = {
    {.name = "root",
     .frontEnds = hackX11,
     .value = valueNone,
     .help = "draw on the window XScreenSaver names in $XSCREENSAVER_WINDOW, else on the screen's root window, with "
             "a saver of its own on each monitor.",
     .apply = [](HackOptions& o, uint64_t, Text) { o.root = true; }},
    {.name = "window-id",
     .frontEnds = hackX11,
     .value = valueNumber,
     .hex = true,
     .lowest = 1,
     .highest = xidLimit,
     .valueName = "ID",
     .expected = "a window id",
     .help = "draw on the window ID (decimal or 0x-prefixed hex). With neither option, $XSCREENSAVER_WINDOW when set.",
     .apply = [](HackOptions& o, uint64_t n, Text) { o.windowId = uint32_t(n); }},
    {.name = "window",
     .frontEnds = hackX11,
     .value = valueNone,
     .help = "draw in a window of its own (the default; after --root, overrides it).",
     .apply = [](HackOptions& o, uint64_t, Text) { o.root = false; }},
    {.name = "display",
     .frontEnds = hackX11,
     .value = valueText,
     .valueName = "NAME",
     .expected = "a display name such as :0",
     .help = "the X display (default $DISPLAY).",
     .apply = [](HackOptions& o, uint64_t, Text text) { o.display = text; }},
    {.name = "visual",
     .frontEnds = hackX11,
     .value = valueText,
     .valueName = "VISUAL",
     .expected = "a visual such as default",
     .help = "accepted as every hack accepts it; zintra draws with the window's own visual.",
     .apply = [](HackOptions& o, uint64_t, Text text) { o.visual = text; }},
    {.name = "install",
     .frontEnds = hackX11,
     .value = valueNone,
     .help = "accepted as every hack accepts it; on an 8-bit PseudoColor screen zintra always uses a colormap of its "
             "own.",
     .apply = [](HackOptions& o, uint64_t, Text) { o.installColormap = true; }},
    {.name = "mono",
     .frontEnds = hackX11,
     .value = valueNone,
     .help = "accepted as every hack accepts it; the pictures have no black-and-white form and stay in colour.",
     .apply = [](HackOptions& o, uint64_t, Text) { o.mono = true; }},
    {.name = "fps",
     .frontEnds = hackX11,
     .value = valueNone,
     .help = "show the frame rate in the lower left corner.",
     .apply = [](HackOptions& o, uint64_t, Text) { o.fps = true; }},
    {.name = "seed",
     .frontEnds = hackBoth,
     .value = valueNumber,
     .lowest = 0,
     .highest = u32Limit,
     .valueName = "N",
     .expected = "a whole number",
     .help = "random seed, {range} (default: the clock).",
     .apply =
         [](HackOptions& o, uint64_t n, Text) {
             o.seed = uint32_t(n);
             o.seedGiven = true;
         }},
    {.name = "frames",
     .frontEnds = hackBoth,
     .value = valueNumber,
     .lowest = 1,
     .highest = u32Limit,
     .valueName = "N",
     .expected = "a number of frames",
     .help = "compose N frames, {range}, then keep the last one shown, composing nothing, until ended (default: "
             "run on).",
     .apply = [](HackOptions& o, uint64_t n, Text) { o.frames = n; }},
    {.name = "scale",
     .frontEnds = hackBoth,
     .value = valueNumber,
     .lowest = 1,
     .highest = 4,
     .word = "auto",
     .valueName = "N|auto",
     .expected = "a scale",
     .help = "draw each picture pixel as an N by N block, {range}, so the pictures keep their size on a high-DPI "
             "screen; auto (the default) takes it from the screen's DPI (on X11 the Xft.dpi resource): 2 from 192 "
             "dots an inch, 3 from 288, 4 from 384, else 1.",
     .waylandHelp = "draw each picture pixel as an N by N block of device pixels, {range}, so the pictures keep "
                    "their size on a high-DPI output; auto (the default) takes it from each output's scale: 2 from "
                    "200 %, 3 from 300 %, 4 from 400 %, else 1 (at 125 to 175 % the pictures are drawn in the "
                    "output's device pixels, unenlarged).",
     .apply = [](HackOptions& o, uint64_t n, Text) { o.scale = int32_t(n); }},
    {.name = "version",
     .frontEnds = hackBoth,
     .value = valueNone,
     .help = "show the version.",
     .apply = [](HackOptions& o, uint64_t, Text) { o.version = true; }},
    {.name = "help",
     .frontEnds = hackBoth,
     .value = valueNone,
     .help = "show this text.",
     .apply = [](HackOptions& o, uint64_t, Text) { o.help = true; }},
    {.name = "h",
     .frontEnds = hackBoth,
     .value = valueNone,
     .apply = [](HackOptions& o, uint64_t, Text) { o.help = true; }},
};
const int frameworkOptionCount = int(sizeof frameworkOptions / sizeof frameworkOptions[0]);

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
     "logo. An XScreenSaver hack; with no window option it opens a window of its own (a key other than a modifier "
     "alone, a button, the wheel, moving the pointer more than 4 pixels or the close button ends it).",
     "Options may also start with a single dash, and a value may follow an '=' (--count=5); XScreenSaver's "
     "settings page keeps only the form it writes, --count 5. A later option overrides an earlier one. Exit "
     "status: 0 when ended by the user's input, the close button or the window's destruction; 2 for a bad command "
     "line; 1 when the display, the window or its visual cannot be used. SIGTERM and SIGINT end it, once it has "
     "cleaned up, by that same signal."},
    {hackWayland, "zintra-wayland",
     "Pictures fly over a black screen and bounce off its edges, changing kind at every bounce, over a centred "
     "logo, a saver of its own on every output of the Wayland compositor named by $WAYLAND_DISPLAY, as a "
     "layer-shell overlay where the compositor offers one, else as a full-screen window on each output. A key "
     "(not a modifier alone), a button, a scroll, a touch, moving the pointer more than 4 device pixels or "
     "another surface taking the keyboard (a lock screen) ends it. Start it from an idle daemon, in the "
     "background so that the daemon's later timeouts still come: swayidle -w timeout 600 'zintra-wayland &' "
     "timeout 900 'swaylock -f' timeout 1200 'swaymsg \"output * dpms off\"' resume 'swaymsg \"output * dpms "
     "on\"' before-sleep 'swaylock -f'.",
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

// One option's entry: its spelling in the left column, its help wrapped beside it.
void appendEntry(std::string& out, const std::string& spelling, std::string help, const std::string& range)
{
    std::string left = "  " + spelling;
    left += std::string(left.size() + 2 <= helpColumn ? helpColumn - left.size() : 2, ' ');
    const size_t at = help.find("{range}");
    if (at != std::string::npos)
        help.replace(at, 7, range);
    appendWrapped(out, left, help, helpColumn);
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutAccessKey(const char* words)
{
    std::string text;
    for (const char* c = words; *c; ++c)
        if (*c != '&')
            text += *c;
    return text;
}

// Every kind, "0 crest, 1 boy (Seron), ..." with numbered, else "crest, boy (Seron), ...".
std::string kindList(bool numbered)
{
    std::string list;
    for (int kind = 0; kind < pictureKindCount; ++kind) {
        if (kind > 0)
            list += ", ";
        if (numbered)
            list += std::to_string(kind) + " ";
        list += kindOptionText(kindRow(kind));
    }
    return list;
}

std::string kindFlagsHelp()
{
    std::string help = "enable or disable one kind: " + kindList(false) + ".";
    for (int kind = 0; kind < pictureKindCount; ++kind)
        if (const char* character = kindRow(kind).character) {
            help += std::string(" A character's name stands for its kind: --") + lowerCase(character) + " is --" +
                    kindRow(kind).option + ".";
            break;
        }
    return help + " When these leave no kind enabled, the crest flies alone.";
}

void appendSettingEntries(std::string& out)
{
    for (const SettingRow& row : settingTable) {
        const std::string option = std::string("--") + row.option;
        if (row.maskBit >= 0 && row.maskBit < pictureKindCount) {
            // The twelve kinds share one entry.
            if (row.maskBit == 0)
                appendEntry(out, "--KIND, --no-KIND", kindFlagsHelp(), "");
            continue;
        }
        std::string help = row.help;
        const size_t kinds = help.find("{kinds}");
        if (kinds != std::string::npos)
            help.replace(kinds, 7, kindList(true));
        const std::string spelling = row.valueName ? option + " " + row.valueName
                                     : row.negatable ? option + ", --no-" + row.option
                                                     : option;
        appendEntry(out, spelling, help, std::to_string(row.lowest) + " to " + std::to_string(row.highest));
    }
}

std::string expectedText(const FrameworkOption& o)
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

bool refuse(std::string& message, const std::string& text)
{
    message = text;
    return false;
}

// A setting's row by its option or its character's name, or null.
const SettingRow* settingNamed(const std::string& name)
{
    for (const SettingRow& row : settingTable)
        if (name == row.option || (row.character && name == lowerCase(row.character)))
            return &row;
    return nullptr;
}

// The kinds as the options so far choose them: the selection --kinds or --all-kinds
// gave, and each kind a later --KIND or --no-KIND set (-1: none did).
struct KindChoice {
    uint32_t mask = kindMaskDefault;
    int8_t kind[pictureKindCount];
};

}  // namespace

HackOptionName findHackOption(const std::string& name)
{
    HackOptionName found;
    for (int i = 0; i < frameworkOptionCount; ++i)
        if (name == frameworkOptions[i].name) {
            found.framework = &frameworkOptions[i];
            return found;
        }
    found.setting = settingNamed(name);
    if (!found.setting && name.compare(0, 3, "no-") == 0) {
        const SettingRow* row = settingNamed(name.substr(3));
        if (row && row->negatable) {
            found.setting = row;
            found.negated = true;
        }
    }
    return found;
}

std::string kindOptionText(const SettingRow& kind)
{
    const std::string words = withoutAccessKey(kind.label.english);
    return lowerCase(words) == kind.option ? std::string(kind.option) : std::string(kind.option) + " (" + words + ")";
}

std::string settingsPageLabel(const SettingRow& row)
{
    const std::string words = withoutAccessKey(row.label.english);
    const bool kind = row.maskBit >= 0 && row.maskBit < pictureKindCount;
    return !kind || lowerCase(words) == row.option ? words : words + " (" + row.option + ")";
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
    appendSettingEntries(out);
    for (int i = 0; i < frameworkOptionCount; ++i) {
        const FrameworkOption& o = frameworkOptions[i];
        if (!o.help || !(o.frontEnds & frontEnd))
            continue;
        const std::string spelling = std::string("--") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        const char* help = frontEnd == hackWayland && o.waylandHelp ? o.waylandHelp : o.help;
        appendEntry(out, spelling, help, std::to_string(o.lowest) + " to " + std::to_string(o.highest));
    }
    out += "\n";
    appendWrapped(out, "", texts.ending, 0);
    return out;
}

bool parseHackOptions(int argc, const char* const* argv, HackFrontEnd frontEnd, HackOptions& o, std::string& message)
{
    o = HackOptions{};
    setDefaultSettings(o.settings);
    KindChoice kinds;
    for (int8_t& kind : kinds.kind)
        kind = -1;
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
        const HackOptionName found = findHackOption(name);
        const FrameworkOption* framework = found.framework;
        const SettingRow* setting = found.setting;
        if (!framework && !setting)
            return refuse(message, "unknown option '" + given + "'");
        if (framework && !(framework->frontEnds & frontEnd))
            return refuse(message, spelled + " is an option of " +
                                       hackProgramName(frontEnd == hackX11 ? hackWayland : hackX11) + " only; " +
                                       hackProgramName(frontEnd) + " does not take it");
        const bool flag = framework ? framework->value == valueNone : setting->form == SettingForm::flag;
        if (flag) {
            if (inlineValue)
                return refuse(message, spelled + " takes no value");
            if (framework) {
                framework->apply(o, 0, value);
                if (o.help || o.version)
                    return true;
            } else if (setting->maskBit == pictureKindCount) {
                kinds.mask = allFlagsMask;
            } else if (setting->maskBit >= 0) {
                kinds.kind[setting->maskBit] = found.negated ? 0 : 1;
            } else {
                setSettingValue(o.settings, *setting, found.negated ? 0u : 1u);
            }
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
        if (setting) {
            uint32_t n = 0;
            std::string expected;
            if (!parseSettingText(*setting, value, n, expected))
                return bad(expected);
            if (setting->form == SettingForm::kindMask) {
                kinds.mask = n;
                for (int8_t& kind : kinds.kind)
                    kind = -1;
            } else {
                setSettingValue(o.settings, *setting, n);
            }
            continue;
        }
        uint64_t n = 0;
        if (framework->value == valueText) {
            if (value.empty())
                return bad(framework->expected);
        } else if (framework->word && value == framework->word) {
            n = 0;
        } else if (!parseUnsigned(value, framework->highest, n, framework->hex) || n < framework->lowest) {
            return bad(expectedText(*framework));
        }
        framework->apply(o, n, value);
    }
    applyKindMask(o.settings, kinds.mask);
    for (int kind = 0; kind < pictureKindCount; ++kind)
        if (kinds.kind[kind] >= 0)
            chooseKind(o.settings, kind, kinds.kind[kind] == 1);
    // Flags that switched every kind off get the default selection, as a stored mask does.
    validateSettings(o.settings);
    return true;
}
