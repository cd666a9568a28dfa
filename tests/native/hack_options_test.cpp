// The X11 hack's command line: settings from options and the draw target.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "posix/hack_options.h"
#include "tests/native/source_file.h"

namespace {

// 0 when parsed, 2 when refused: the exit status zintra gives.
int parse(std::vector<const char*> words, HackOptions& o, std::string& message, HackFrontEnd frontEnd = hackX11)
{
    words.insert(words.begin(), hackProgramName(frontEnd));
    return parseHackOptions(int(words.size()), words.data(), frontEnd, o, message) ? 0 : 2;
}

}  // namespace

TEST(HackOptions, NoOptionsGiveTheStoredDefaults)
{
    HackOptions o;
    std::string message;
    ASSERT_EQ(parse({}, o, message), 0);
    // One crest, no trail, the logo: the registry's defaults.
    EXPECT_EQ(o.settings.pictureCount, 1);
    EXPECT_EQ(kindMask(o.settings), 0x001u);
    EXPECT_EQ(o.settings.trail, 0u);
    EXPECT_EQ(o.settings.showLogo, 1u);
    EXPECT_FALSE(o.seedGiven);
    EXPECT_EQ(o.frames, 0u);
    EXPECT_FALSE(o.root);
    EXPECT_EQ(o.windowId, 0u);
    EXPECT_EQ(o.scale, 0) << "the scale comes from Xft.dpi unless given";
}

TEST(HackOptions, SettingsFollowTheOptionsInOrder)
{
    const struct {
        std::vector<const char*> words;
        int32_t count;
        uint32_t mask;
        uint32_t trail;
        uint32_t logo;
    } cases[] = {
        {{"--count", "20", "--trail", "--no-logo"}, 20, 0x001, 1, 0},
        {{"-count", "1", "-trail", "-no-trail", "-logo"}, 1, 0x001, 0, 1},
        {{"--kinds", "0x1fff"}, 1, 0x1FFF, 0, 1},
        {{"--kinds", "4095"}, 1, 0x0FFF, 0, 1},
        {{"--kinds", "0x0F0", "--kinds", "2"}, 1, 0x002, 0, 1},
        // Kind flags start from the default crest, or from the mask before them.
        {{"--dragon", "--chance"}, 1, 0x901, 0, 1},
        {{"--no-crest", "--boy", "--watermelon"}, 1, 0x042, 0, 1},
        {{"--kinds", "0x1fff", "--no-ghost"}, 1, 0x0BFF, 0, 1},
        {{"--boy", "--kinds", "0x100"}, 1, 0x100, 0, 1},
        {{"--all-kinds"}, 1, 0x1FFF, 0, 1},
        {{"--all-kinds", "--no-seven"}, 1, 0x0FFB, 0, 1},
        // Flags that leave no kind: the default selection, as a stored mask without one.
        {{"--no-crest"}, 1, 0x001, 0, 1},
        {{"--kinds", "0x1800", "--no-chance"}, 1, 0x001, 0, 1},
        {{"--count", "5", "--count", "7"}, 7, 0x001, 0, 1},
        // --all-kinds and the --no-KIND flags mean the same in either order.
        {{"--all-kinds", "--no-crest"}, 1, 0x0FFE, 0, 1},
        {{"--no-crest", "--all-kinds"}, 1, 0x0FFE, 0, 1},
        {{"--no-crest", "--dragon", "--all-kinds", "--no-ghost"}, 1, 0x0BFE, 0, 1},
        {{"--crest", "--no-crest", "--all-kinds"}, 1, 0x0FFE, 0, 1},
        {{"--no-crest", "--crest", "--all-kinds"}, 1, 0x1FFF, 0, 1},
        // The later of --kinds and --all-kinds gives the selection; --kinds forgets the
        // --KIND flags before it.
        {{"--kinds", "0x3", "--no-crest", "--all-kinds"}, 1, 0x0FFE, 0, 1},
        {{"--no-crest", "--kinds", "0x3", "--all-kinds"}, 1, 0x1FFF, 0, 1},
        {{"--all-kinds", "--kinds", "0x3"}, 1, 0x003, 0, 1},
        // A character's name is its kind's option.
        {{"--seron"}, 1, 0x003, 0, 1},
        {{"--no-crest", "--volzark", "-mirte", "--tampe"}, 1, 0x700, 0, 1},
        {{"--all-kinds", "--no-seron", "--boy"}, 1, 0x1FFF, 0, 1},
        {{"--kinds", "0x102", "--no-volzark"}, 1, 0x002, 0, 1},
    };
    for (const auto& c : cases) {
        HackOptions o;
        std::string message;
        ASSERT_EQ(parse(c.words, o, message), 0) << message;
        EXPECT_EQ(o.settings.pictureCount, c.count) << c.words[0];
        EXPECT_EQ(kindMask(o.settings), c.mask) << c.words[0] << " " << c.words.back();
        EXPECT_EQ(o.settings.trail, c.trail) << c.words[0];
        EXPECT_EQ(o.settings.showLogo, c.logo) << c.words[0];
    }
}

