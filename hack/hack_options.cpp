// The X11 hack's command line, XScreenSaver's conventions and the saver's settings,
// read without Xlib so the rules are tested natively.
#include "hack/hack_options.h"

#include "settings/numbers_from_text.h"

const char hackUsageText[] =
    "usage: zintra [options]\n"
    "\n"
    "Pictures fly over a black screen and bounce off its edges, changing kind at\n"
    "every bounce, over a centred logo. An XScreenSaver hack; with no window option\n"
    "it opens a window of its own (a key other than a modifier, or the close button,\n"
    "ends it).\n"
    "\n"
    "  --root           draw on the window XScreenSaver names in\n"
    "                   $XSCREENSAVER_WINDOW, else on the screen's root window,\n"
    "                   with a saver of its own on each monitor.\n"
    "  --window-id ID   draw on the window ID (decimal or 0x-prefixed hex). With\n"
    "                   neither option, $XSCREENSAVER_WINDOW when set.\n"
    "  --display NAME   the X display (default $DISPLAY).\n"
    "  --count N        number of pictures, 1 to 20 (default 1).\n"
    "  --kinds MASK     enabled kinds as a mask, decimal or 0x-prefixed hex: bit i\n"
    "                   is kind i (0 crest, 1 boy, 2 seven, 3 bar, 4 bell, 5 cherry,\n"
    "                   6 watermelon, 7 replay, 8 dragon, 9 beast, 10 ghost,\n"
    "                   11 chance). At most 0x1fff and at least one of bits 0 to 11\n"
    "                   (default 0x001, the crest alone). Bit 12 (0x1000) is the\n"
    "                   Windows settings dialog's \"All\" box, kept in the mask the\n"
    "                   Windows saver stores; it changes nothing here, so that mask\n"
    "                   can be copied as it is.\n"
    "  --KIND, --no-KIND  enable or disable one kind, e.g. --dragon, --no-crest.\n"
    "                   When these leave no kind enabled, the crest alone flies.\n"
    "  --all-kinds      enable all twelve kinds.\n"
    "  --trail, --no-trail  afterimage trail behind each picture (default off).\n"
    "  --logo, --no-logo    the logo in the middle (default on).\n"
    "  --seed N         random seed, 0 to 4294967295 (default: the clock).\n"
    "  --frames N       stop after N frames, 1 to 4294967295 (default: run until\n"
    "                   ended).\n"
    "  --scale N|auto   draw each picture pixel as an N by N block, 1 to 4, so the\n"
    "                   pictures keep their size on a high-DPI screen; auto (the\n"
    "                   default) takes it from the Xft.dpi resource: 2 from 192\n"
    "                   dots an inch, 3 from 288, else 1.\n"
    "  --version        show the version.\n"
    "  --help           show this text.\n"
    "\n"
    "Options may also start with a single dash, and a value may follow an '='\n"
    "(--count=5). A later option overrides an earlier one. Exit status: 0 when\n"
    "ended by a key, the close button, the window's destruction or --frames; 2 for a\n"
    "bad command line; 1 when the display, the window or its visual cannot be used.\n"
    "SIGTERM and SIGINT end it, once it has cleaned up, by that same signal.\n";

namespace {

constexpr uint64_t xidLimit = 0xFFFFFFFFu;

const char* const kindOptionNames[pictureKindCount] = {"crest",  "boy",        "seven",  "bar",    "bell",  "cherry",
                                         "watermelon", "replay", "dragon", "beast", "ghost", "chance"};

int usage(std::string& message, const std::string& text)
{
    message = text;
    return 2;
}

// The kind whose --KIND option this is, or -1.
int kindOption(const std::string& name)
{
    for (int i = 0; i < pictureKindCount; ++i)
        if (name == kindOptionNames[i])
            return i;
    return -1;
}

bool isValueOption(const std::string& name)
{
    return name == "window-id" || name == "display" || name == "count" || name == "kinds" || name == "seed" ||
           name == "frames" || name == "scale";
}

bool isFlagOption(const std::string& name)
{
    if (name == "help" || name == "h" || name == "version" || name == "root" || name == "trail" ||
        name == "no-trail" || name == "logo" || name == "no-logo" || name == "all-kinds")
        return true;
    return kindOption(name.compare(0, 3, "no-") == 0 ? name.substr(3) : name) >= 0;
}

}  // namespace

