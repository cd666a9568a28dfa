// The X11 hack's command line: settings from options and the draw target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hack/hack_options.h"

namespace {

int parse(std::vector<const char*> words, HackOptions& o, std::string& message)
{
    words.insert(words.begin(), "zintra");
    return parseHackOptions(int(words.size()), words.data(), o, message);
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
        {{"count", "3"}, "unknown option 'count'"},
    };
    for (const auto& c : cases) {
        HackOptions o;
        std::string message;
        EXPECT_EQ(parse(c.words, o, message), 2) << c.words[0];
        EXPECT_EQ(message.compare(0, std::string(c.message).size(), c.message), 0) << message;
    }
}

TEST(HackDrawTarget, WindowIdThenXScreenSaverWindowThenRootThenOwn)
{
    const struct {
        uint32_t windowId;
        bool root;
        const char* environment;
        DrawTargetKind kind;
        uint32_t window;
    } cases[] = {
        {0x400001, false, "0x600008", drawGivenWindow, 0x400001},
        {0x400001, true, nullptr, drawGivenWindow, 0x400001},
        {0, true, "0x600008", drawGivenWindow, 0x600008},
        {0, false, "6291464", drawGivenWindow, 6291464},
        {0, true, nullptr, drawRootWindow, 0},
        {0, true, "", drawRootWindow, 0},
        {0, false, nullptr, drawOwnWindow, 0},
    };
    for (const auto& c : cases) {
        HackOptions o;
        o.windowId = c.windowId;
        o.root = c.root;
        DrawTarget target = {drawOwnWindow, 0};
        std::string message;
        ASSERT_EQ(chooseDrawTarget(o, c.environment, target, message), 0) << message;
        EXPECT_EQ(target.kind, c.kind) << c.windowId << " " << (c.environment ? c.environment : "-");
        EXPECT_EQ(target.window, c.window);
    }
    HackOptions o;
    DrawTarget target;
    std::string message;
    EXPECT_EQ(chooseDrawTarget(o, "window", target, message), 2);
    EXPECT_NE(message.find("$XSCREENSAVER_WINDOW 'window'"), std::string::npos) << message;
}