TEST(HackOptions, WindowSeedFramesAndDisplay)
{
    HackOptions o;
    std::string message;
    ASSERT_EQ(parse({"--window-id", "0x1a00003", "--seed", "4294967295", "--frames", "12", "--display", ":5"}, o,
                    message),
              0);
    EXPECT_EQ(o.windowId, 0x1A00003u);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.frames, 12u);
    EXPECT_EQ(o.display, ":5");
    ASSERT_EQ(parse({"--scale", "3"}, o, message), 0);
    EXPECT_EQ(o.scale, 3);
    ASSERT_EQ(parse({"--scale=4", "-scale", "auto"}, o, message), 0);
    EXPECT_EQ(o.scale, 0) << "a later option overrides an earlier one";
    ASSERT_EQ(parse({"-window-id", "27262979", "-root", "-seed", "0"}, o, message), 0);
    EXPECT_EQ(o.windowId, 27262979u);
    EXPECT_TRUE(o.root);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 0u);
}

TEST(HackOptions, ValuesAfterAnEqualsSign)
{
    HackOptions o;
    std::string message;
    ASSERT_EQ(parse({"--count=7", "-kinds=0x902", "--window-id=0x1a00003", "-seed=12", "--frames=3", "--display=:5",
                     "--trail"},
                    o, message),
              0)
        << message;
    EXPECT_EQ(o.settings.pictureCount, 7);
    EXPECT_EQ(kindMask(o.settings), 0x902u);
    EXPECT_EQ(o.windowId, 0x1A00003u);
    EXPECT_EQ(o.seed, 12u);
    EXPECT_EQ(o.frames, 3u);
    EXPECT_EQ(o.display, ":5");
    EXPECT_EQ(o.settings.trail, 1u);
    // Only the first '=' splits: the rest belongs to the value.
    ASSERT_EQ(parse({"--display=host:0=x"}, o, message), 0) << message;
    EXPECT_EQ(o.display, "host:0=x");
}

TEST(HackOptions, HelpAndVersionStopTheParseAfterWhatCameBefore)
{
    HackOptions o;
    std::string message;
    EXPECT_EQ(parse({"--count", "3", "--help", "--bogus"}, o, message), 0);
    EXPECT_TRUE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(parse({"--count", "30", "--help"}, o, message), 2);
    EXPECT_EQ(parse({"-version", "--bogus"}, o, message), 0);
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
}

