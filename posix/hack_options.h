// The Linux-side front ends' command line as one table of options, from which the
// parse, the --help text and the checks of the settings page's XML all follow.
#pragma once
#include <cstdint>
#include <string>

#include "settings/settings.h"

// Which programs take an option: the X11 hack, the Wayland program, or both.
enum HackFrontEnd : uint8_t { hackX11 = 1, hackWayland = 2 };
constexpr uint8_t hackBoth = hackX11 | hackWayland;

enum HackOptionKind : uint8_t {
    optionFlag,      // no value; a negatable one also reads --no-NAME
    optionNumber,    // a whole number from lowest to highest (or the one word)
    optionKindMask,  // a stored kind mask
    optionText,      // any non-empty text
};

// What an option sets in HackOptions.
enum HackOptionTarget : uint8_t {
    setHelp,
    setVersion,
    setRoot,
    setWindowId,
    setDisplay,
    setOwnWindow,
    setInstall,
    setVisual,
    setMono,
    setFps,
    setCount,
    setKinds,
    setAllKinds,
    setKind,
    setTrail,
    setLogo,
    setSeed,
    setFrames,
    setScale,
};

struct HackOption {
    const char* name;  // after the dashes
    HackOptionKind kind;
    HackOptionTarget target;
    uint8_t frontEnds;
    bool negatable;      // flags: --no-NAME clears it
    bool hex;            // numbers: 0x-prefixed hex too
    int8_t pictureKind;  // setKind: which kind
    uint64_t lowest;     // numbers
    uint64_t highest;
    const char* word;       // numbers: a word that stands for 0 ("auto"), or null
    const char* valueName;  // --help's name for the value ("N", "ID")
    const char* expected;   // what a bad value is told it should be, before the range
    const char* spelling;   // --help's left column when not derived from the name
    const char* help;       // null: undocumented, or described by the row before
};

extern const HackOption hackOptionTable[];
extern const int hackOptionCount;

// The row for a name without its dashes ("no-NAME" finds NAME's row when negatable,
// with negated set), or null.
const HackOption* findHackOption(const std::string& name, bool& negated);

struct HackOptions {
    bool help = false;
    bool version = false;
    bool root = false;
    uint32_t windowId = 0;  // 0: none given
    std::string display;    // empty: $DISPLAY
    bool installColormap = false;
    std::string visual;  // empty: the default
    bool mono = false;
    bool fps = false;
    bool seedGiven = false;
    uint32_t seed = 0;
    uint64_t frames = 0;  // 0: run until ended
    int32_t scale = 0;    // 1 to 4, each canvas pixel a block that wide; 0: from the screen's DPI
    Settings settings = {};
};

// The program's name for messages ("zintra", "zintra-wayland").
const char* hackProgramName(HackFrontEnd frontEnd);
// --help: what the program is, then every option it takes, from the table.
std::string hackUsage(HackFrontEnd frontEnd);

// Fills options from the command line, settings validated: "--opt value", "-opt value"
// and "--opt=value". True when usable (a --help or --version ends the parse); false
// with message saying what is wrong, also for an option of another front end.
bool parseHackOptions(int argc, const char* const* argv, HackFrontEnd frontEnd, HackOptions& options,
                      std::string& message);

enum DrawTargetKind { drawOwnWindow, drawRootWindow, drawGivenWindow };

struct DrawTarget {
    DrawTargetKind kind;
    uint32_t window;  // for drawGivenWindow
};

// Where to draw: --window-id, then $XSCREENSAVER_WINDOW (screenSaverWindow, may be
// null) both with --root and with neither, then the root window for --root, else a
// window of our own. True when chosen, else false with message.
bool chooseDrawTarget(const HackOptions& options, const char* screenSaverWindow, DrawTarget& target,
                      std::string& message);
