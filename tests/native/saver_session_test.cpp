// The saver session every front end drives: what input ends a run, when it rests, the
// frame limit, and which instances a new layout keeps.
#include "session/saver_session.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Settings someSettings()
{
    Settings s = {};
    setDefaultSettings(s);
    s.pictureCount = 5;
    s.trail = 1;
    return s;
}

struct SessionFixture : ::testing::Test {
    SaverSession session = {};
    void open(const SessionRules& rules) { ASSERT_TRUE(openSession(session, someSettings(), 42, rules)); }
    void TearDown() override { closeSession(session); }
};

}  // namespace

TEST(SessionEnding, EveryInputButAModifierAloneAndSmallTravelEnds)
{
    const struct {
        UserInput input;
        bool endsOnWindows;  // modifierAloneEnds
        bool endsElsewhere;
    } cases[] = {
        {UserInput::key, true, true},         {UserInput::modifierKey, true, false},
        {UserInput::button, true, true},      {UserInput::scroll, true, true},
        {UserInput::touch, true, true},       {UserInput::focusLost, true, true},
    };
    for (const auto& c : cases)
        for (const bool windows : {true, false}) {
            PointerStart start = {};
            EXPECT_EQ(inputEndsRun(EndingRule{windows}, start, c.input), windows ? c.endsOnWindows : c.endsElsewhere)
                << int(c.input) << " windows " << windows;
        }
}

TEST(SessionEnding, PointerTravelCountsFromTheFirstPositionSeenInDevicePixels)
{
    const struct {
        double dx, dy;
        bool ends;
    } cases[] = {{0, 0, false}, {3, 0, false}, {4, 0, false},  {0, -4, false}, {2, 2, false},
                 {4.5, 0, true}, {5, 0, true}, {3, 2, true},   {-3, -2, true}, {0, 100, true}};
    for (const auto& c : cases) {
        PointerStart start = {};
        EXPECT_FALSE(inputEndsRun(EndingRule{}, start, UserInput::pointerAt, 100, 50));  // only the start
        EXPECT_EQ(inputEndsRun(EndingRule{}, start, UserInput::pointerAt, 100 + c.dx, 50 + c.dy), c.ends)
            << c.dx << "," << c.dy;
        EXPECT_EQ(start.x, 100);
    }
}

TEST_F(SessionFixture, ItRestsWhileUnseenOrUnansweredAndGoesOnWithoutTheMissedTicks)
{
    open(SessionRules{FitRule::keepShape, EndingRule{}, 0});
    std::string message;
    ASSERT_TRUE(placeSession(session, {0, 0, 800, 600}, 96, nullptr, 0, message));
    int64_t now = 1000000;
    EXPECT_EQ(sessionTicksDue(session, now), 1);
    EXPECT_EQ(sessionWakeUs(session, now), now + tickPeriodUs);

    // Unseen for two reasons: no ticks and no wake-up until both have ended.
    EXPECT_FALSE(noteUnseen(session, displayOff, true));
    EXPECT_FALSE(noteUnseen(session, windowHidden, true));
    now += 500000;
    EXPECT_EQ(sessionTicksDue(session, now), 0);
    EXPECT_EQ(sessionWakeUs(session, now), -1);
    EXPECT_FALSE(noteUnseen(session, displayOff, false));
    EXPECT_EQ(sessionTicksDue(session, now), 0);
    EXPECT_TRUE(noteUnseen(session, windowHidden, false));  // seen again
    EXPECT_EQ(sessionTicksDue(session, now), 1);             // at once, not 31 missed ones

    // A frame handed over and never taken: it composes for a while, then rests.
    noteFrameHanded(session, now);
    noteFrameHanded(session, now + 50000);  // the oldest unanswered one counts
    EXPECT_EQ(sessionWakeUs(session, now), now + tickPeriodUs);
    EXPECT_EQ(sessionTicksDue(session, now + unansweredFrameRestUs - 1), 6);  // since the tick at now
    EXPECT_EQ(sessionTicksDue(session, now + unansweredFrameRestUs), 0);
    EXPECT_EQ(sessionWakeUs(session, now + unansweredFrameRestUs), -1);
    // Taken at last: a tick at once.
    now += 3000000;
    noteFrameTaken(session, now);
    EXPECT_EQ(sessionTicksDue(session, now), 1);
    // Frames taken in time never disturb the clock.
    noteFrameHanded(session, now + 1000);
    noteFrameTaken(session, now + 9000);
    EXPECT_EQ(sessionTicksDue(session, now + 9000), 0);
    EXPECT_EQ(sessionTicksDue(session, now + tickPeriodUs), 1);
}