TEST(HackOptions, BadValuesAreUsageErrors)
{
    const struct {
        std::vector<const char*> words;
        const char* message;
    } cases[] = {
        {{"--count", "0"}, "--count '0': expected a number of pictures from 1 to 20"},
        {{"--count", "21"}, "--count '21': expected a number of pictures from 1 to 20"},
        {{"--kinds", "0x1000"}, "--kinds '0x1000': expected a mask enabling at least one kind (bits 0 to 11)"},
        {{"--kinds", "0x2000"}, "--kinds '0x2000': expected a mask from 0x001 to 0x1fff"},
        {{"--window-id", "0"}, "--window-id '0': expected a window id"},
        {{"--window-id", "0x100000000"}, "--window-id '0x100000000': expected a window id"},
        {{"--seed", "4294967296"}, "--seed '4294967296': expected a whole number"},
        {{"--frames", "0"}, "--frames '0': expected a number of frames"},
        {{"--frames"}, "--frames needs a value"},
        {{"--scale", "0"}, "--scale '0': expected a scale from 1 to 4, or auto"},
        {{"--scale", "5"}, "--scale '5': expected a scale from 1 to 4, or auto"},
        {{"--scale", "Auto"}, "--scale 'Auto': expected a scale from 1 to 4, or auto"},
        {{"--scale=2x"}, "--scale '2x': expected a scale from 1 to 4, or auto"},
        {{"--scale"}, "--scale needs a value"},
        {{"--count="}, "--count '': expected a number of pictures from 1 to 20"},
        {{"--count=0x5"}, "--count '0x5': expected a number of pictures"},
        {{"--kinds=0x1000"}, "--kinds '0x1000': expected a mask enabling at least one kind"},
        {{"--display="}, "--display '': expected a display name"},
        {{"--trail=1"}, "--trail takes no value"},
        {{"-no-crest=yes"}, "-no-crest takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--bogus=1"}, "unknown option '--bogus=1'"},
        {{"--=5"}, "unknown option '--=5'"},
        {{"--no-"}, "unknown option '--no-'"},
        {{"--crests"}, "unknown option '--crests'"},
        {{"--Seron"}, "unknown option '--Seron'"},
        {{"--seron=1"}, "--seron takes no value"},
        {{"--no-all-kinds"}, "unknown option '--no-all-kinds'"},
        {{"--no-count"}, "unknown option '--no-count'"},
        {{"--melon"}, "unknown option '--melon'"},
        {{"count", "3"}, "unknown option 'count'"},
    };
    for (const auto& c : cases) {
        HackOptions o;
        std::string message;
        EXPECT_EQ(parse(c.words, o, message), 2) << c.words[0];
        EXPECT_EQ(message.compare(0, std::string(c.message).size(), c.message), 0) << message;
    }
}

TEST(HackOptions, EachFrontEndTakesItsOwnOptionsAndRefusesTheOthers)
{
    // Accepted by the X11 hack, with what each sets.
    HackOptions o;
    std::string message;
    ASSERT_EQ(parse({"--root", "--window", "--install", "--visual", "best", "--mono", "--fps"}, o, message), 0)
        << message;
    EXPECT_FALSE(o.root) << "--window after --root draws in a window of its own";
    EXPECT_TRUE(o.installColormap);
    EXPECT_EQ(o.visual, "best");
    EXPECT_TRUE(o.mono);
    EXPECT_TRUE(o.fps);
    ASSERT_EQ(parse({"-window", "-root", "-visual=default"}, o, message), 0) << message;
    EXPECT_TRUE(o.root);
    EXPECT_EQ(parse({"--visual="}, o, message), 2);
    EXPECT_EQ(message, "--visual '': expected a visual such as default");
    EXPECT_EQ(parse({"--fps=1"}, o, message), 2);
    EXPECT_EQ(message, "--fps takes no value");

    const char* const x11Only[] = {"--root",   "--window-id", "--display", "--window",
                                   "--install", "--visual",    "--mono",    "--fps"};
    for (const char* option : x11Only) {
        EXPECT_EQ(parse({option, "1"}, o, message, hackWayland), 2) << option;
        EXPECT_EQ(message, std::string(option) + " is an option of zintra only; zintra-wayland does not take it");
    }
    EXPECT_EQ(parse({"-display=:0"}, o, message, hackWayland), 2);
    EXPECT_EQ(message, "-display is an option of zintra only; zintra-wayland does not take it");
    // What both take reads the same in either.
    for (HackFrontEnd frontEnd : {hackX11, hackWayland}) {
        ASSERT_EQ(parse({"--count", "7", "--all-kinds", "--no-ghost", "--trail", "--no-logo", "--seed", "9",
                         "--frames=3", "--scale", "2"},
                        o, message, frontEnd),
                  0)
            << message;
        EXPECT_EQ(o.settings.pictureCount, 7);
        EXPECT_EQ(kindMask(o.settings), 0x0BFFu);
        EXPECT_EQ(o.settings.trail, 1u);
        EXPECT_EQ(o.settings.showLogo, 0u);
        EXPECT_EQ(o.seed, 9u);
        EXPECT_EQ(o.frames, 3u);
        EXPECT_EQ(o.scale, 2);
        EXPECT_EQ(parse({"--count", "21"}, o, message, frontEnd), 2);
        EXPECT_EQ(message, "--count '21': expected a number of pictures from 1 to 20");
    }
}

