// zintra-wayland's portable rules: its options, when pointer travel ends it, and what a
// buffer still lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wayland/pending_rects.h"
#include "wayland/pointer_travel.h"
#include "wayland/wayland_options.h"

namespace {

int parse(std::vector<const char*> args, HackOptions& options, std::string& message)
{
    args.insert(args.begin(), "zintra-wayland");
    return parseWaylandOptions(int(args.size()), args.data(), options, message);
}

TEST(WaylandOptions, TakesTheHackSettings)
{
    HackOptions o;
    std::string message;
    ASSERT_EQ(parse({"--count", "7", "--kinds=0x101", "--trail", "--no-logo", "--seed", "42", "--frames", "30",
                     "--scale", "2"},
                    o, message),
              0)
        << message;
    EXPECT_EQ(o.settings.pictureCount, 7);
    EXPECT_TRUE(o.settings.kindEnabled[0]);
    EXPECT_TRUE(o.settings.kindEnabled[8]);
    EXPECT_FALSE(o.settings.kindEnabled[1]);
    EXPECT_TRUE(o.settings.trail);
    EXPECT_FALSE(o.settings.showLogo);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.frames, 30u);
    EXPECT_EQ(o.scale, 2);
}

TEST(WaylandOptions, RefusesWhatOnlyAnXServerMeans)
{
    struct Case {
        std::vector<const char*> args;
        const char* named;  // in the message
    };
    const Case cases[] = {
        {{"--root"}, "--root"},
        {{"-root"}, "--root"},
        {{"--window-id", "0x400001"}, "--window-id"},
        {{"--display", ":0"}, "--display"},
        {{"--count", "0"}, "--count"},
        {{"--frames"}, "--frames"},
        {{"--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        HackOptions o;
        std::string message;
        EXPECT_EQ(parse(c.args, o, message), 2) << c.named;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
}

TEST(WaylandOptions, UsageNamesNoX11Option)
{
    const std::string usage = waylandUsageText;
    EXPECT_EQ(usage.find("--root"), std::string::npos);
    EXPECT_EQ(usage.find("--window-id"), std::string::npos);
    EXPECT_EQ(usage.find("--display"), std::string::npos);
    for (const char* name : {"--count", "--kinds", "--trail", "--logo", "--scale", "--seed", "--frames", "--help",
                             "--version"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

TEST(PointerTravel, EndsBeyondFourPixelsAcrossPlusDown)
{
    struct Case {
        double dx, dy;
        bool ends;
    };
    const Case cases[] = {{0, 0, false}, {3, 0, false}, {4, 0, false}, {0, -4, false}, {2, 2, false},
                          {4.5, 0, true}, {5, 0, true},  {3, 2, true},   {-3, -2, true}, {0, 100, true}};
    for (const Case& c : cases)
        EXPECT_EQ(pointerTravelEnds(100, 50, 100 + c.dx, 50 + c.dy), c.ends) << c.dx << "," << c.dy;
}

TEST(PendingRects, CollectsUntilFullThenWantsTheWholeFrame)
{
    static PendingRects p;
    clearPending(p);
    const ChangedRect r[3] = {{0, 0, 1, 1}, {2, 2, 4, 4}, {5, 1, 9, 3}};
    addPending(p, r, 3);
    ASSERT_EQ(p.count, 3);
    EXPECT_FALSE(p.whole);
    EXPECT_EQ(p.rects[2].right, 9);
    for (int i = 3; i + 3 <= maxPendingRects; i += 3)
        addPending(p, r, 3);
    EXPECT_FALSE(p.whole);
    addPending(p, r, 3);  // one more tick than there is room for
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(p.count, 0);
    addPending(p, r, 1);  // the whole frame stays pending
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(p.count, 0);
    clearPending(p);
    EXPECT_FALSE(p.whole);
    markWholePending(p);
    EXPECT_TRUE(p.whole);
}

}  // namespace