int parseHackOptions(int argc, const char* const* argv, HackOptions& o, std::string& message)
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
            return usage(message, "unknown option '" + given + "'");
        // "--count=5" as well as "--count 5": the value is everything after the first '='.
        const size_t equals = name.find('=');
        const bool inlineValue = equals != std::string::npos;
        const std::string spelled = given.substr(0, given.find('='));
        std::string value = inlineValue ? name.substr(equals + 1) : std::string();
        if (inlineValue)
            name.erase(equals);
        if (!isFlagOption(name) && !isValueOption(name))
            return usage(message, "unknown option '" + given + "'");
        if (isFlagOption(name) && inlineValue)
            return usage(message, spelled + " takes no value");

        if (name == "help" || name == "h") {
            o.help = true;
            return 0;
        }
        if (name == "version") {
            o.version = true;
            return 0;
        }
        if (name == "root") {
            o.root = true;
            continue;
        }
        if (name == "trail" || name == "no-trail") {
            o.settings.trail = name == "trail";
            continue;
        }
        if (name == "logo" || name == "no-logo") {
            o.settings.showLogo = name == "logo";
            continue;
        }
        if (name == "all-kinds") {
            mask = allFlagsMask;
            continue;
        }
        const bool negated = name.compare(0, 3, "no-") == 0;
        const int kind = kindOption(negated ? name.substr(3) : name);
        if (kind >= 0) {
            mask = negated ? mask & ~(1u << kind) & ~allBoxBit : mask | (1u << kind);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc)
                return usage(message, spelled + " needs a value");
            value = argv[++i];
        }
        const auto bad = [&](const std::string& expected) {
            return usage(message, spelled + " '" + value + "': expected " + expected);
        };
        uint64_t n = 0;
        if (name == "window-id") {
            if (!parseUnsigned(value, xidLimit, n, true) || n == 0)
                return bad("a window id from 1 to 0xffffffff (decimal or 0x-prefixed hex)");
            o.windowId = uint32_t(n);
        } else if (name == "display") {
            if (value.empty())
                return bad("a display name such as :0");
            o.display = value;
        } else if (name == "count") {
            std::string expected;
            if (!parseCountText(value, o.settings.pictureCount, expected))
                return bad(expected);
        } else if (name == "kinds") {
            std::string expected;
            if (!parseKindMaskText(value, mask, expected))
                return bad(expected);
        } else if (name == "scale") {
            if (value == "auto") {
                o.scale = 0;
            } else {
                if (!parseUnsigned(value, 4, n, false) || n == 0)
                    return bad("a scale from 1 to 4, or auto");
                o.scale = int32_t(n);
            }
        } else if (name == "seed") {
            if (!parseUnsigned(value, 0xFFFFFFFFu, n, false))
                return bad("a whole number from 0 to 4294967295");
            o.seed = uint32_t(n);
            o.seedGiven = true;
        } else {
            if (!parseUnsigned(value, 0xFFFFFFFFu, n, false) || n == 0)
                return bad("a number of frames from 1 to 4294967295");
            o.frames = n;
        }
    }
    applyKindMask(o.settings, mask);
    // Flags that switched every kind off get the default selection, as a stored mask does.
    validateSettings(o.settings);
    return 0;
}

int chooseDrawTarget(const HackOptions& o, const char* screenSaverWindow, DrawTarget& target, std::string& message)
{
    if (o.windowId != 0) {
        target = {drawGivenWindow, o.windowId};
        return 0;
    }
    if (screenSaverWindow && *screenSaverWindow) {
        uint64_t n = 0;
        // XScreenSaver writes it in hex; accept decimal too.
        if (!parseUnsigned(screenSaverWindow, xidLimit, n, true) || n == 0)
            return usage(message, std::string("$XSCREENSAVER_WINDOW '") + screenSaverWindow +
                                      "': expected a window id (decimal or 0x-prefixed hex)");
        target = {drawGivenWindow, uint32_t(n)};
        return 0;
    }
    target = {o.root ? drawRootWindow : drawOwnWindow, 0};
    return 0;
}