TEST(HackOptions, HelpListsEveryDocumentedOptionOfItsFrontEnd)
{
    for (HackFrontEnd frontEnd : {hackX11, hackWayland}) {
        const std::string help = hackUsage(frontEnd);
        EXPECT_EQ(help.compare(0, 7, "usage: "), 0);
        const auto listed = [&](const std::string& spelling) {
            return help.find("\n  " + spelling + " ") != std::string::npos ||
                   help.find("\n  " + spelling + ",") != std::string::npos;
        };
        for (int i = 0; i < frameworkOptionCount; ++i) {
            const FrameworkOption& row = frameworkOptions[i];
            if (row.help) {
                EXPECT_EQ(listed(std::string("--") + row.name), (row.frontEnds & frontEnd) != 0)
                    << row.name << " in " << hackProgramName(frontEnd);
            }
        }
        // Every setting, the twelve kinds as one entry, in both programs.
        for (const SettingRow& row : settingTable) {
            const bool kind = row.maskBit >= 0 && row.maskBit < pictureKindCount;
            EXPECT_TRUE(listed(kind ? "--KIND" : std::string("--") + row.option))
                << row.option << " in " << hackProgramName(frontEnd);
        }
        size_t start = 0;
        while (start < help.size()) {
            const size_t end = help.find('\n', start);
            ASSERT_NE(end, std::string::npos) << "the text ends with a newline";
            EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
            start = end + 1;
        }
    }
    const std::string help = hackUsage(hackX11);
    EXPECT_NE(help.find("--scale N|auto   draw each picture pixel as an N by N block, 1 to 4,"), std::string::npos)
        << help;
    EXPECT_NE(help.find("--count N        number of pictures, 1 to 20 (default 1)."), std::string::npos) << help;
    // Each program tells where auto takes its scale from: X11 the resource, Wayland the output.
    const std::string wayland = hackUsage(hackWayland);
    EXPECT_NE(help.find("Xft.dpi"), std::string::npos) << help;
    EXPECT_EQ(wayland.find("Xft.dpi"), std::string::npos) << wayland;
    EXPECT_NE(wayland.find("--scale N|auto   draw each picture pixel as an N by N block of device pixels,\n"),
              std::string::npos)
        << wayland;
    EXPECT_NE(wayland.find("takes it from each output's"), std::string::npos) << wayland;
}