TEST_F(SessionFixture, AFrameLimitHoldsTheLastFrameOfEachInstance)
{
    open(SessionRules{FitRule::keepShape, EndingRule{}, 3});
    std::string message;
    ASSERT_TRUE(placeSession(session, {0, 0, 1024, 768}, 96, nullptr, 0, message));
    int64_t now = 0;
    int composed = 0;
    for (int k = 0; k < 20; ++k, now += tickPeriodUs)
        for (int t = sessionTicksDue(session, now); t > 0; --t, ++composed)
            composeSessionTick(session);
    EXPECT_EQ(composed, 3);
    EXPECT_EQ(session.instances[0].ticks, 3u);
    EXPECT_FALSE(sessionComposes(session, now));
    EXPECT_EQ(sessionWakeUs(session, now), -1);

    // The held frame is the third one of a saver made alone with the same seed.
    PictureSheet sheet = {};
    ASSERT_TRUE(unpackSheet(sheet));
    Saver alone = {};
    ASSERT_TRUE(makeSaver(alone, sheet, someSettings(), 42, 1024, 768));
    for (int t = 0; t < 3; ++t)
        composeNextFrame(alone);
    const FrameView a = saverFrame(alone), b = saverFrame(session.instances[0].saver);
    ASSERT_EQ(a.height, b.height);
    for (int32_t y = 0; y < a.height; ++y)
        ASSERT_EQ(std::memcmp(a.pixels + y * a.pitch, b.pixels + y * b.pitch, size_t(a.width)), 0) << y;
    releaseSaver(alone);
    releaseSheet(sheet);
}

TEST_F(SessionFixture, ANewLayoutKeepsTheInstancesWhosePlaceIsUnchanged)
{
    open(SessionRules{FitRule::keepShape, EndingRule{}, 0});
    std::string message;
    const ListedMonitor two[] = {{{0, 0, 1024, 768}, 96, true}, {{1024, 0, 800, 600}, 96, false}};
    ASSERT_TRUE(placeSession(session, {0, 0, 1824, 768}, 96, two, 2, message));
    ASSERT_EQ(session.count, 2);
    EXPECT_TRUE(session.instances[0].fresh);
    EXPECT_TRUE(session.instances[1].fresh);
    composeSessionTick(session);
    composeSessionTick(session);

    // The second monitor grows: the primary keeps its saver and its ticks.
    const ListedMonitor grown[] = {{{0, 0, 1024, 768}, 96, true}, {{1024, 0, 1280, 720}, 96, false}};
    ASSERT_TRUE(placeSession(session, {0, 0, 2304, 768}, 96, grown, 2, message));
    EXPECT_FALSE(session.instances[0].fresh);
    EXPECT_EQ(session.instances[0].ticks, 2u);
    EXPECT_TRUE(session.instances[1].fresh);
    EXPECT_EQ(session.instances[1].ticks, 0u);
    EXPECT_EQ(session.instances[1].place.clientWidth, 1280);

    // One monitor left: the second instance is gone; cleared first, every one is new.
    ASSERT_TRUE(placeSession(session, {0, 0, 1024, 768}, 96, grown, 1, message));
    EXPECT_EQ(session.count, 1);
    EXPECT_FALSE(session.instances[1].made);
    clearSessionInstances(session);
    ASSERT_TRUE(placeSession(session, {0, 0, 1024, 768}, 96, grown, 1, message));
    EXPECT_TRUE(session.instances[0].fresh);

    // A canvas that cannot be had: nothing left running, and why.
    EXPECT_FALSE(placeSession(session, {0, 0, 65536, 40000}, 96, nullptr, 0, message));
    EXPECT_EQ(session.count, 0);
    EXPECT_EQ(message, "no memory for a 65536x40000 canvas");
}

TEST_F(SessionFixture, InputEndsTheRunByTheRule)
{
    open(SessionRules{FitRule::stretch, EndingRule{true}, 0});
    EXPECT_FALSE(noteUserInput(session, UserInput::pointerAt, 10, 10));
    EXPECT_FALSE(noteUserInput(session, UserInput::pointerAt, 12, 12));
    EXPECT_FALSE(session.ended);
    EXPECT_TRUE(noteUserInput(session, UserInput::modifierKey));
    EXPECT_TRUE(session.ended);
}
