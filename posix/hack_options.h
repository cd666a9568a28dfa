// The Linux-side front ends' command line: the settings' options follow from the
// settings table, the framework's own from a small table here; the parse, the --help
// text and the checks of the settings page's XML follow from both.
#pragma once
#include <cstdint>
#include <string>

#include "settings/setting_table.h"
#include "settings/settings.h"

// Which programs take an option: the X11 hack, the Wayland program, or both.
enum HackFrontEnd : uint8_t { hackX11 = 1, hackWayland = 2 };
constexpr uint8_t hackBoth = hackX11 | hackWayland;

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

enum FrameworkValue : uint8_t {
    valueNone,    // a flag
    valueNumber,  // a whole number from lowest to highest (or the one word)
    valueText,    // any non-empty text
};

// An option of the program itself rather than a setting: where and how it draws.
struct FrameworkOption {
    const char* name;  // after the dashes
    uint8_t frontEnds;
    FrameworkValue value;
    bool hex;  // numbers: 0x-prefixed hex too
    uint64_t lowest;
    uint64_t highest;
    const char* word;       // numbers: a word that stands for 0 ("auto"), or null
    const char* valueName;  // --help's name for the value ("N", "ID")
    const char* expected;   // what a bad value is told it should be, before the range
    const char* help;       // null: an alias --help leaves out
    const char* waylandHelp;  // zintra-wayland's text where it differs, or null
    void (*apply)(HackOptions& o, uint64_t number, const std::string& text);
};

extern const FrameworkOption frameworkOptions[];
extern const int frameworkOptionCount;

// What a name without its dashes names: a framework option, or a setting by its option
// or its character's name, "no-" before either clearing a negatable one. Neither: unknown.
struct HackOptionName {
    const FrameworkOption* framework = nullptr;
    const SettingRow* setting = nullptr;
    bool negated = false;
};
HackOptionName findHackOption(const std::string& name);

// A kind as --help and the man page write it: its option, and beside it the dialog's
// word when that is another ("boy (Seron)", "watermelon (Melon)").
std::string kindOptionText(const SettingRow& kind);
// A setting's label on XScreenSaver's settings page: the English dialog's words
// without the access key, a kind's option beside a word that is not it ("Seron (boy)").
std::string settingsPageLabel(const SettingRow& row);

// The program's name for messages ("zintra", "zintra-wayland").
const char* hackProgramName(HackFrontEnd frontEnd);
// --help: what the program is, then every option it takes, from the tables.
std::string hackUsage(HackFrontEnd frontEnd);

// Fills options from the command line, settings validated: "--opt value", "-opt value"
// and "--opt=value". A later option overrides an earlier one, but for the kinds:
// --kinds MASK or --all-kinds, whichever comes last, gives the selection that each
// --KIND and --no-KIND after the last --kinds then changes, wherever --all-kinds
// stands among them. True when usable (a --help or --version ends the parse); false
// with message saying what is wrong, also for an option of another front end.
bool parseHackOptions(int argc, const char* const* argv, HackFrontEnd frontEnd, HackOptions& options,
                      std::string& message);