namespace {

std::string attribute(const std::string& element, const std::string& name)
{
    const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

}  // namespace

// Every argument the settings page can pass is an option of the X11 hack, of the
// form its table says, and a number's widget spans the table's range exactly.
TEST(HackOptions, TheSettingsPageXmlPassesOnlyTheTablesOptions)
{
    const std::string xml = readSourceFile("x11/zintra.xml");
    ASSERT_FALSE(xml.empty());
    const std::regex elementPattern("<(command|number|boolean|option)\\s[^>]*>");
    int arguments = 0;
    std::vector<int64_t> scales;
    for (std::sregex_iterator it(xml.begin(), xml.end(), elementPattern), end; it != end; ++it) {
        const std::string element = it->str();
        const std::string type = (*it)[1].str();
        for (const char* which : {"arg", "arg-set", "arg-unset"}) {
            const std::string arg = attribute(element, which);
            if (arg.empty())
                continue;
            ++arguments;
            std::istringstream words(arg);
            std::string name, value, extra;
            words >> name >> value >> extra;
            ASSERT_EQ(name.compare(0, 2, "--"), 0) << arg;
            EXPECT_TRUE(extra.empty()) << arg;
            const HackOptionName found = findHackOption(name.substr(2));
            ASSERT_TRUE(found.framework || found.setting) << arg;
            if (found.framework) {
                EXPECT_NE(found.framework->frontEnds & hackX11, 0) << arg;
            }
            const bool flag = found.framework ? found.framework->value == valueNone
                                              : found.setting->form == SettingForm::flag;
            EXPECT_EQ(flag, value.empty()) << arg;
            // A box that is ticked by default is unticked by the negated flag, and the reverse.
            if (type == "boolean") {
                EXPECT_EQ(found.negated, std::string(which) == "arg-unset") << arg;
            }
            if (type == "number") {
                ASSERT_EQ(value, "%") << arg;
                ASSERT_NE(found.setting, nullptr) << arg;
                EXPECT_EQ(attribute(element, "low"), std::to_string(found.setting->lowest)) << arg;
                EXPECT_EQ(attribute(element, "high"), std::to_string(found.setting->highest)) << arg;
                value = attribute(element, "default");
            }
            if (name == "--scale")
                scales.push_back(value == "auto" ? 0 : std::stoll(value));
            HackOptions o;
            std::string message;
            std::vector<const char*> given = {name.c_str()};
            if (!value.empty())
                given.push_back(value.c_str());
            EXPECT_EQ(parse(given, o, message), 0)
                << arg << ": " << message;
        }
    }
    EXPECT_GE(arguments, 17);
    // The scale list offers every scale the option takes.
    const FrameworkOption* scale = findHackOption("scale").framework;
    ASSERT_NE(scale, nullptr);
    for (uint64_t n = scale->lowest; n <= scale->highest; ++n)
        EXPECT_NE(std::find(scales.begin(), scales.end(), int64_t(n)), scales.end()) << "the page lacks scale " << n;
    // The man page gives the same range.
    const std::string man = readSourceFile("x11/zintra.6");
    const size_t at = man.find(".BI \\-\\-scale");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(man.find(std::to_string(scale->lowest) + " to " + std::to_string(scale->highest), at), std::string::npos);
}

namespace {

// The settings page as xscreensaver-settings builds it from the XML: its widgets in
// order, each reading its own words from a command line and writing them back.
struct PageWidget {
    std::string type;                       // command, boolean, number, select
    std::vector<std::string> set, unset;    // boolean: the words when ticked / unticked
    std::string name, defaultValue;         // number: "--count", its default
    std::vector<std::vector<std::string>> choices;  // select: each option's words
    bool ticked = false;
    std::string value;
    size_t chosen = 0;
};

std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::vector<PageWidget> pageFromXml(const std::string& xml)
{
    std::vector<PageWidget> page;
    const std::regex elementPattern("<(command|number|boolean|select|option)\\b[^>]*>");
    for (std::sregex_iterator it(xml.begin(), xml.end(), elementPattern), end; it != end; ++it) {
        const std::string element = it->str(), type = (*it)[1].str();
        if (type == "option") {
            if (!page.empty() && page.back().type == "select")
                page.back().choices.push_back(wordsOf(attribute(element, "arg-set")));
            continue;
        }
        PageWidget w;
        w.type = type;
        if (type == "command") {
            w.set = wordsOf(attribute(element, "arg"));
        } else if (type == "boolean") {
            w.set = wordsOf(attribute(element, "arg-set"));
            w.unset = wordsOf(attribute(element, "arg-unset"));
        } else if (type == "number") {
            const std::vector<std::string> arg = wordsOf(attribute(element, "arg"));
            w.name = arg.empty() ? "" : arg[0];
            w.defaultValue = attribute(element, "default");
        }
        page.push_back(w);
    }
    return page;
}

bool wordsAt(const std::vector<std::string>& line, size_t at, const std::vector<std::string>& words)
{
    if (words.empty() || at + words.size() > line.size())
        return false;
    return std::equal(words.begin(), words.end(), line.begin() + long(at));
}

// The line after the program's name, read into the widgets (words no widget knows
// are dropped, as the page drops them) and written back.
std::vector<std::string> throughThePage(std::vector<PageWidget> page, const std::vector<std::string>& line)
{
    for (PageWidget& w : page) {
        w.ticked = !w.unset.empty();  // a box with only an unset word is ticked by default
        w.value = w.defaultValue;
        w.chosen = 0;
        for (size_t i = 0; i < w.choices.size(); ++i)
            if (w.choices[i].empty())
                w.chosen = i;
    }
    for (size_t at = 0; at < line.size();) {
        size_t used = 1;
        for (PageWidget& w : page) {
            if (w.type == "command" && wordsAt(line, at, w.set)) {
                used = w.set.size();
                break;
            }
            if (w.type == "boolean" && (wordsAt(line, at, w.set) || wordsAt(line, at, w.unset))) {
                w.ticked = wordsAt(line, at, w.set);
                used = w.ticked ? w.set.size() : w.unset.size();
                break;
            }
            if (w.type == "number" && line[at] == w.name && at + 1 < line.size()) {
                w.value = line[at + 1];
                used = 2;
                break;
            }
            bool matched = false;
            for (size_t i = 0; i < w.choices.size() && !matched; ++i)
                if (wordsAt(line, at, w.choices[i])) {
                    w.chosen = i;
                    used = w.choices[i].size();
                    matched = true;
                }
            if (matched)
                break;
        }
        at += used;
    }
    std::vector<std::string> written;
    const auto add = [&](const std::vector<std::string>& words) { written.insert(written.end(), words.begin(), words.end()); };
    for (const PageWidget& w : page) {
        if (w.type == "command")
            add(w.set);
        else if (w.type == "boolean")
            add(w.ticked ? w.set : w.unset);
        else if (w.type == "number" && w.value != w.defaultValue)
            add({w.name, w.value});
        else if (w.type == "select" && !w.choices.empty())
            add(w.choices[w.chosen]);
    }
    return written;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// The zintra lines the docs suggest: the README's programs entries ("Zintra" zintra ...)
// and the man page's examples (lines that start with "zintra " between .nf and .fi).
std::vector<std::string> documentedLines()
{
    std::vector<std::string> lines;
    std::istringstream readme(readSourceFile("README.md"));
    const std::regex entry("\"Zintra\"\\s+(zintra\\s[^\\\\]*)");
    for (std::string line; std::getline(readme, line);) {
        std::smatch match;
        if (std::regex_search(line, match, entry))
            lines.push_back(match[1].str());
    }
    std::istringstream man(readSourceFile("x11/zintra.6"));
    bool example = false;
    for (std::string line; std::getline(man, line);) {
        if (line == ".nf")
            example = true;
        else if (line == ".fi")
            example = false;
        else if (example && line.compare(0, 7, "zintra ") == 0) {
            std::string plain;
            for (size_t i = 0; i < line.size(); ++i)
                if (!(line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-'))
                    plain += line[i];
            lines.push_back(plain);
        }
    }
    return lines;
}

}  // namespace

// Every line the docs suggest, and one using every widget, keeps its settings when the
// settings page reads it and writes it back.
TEST(HackOptions, SuggestedLinesSurviveTheSettingsPage)
{
    const std::vector<PageWidget> page = pageFromXml(readSourceFile("x11/zintra.xml"));
    std::vector<std::string> lines = documentedLines();
    EXPECT_GE(lines.size(), 2u) << "the README's programs entry and the man page's examples";
    lines.insert(lines.end(), {
                                  "zintra --root",
                                  "zintra --root --count 20 --all-kinds --trail",
                                  "zintra --root --count 7 --no-crest --dragon --ghost --no-logo --scale 2 --fps",
                                  "zintra --root --boy --scale 4",
                                  "zintra --root --count 1 --scale 1 --all-kinds",
                                  "zintra --root --all-kinds --no-crest",
                                  "zintra --root --no-crest --all-kinds --dragon",
                              });
    for (const std::string& line : lines) {
        std::vector<std::string> words = wordsOf(line);
        ASSERT_FALSE(words.empty());
        words.erase(words.begin());
        const std::vector<std::string> written = throughThePage(page, words);
        HackOptions given, saved;
        std::string message;
        std::vector<const char*> a, b;
        for (const std::string& w : words)
            a.push_back(w.c_str());
        for (const std::string& w : written)
            b.push_back(w.c_str());
        ASSERT_EQ(parse(a, given, message), 0) << line << ": " << message;
        ASSERT_EQ(parse(b, saved, message), 0) << joined(written) << ": " << message;
        const std::string context = line + " -> zintra " + joined(written);
        EXPECT_EQ(saved.settings.pictureCount, given.settings.pictureCount) << context;
        EXPECT_EQ(kindMask(saved.settings) & kindBitsMask, kindMask(given.settings) & kindBitsMask) << context;
        EXPECT_EQ(saved.settings.trail, given.settings.trail) << context;
        EXPECT_EQ(saved.settings.showLogo, given.settings.showLogo) << context;
        EXPECT_EQ(saved.scale, given.scale) << context;
        EXPECT_EQ(saved.fps, given.fps) << context;
        EXPECT_EQ(saved.root, given.root) << context;
    }
}
