// Actor placement, motion, bounces, kind changes and trail, drawn into plain buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/picture_kind.h"
#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"
#include "settings/settings.h"

namespace {

constexpr uint8_t frameFill = 255;
constexpr uint8_t guardByte = 0xA7;
constexpr size_t guardBytes = 4096;

std::vector<int32_t> rollsFrom(uint32_t seed, int count)
{
    RandomSource random;
    seedRandom(random, seed);
    std::vector<int32_t> rolls(static_cast<size_t>(count));
    for (int32_t& r : rolls)
        r = rollRandom(random);
    return rolls;
}

// How many values the stream drew since seeding, found by matching its next four values
// (from a copy, so the stream itself goes on undisturbed).
int drawsSince(RandomSource random, uint32_t seed)
{
    int32_t next[4];
    for (int32_t& v : next)
        v = rollRandom(random);
    const std::vector<int32_t> ref = rollsFrom(seed, 200);
    for (int k = 0; k + 4 <= int(ref.size()); ++k)
        if (std::equal(next, next + 4, ref.begin() + k))
            return k;
    return -1;
}

int32_t bandOfRow(int32_t row) { return (row - firstBandRow) / cellHeight; }

// A marker is drawn wherever a cell lands: one pixel per cell, at (column, 0) of the
// cell, valued 1 + 4 * band + column, so a frame tells which cell was drawn where.
struct Marker {
    int32_t band;
    int32_t column;
    int32_t px;
    int32_t py;
};

class ActorTest : public ::testing::Test {
protected:
    Saver saver = {};
    std::vector<uint8_t> sheet = std::vector<uint8_t>(size_t(sheetWidth) * sheetHeight, 0);
    std::vector<CellShape> shapes = std::vector<CellShape>(sheetCellCount);
    std::vector<uint8_t> frame;
    std::vector<uint8_t> background;
    Actor single[2] = {};

    void SetUp() override
    {
        setDefaultSettings(saver.internals.settings);
        useSheet();
        useCanvas(640, 480);
    }

    // The blit draws what the shapes say each cell draws: measured again after a change.
    void useSheet()
    {
        measureCellShapes(sheet.data(), shapes.data());
        saver.internals.sheet = sheet.data();
        saver.internals.shapes = shapes.data();
    }

    void TearDown() override { destroyScratchHeap(saver.internals.heap); }

    void useCanvas(int32_t width, int32_t height)
    {
        Canvas& canvas = saver.internals.canvas;
        sizeCanvasForClient(canvas, width, height);
        const size_t size = size_t(canvas.pitch) * size_t(canvas.height);
        frame.assign(size + guardBytes, guardByte);
        std::memset(frame.data(), frameFill, size);
        background.assign(size, 200);
        canvas.framePixels = frame.data();
        canvas.background = background.data();
        canvas.fill = 200;  // a background without the logo
    }

    void clearFrame()
    {
        std::memset(frame.data(), frameFill, size_t(saver.internals.canvas.pitch) * size_t(saver.internals.canvas.height));
    }

    bool guardIntact() const
    {
        const size_t size = size_t(saver.internals.canvas.pitch) * size_t(saver.internals.canvas.height);
        for (size_t k = size; k < frame.size(); ++k)
            if (frame[k] != guardByte)
                return false;
        return true;
    }

    void useMarkerSheet()
    {
        std::fill(sheet.begin(), sheet.end(), 0);
        for (int32_t band = 0; band < bandCount; ++band)
            for (int32_t column = 0; column < cellColumns; ++column)
                sheet[size_t(firstBandRow + band * cellHeight) * sheetWidth + column * cellWidth + column] =
                    uint8_t(1 + 4 * band + column);
        useSheet();
    }

    std::vector<Marker> findMarkers() const
    {
        const Canvas& canvas = saver.internals.canvas;
        std::vector<Marker> found;
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x) {
                const uint8_t v = frame[size_t(y) * canvas.pitch + x];
                if (v == frameFill)
                    continue;
                const int32_t band = (v - 1) / 4, column = (v - 1) % 4;
                found.push_back({band, column, x - column, y});
            }
        return found;
    }

    // One hand-made actor as the saver's only actor, its ring full of its position.
    Actor& placeActor(float x, float y, float vx, float vy, int32_t kind, int32_t crestVariant = 0)
    {
        Actor& a = single[0];
        a = Actor{};
        a.x = x;
        a.y = y;
        a.vx = vx;
        a.vy = vy;
        a.kind = kind;
        a.crestVariant = crestVariant;
        for (int k = 0; k < trailSlots; ++k) {
            a.trailX[k] = x;
            a.trailY[k] = y;
        }
        saver.internals.actors = single;
        saver.internals.settings.pictureCount = 1;
        return a;
    }

    void enableKinds(uint32_t mask)
    {
        applyKindMask(saver.internals.settings, mask);
        saver.internals.enabledKindCount = countEnabledKinds(saver.internals.settings);
    }
};

TEST(SpeedMagnitude, AllFortyValuesAreTheRoundedSinglePrecisionResults)
{
    // Worked out separately: float32(1 - t * float32(-0.2)).
    const double expected[40] = {
        1.0, 1.2000000476837158, 1.399999976158142, 1.600000023841858, 1.7999999523162842,
        2.0, 2.200000047683716, 2.4000000953674316, 2.5999999046325684, 2.799999952316284,
        3.0, 3.200000047683716, 3.4000000953674316, 3.6000001430511475, 3.799999952316284,
        4.0, 4.199999809265137, 4.400000095367432, 4.599999904632568, 4.800000190734863,
        5.0, 5.200000286102295, 5.400000095367432, 5.599999904632568, 5.800000190734863,
        6.0, 6.200000286102295, 6.400000095367432, 6.599999904632568, 6.800000190734863,
        7.0, 7.200000286102295, 7.400000095367432, 7.599999904632568, 7.800000190734863,
        8.0, 8.199999809265137, 8.40000057220459, 8.600000381469727, 8.800000190734863,
    };
    for (int32_t t = 0; t < 40; ++t)
        EXPECT_EQ(double(speedMagnitude(t)), expected[t]) << "t = " << t;
}

TEST(SpeedMagnitude, FiveValuesSitOneUlpAboveTheNearestSingle)
{
    struct Case {
        int32_t t;
        double nearest;  // the single-precision number nearest to 1 + 0.2 t
    };
    const Case cases[] = {
        {13, 3.5999999046325684}, {21, 5.199999809265137}, {26, 6.199999809265137},
        {31, 7.199999809265137},  {37, 8.399999618530273},
    };
    for (const Case& c : cases)
        EXPECT_EQ(speedMagnitude(c.t), std::nextafter(float(c.nearest), 100.0f)) << "t = " << c.t;
    EXPECT_EQ(double(speedMagnitude(13)), 3.6000001430511475);
    // Every other t lands on the nearest single.
    for (int32_t t = 0; t < 40; ++t) {
        if (t == 13 || t == 21 || t == 26 || t == 31 || t == 37)
            continue;
        EXPECT_EQ(speedMagnitude(t), float(double(5 + t) / 5.0)) << "t = " << t;
    }
}

TEST_F(ActorTest, PickKindWalksTheEnabledKindsAndDrawsOnce)
{
    struct Case {
        uint32_t mask;
        uint32_t seed;
        int32_t kind;  // worked out separately from the seed's first value
    };
    const Case cases[] = {
        {0x001, 7, Crest},       // one kind: the draw still happens
        {0xFFF, 1, Cherry},      // 41 mod 12 = 5
        {0xFFF, 12345, Crest},   // 7584 mod 12 = 0
        {0x810, 3, Bell},        // Bell, Chance: the first
        {0x810, 4, Chance},      // the second, walking past seven disabled kinds
        {0x0A5, 99, Seven},      // Crest, Seven, Cherry, Replay: the second
        {0x800, 5, Chance},      // last kind alone
        {0x1800, 5, Chance},     // the "all" flag is not a kind
    };
    for (const Case& c : cases) {
        enableKinds(c.mask);
        seedRandom(saver.internals.random, c.seed);
        EXPECT_EQ(pickKind(saver), c.kind) << "mask " << std::hex << c.mask;
        EXPECT_EQ(drawsSince(saver.internals.random, c.seed), 1) << "mask " << std::hex << c.mask;
    }
}

TEST_F(ActorTest, PickKindWithoutEnabledKindsYieldsCrest)
{
    enableKinds(0);
    seedRandom(saver.internals.random, 5);
    EXPECT_EQ(pickKind(saver), Crest);
}

TEST_F(ActorTest, InitActorsCountsOnlyTheTwelveKindFlags)
{
    struct Case {
        uint32_t mask;
        int32_t count;
    };
    const Case cases[] = {
        {0x001, 1}, {0xFFF, pictureKindCount}, {0x1FFF, pictureKindCount}, {0x1001, 1}, {0x0A5, 4}};
    for (const Case& c : cases) {
        applyKindMask(saver.internals.settings, c.mask);
        saver.internals.enabledKindCount = -1;
        ASSERT_TRUE(initActors(saver));
        EXPECT_EQ(saver.internals.enabledKindCount, c.count) << "mask " << std::hex << c.mask;
    }
}

// Placements computed separately for two seeds on a 640 by 480 canvas, five actors of
// the kinds Crest, Seven, Cherry and Replay: each actor's kind, crest variant, whole
// position and speeds, and the stream's next value once all five are placed, so that
// no draw is missing or extra.
TEST_F(ActorTest, SeededPlacementsMatchAnIndependentComputation)
{
    struct Placed {
        int32_t kind, crestVariant;
        double x, y, vx, vy;
    };
    struct Expected {
        uint32_t seed;
        Placed actor[5];
        int32_t nextRoll;
    };
    const Expected runs[] = {
        {1,
         {{Seven, 0, 227.0, 334.0, -5.0, 1.7999999523162842},
          {Cherry, 0, 82.0, 89.0, -6.0, -1.2000000476837158},
          {Seven, 0, 11.0, 370.0, -5.400000095367432, -2.200000047683716},
          {Crest, 2, 153.0, 292.0, -5.400000095367432, 6.200000286102295},
          {Replay, 0, 167.0, 351.0, 3.200000047683716, 2.799999952316284}},
         25667},
        {12345,
         {{Crest, 0, 355.0, 0.0, -6.599999904632568, -6.400000095367432},
          {Crest, 0, 79.0, 175.0, 1.600000023841858, 5.800000190734863},
          {Cherry, 0, 136.0, 200.0, 6.800000190734863, 4.0},
          {Crest, 0, 405.0, 26.0, 6.599999904632568, 2.799999952316284},
          {Crest, 1, 90.0, 0.0, 4.199999809265137, 3.6000001430511475}},
         28374},
    };
    for (const Expected& run : runs) {
        saver.internals.settings.pictureCount = 5;
        applyKindMask(saver.internals.settings, 0x0A5);
        seedRandom(saver.internals.random, run.seed);
        ASSERT_TRUE(initActors(saver));
        for (int32_t i = 0; i < 5; ++i) {
            const Actor& a = saver.internals.actors[i];
            const Placed& want = run.actor[i];
            SCOPED_TRACE(testing::Message() << "seed " << run.seed << " actor " << i);
            EXPECT_EQ(a.kind, want.kind);
            EXPECT_EQ(a.crestVariant, want.crestVariant);
            EXPECT_EQ(double(a.x), want.x);
            EXPECT_EQ(double(a.y), want.y);
            EXPECT_EQ(double(a.vx), want.vx);
            EXPECT_EQ(double(a.vy), want.vy);
            for (int s = 0; s < trailSlots; ++s) {
                EXPECT_EQ(double(a.trailX[s]), want.x);
                EXPECT_EQ(double(a.trailY[s]), want.y);
            }
            EXPECT_EQ(a.trailIndex, 0);
        }
        EXPECT_EQ(rollRandom(saver.internals.random), run.nextRoll) << "seed " << run.seed;
        destroyScratchHeap(saver.internals.heap);
    }
}

TEST_F(ActorTest, InitialPositionsAreWholeAndInsideTheSmallestCanvas)
{
    saver.internals.settings.pictureCount = 20;
    applyKindMask(saver.internals.settings, 0xFFF);
    int32_t maxX = 0, maxY = 0;
    for (uint32_t seed = 0; seed < 300; ++seed) {
        seedRandom(saver.internals.random, seed * 2654435761u);
        ASSERT_TRUE(initActors(saver));
        for (int32_t i = 0; i < 20; ++i) {
            const Actor& a = saver.internals.actors[i];
            ASSERT_EQ(a.x, std::floor(a.x));
            ASSERT_EQ(a.y, std::floor(a.y));
            ASSERT_GE(a.x, 0.0f);
            ASSERT_LE(a.x, 479.0f);
            ASSERT_GE(a.y, 0.0f);
            ASSERT_LE(a.y, 374.0f);
            ASSERT_NE(a.vx, 0.0f);
            ASSERT_NE(a.vy, 0.0f);
            maxX = std::max(maxX, int32_t(a.x));
            maxY = std::max(maxY, int32_t(a.y));
        }
        destroyScratchHeap(saver.internals.heap);
    }
    // 6000 placements reach the far ends of both ranges.
    EXPECT_EQ(maxX, 479);
    EXPECT_EQ(maxY, 374);
}

// A whole run computed separately (single-precision stores of exact double sums)
// for seed 2024 on a 1024 by 768 canvas, three actors, kinds Crest, Seven, Cherry, Replay.
TEST_F(ActorTest, SeededRunMatchesAnIndependentSimulation)
{
    struct State {
        double x, y, vx, vy;
        int32_t kind, crestVariant;
    };
    struct Checkpoint {
        int step;
        State actor[3];
    };
    const Checkpoint checkpoints[] = {
        {0,
         {{721.0, 76.0, 4.400000095367432, -3.0, 0, 2},
          {811.0, 77.0, -6.400000095367432, 2.799999952316284, 2, 0},
          {563.0, 445.0, 6.599999904632568, -2.5999999046325684, 2, 0}}},
        {1,
         {{725.4000244140625, 73.0, 4.400000095367432, -3.0, 0, 2},
          {804.5999755859375, 79.80000305175781, -6.400000095367432, 2.799999952316284, 2, 0},
          {569.5999755859375, 442.3999938964844, 6.599999904632568, -2.5999999046325684, 2, 0}}},
        {1000,
         {{507.0, 659.7999877929688, -3.0, -3.200000047683716, 2, 0},
          {44.79902648925781, 344.40216064453125, -6.400000095367432, -1.7999999523162842, 0, 0},
          {618.8001098632812, 57.99802017211914, 3.4000000953674316, -2.200000047683716, 2, 3}}},
        {5000,
         {{26.400001525878906, 114.0, 8.800000190734863, -1.0, 0, 0},
          {744.798095703125, 134.0, 2.799999952316284, 2.0, 0, 0},
          {471.4031982421875, 420.0, -2.5999999046325684, 5.0, 2, 0}}},
    };
    useCanvas(1024, 768);
    saver.internals.settings.pictureCount = 3;
    applyKindMask(saver.internals.settings, 0x0A5);
    seedRandom(saver.internals.random, 2024);
    ASSERT_TRUE(initActors(saver));
    int step = 0;
    for (const Checkpoint& c : checkpoints) {
        for (; step < c.step; ++step)
            for (int32_t i = 0; i < 3; ++i)
                stepActor(saver, i);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "step " << c.step << " actor " << i);
            EXPECT_EQ(double(saver.internals.actors[i].x), c.actor[i].x);
            EXPECT_EQ(double(saver.internals.actors[i].y), c.actor[i].y);
            EXPECT_EQ(double(saver.internals.actors[i].vx), c.actor[i].vx);
            EXPECT_EQ(double(saver.internals.actors[i].vy), c.actor[i].vy);
            EXPECT_EQ(saver.internals.actors[i].kind, c.actor[i].kind);
            EXPECT_EQ(saver.internals.actors[i].crestVariant, c.actor[i].crestVariant);
        }
    }
    // The same simulation drew 5948 as the next value after 5000 steps.
    EXPECT_EQ(rollRandom(saver.internals.random), 5948);
}

struct BounceCase {
    const char* name;
    int32_t width, height;
    float x, y, vx, vy;
    float wantX, wantY;
    int horizontal;  // sign of the redrawn vx, 0 when vx is kept
    int vertical;    // sign of the redrawn vy, 0 when vy is kept
};

// With one kind enabled, every bounce draws: the speeds, horizontal first, then the kind.
TEST_F(ActorTest, EdgesClampRedrawTheSpeedAwayAndPickOneKind)
{
    const float justBelow480 = 478.79998779296875f;  // + 1.2f is below 480 but rounds to it
    const float justBelow375 = 373.79998779296875f;
    const BounceCase cases[] = {
        {"middle", 640, 480, 100.0f, 100.0f, 2.5f, -1.5f, 102.5f, 98.5f, 0, 0},
        {"right, sum on the edge", 640, 480, 472.0f, 50.0f, 8.0f, 1.0f, 480.0f, 51.0f, -1, 0},
        {"right, past the edge", 640, 480, 479.5f, 50.0f, 3.0f, 1.0f, 480.0f, 51.0f, -1, 0},
        {"right, sum only rounds to the edge", 640, 480, justBelow480, 50.0f, speedMagnitude(1), 1.0f, 480.0f, 51.0f, 0, 0},
        {"right on 1024", 1024, 768, 860.0f, 50.0f, 4.4f, 1.0f, 864.0f, 51.0f, -1, 0},
        {"left, below zero", 640, 480, 0.5f, 50.0f, -1.0f, 1.0f, 0.0f, 51.0f, 1, 0},
        {"left, exactly zero", 640, 480, 1.0f, 50.0f, -1.0f, 1.0f, 0.0f, 51.0f, 0, 0},
        {"bottom, sum on the edge", 640, 480, 50.0f, 370.0f, 1.0f, 5.0f, 51.0f, 375.0f, 0, -1},
        {"bottom, rounded store reaches the edge", 640, 480, 50.0f, justBelow375, 1.0f, speedMagnitude(1), 51.0f, 375.0f, 0, -1},
        {"bottom on 1024x768", 1024, 768, 50.0f, 660.0f, 1.0f, 6.8f, 51.0f, 663.0f, 0, -1},
        {"top, below zero", 640, 480, 50.0f, 2.0f, 1.0f, -3.0f, 51.0f, 0.0f, 0, 1},
        {"top, exactly zero", 640, 480, 50.0f, 1.0f, 1.0f, -1.0f, 51.0f, 0.0f, 0, 0},
        {"bottom-right corner", 640, 480, 479.0f, 374.0f, 2.0f, 2.0f, 480.0f, 375.0f, -1, -1},
        {"top-left corner", 640, 480, 0.5f, 0.5f, -1.0f, -1.0f, 0.0f, 0.0f, 1, 1},
        {"top-right corner", 640, 480, 479.0f, 0.5f, 2.0f, -1.0f, 480.0f, 0.0f, -1, 1},
        {"bottom-left corner", 1024, 768, 0.25f, 662.0f, -8.8f, 1.5f, 0.0f, 663.0f, 1, -1},
    };
    const uint32_t seed = 77;
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        useCanvas(c.width, c.height);
        enableKinds(1u << Bell);
        placeActor(c.x, c.y, c.vx, c.vy, Bell);
        seedRandom(saver.internals.random, seed);
        stepActor(saver, 0);
        const int draws = drawsSince(saver.internals.random, seed);
        const Actor& a = single[0];
        const std::vector<int32_t> r = rollsFrom(seed, 4);

        EXPECT_EQ(a.x, c.wantX);
        EXPECT_EQ(a.y, c.wantY);
        int next = 0;
        EXPECT_EQ(a.vx, c.horizontal ? float(c.horizontal) * speedMagnitude(r[next++] % 40) : c.vx);
        EXPECT_EQ(a.vy, c.vertical ? float(c.vertical) * speedMagnitude(r[next++] % 30) : c.vy);
        const bool bounced = c.horizontal || c.vertical;
        EXPECT_EQ(draws, next + (bounced ? 1 : 0));
        EXPECT_EQ(a.kind, Bell);
        EXPECT_EQ(a.crestVariant, 0);
    }
}

TEST_F(ActorTest, SumThatRoundsOntoTheRightEdgeBouncesOneStepLater)
{
    enableKinds(1u << Boy);
    placeActor(478.79998779296875f, 100.0f, speedMagnitude(1), 1.0f, Bell);
    ASSERT_LT(double(single[0].x) + double(single[0].vx), 480.0);
    seedRandom(saver.internals.random, 3);
    stepActor(saver, 0);
    EXPECT_EQ(single[0].x, 480.0f);
    EXPECT_EQ(single[0].vx, speedMagnitude(1));
    EXPECT_EQ(single[0].kind, Bell);
    EXPECT_EQ(drawsSince(saver.internals.random, 3), 0);

    seedRandom(saver.internals.random, 3);
    stepActor(saver, 0);
    const std::vector<int32_t> r = rollsFrom(3, 2);
    EXPECT_EQ(single[0].x, 480.0f);
    EXPECT_EQ(single[0].vx, -speedMagnitude(r[0] % 40));
    EXPECT_EQ(single[0].kind, Boy);
}

TEST_F(ActorTest, KindChangeDrawsAVariantOnlyWhenCrestIsChosen)
{
    struct Case {
        const char* name;
        uint32_t mask;
        uint32_t seed;
        float x, y, vx, vy;  // one edge or a corner
        int32_t startVariant;
        int32_t wantKind;
        int speedDraws;
        bool variantDrawn;
    };
    const Case cases[] = {
        // Crest alone: Crest again, yet a new variant (25795 mod 4 = 3).
        {"crest alone, right edge", 0x001, 12345, 479.0f, 50.0f, 2.0f, 1.0f, 1, Crest, 1, true},
        // Corner: vx, vy, kind, variant (26500 mod 4 = 0).
        {"crest alone, corner", 0x001, 1, 479.0f, 374.0f, 2.0f, 2.0f, 2, Crest, 2, true},
        // Four kinds; 19164 mod 4 = 0 picks Crest.
        {"four kinds, Crest chosen", 0x0A5, 12345, 479.0f, 50.0f, 2.0f, 1.0f, 1, Crest, 1, true},
        // 29739 mod 4 = 3 picks Replay; the variant is left as it was.
        {"four kinds, Replay chosen", 0x0A5, 0xFFFFFFFF, 479.0f, 50.0f, 2.0f, 1.0f, 2, Replay, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enableKinds(c.mask);
        placeActor(c.x, c.y, c.vx, c.vy, Crest, c.startVariant);
        seedRandom(saver.internals.random, c.seed);
        stepActor(saver, 0);
        const int draws = drawsSince(saver.internals.random, c.seed);
        const std::vector<int32_t> r = rollsFrom(c.seed, 4);
        EXPECT_EQ(single[0].kind, c.wantKind);
        if (c.variantDrawn) {
            ASSERT_NE(r[c.speedDraws + 1] % 4, c.startVariant) << "fixture would not show a redraw";
        }
        const int32_t variant = c.variantDrawn ? r[c.speedDraws + 1] % 4 : c.startVariant;
        EXPECT_EQ(single[0].crestVariant, variant);
        EXPECT_EQ(draws, c.speedDraws + 1 + (c.variantDrawn ? 1 : 0));
    }
}

TEST_F(ActorTest, PositionsDrawAtTheirWholePart)
{
    useMarkerSheet();
    enableKinds(1u << Bell);
    placeActor(11.4f, 1.4f, 1.5f, -1.0f, Bell);  // moves to 12.9, 0.4
    stepActor(saver, 0);
    const std::vector<Marker> found = findMarkers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].band, bandOfRow(kindBandRow[Bell]));
    EXPECT_EQ(found[0].column, 0);
    EXPECT_EQ(found[0].px, 12);
    EXPECT_EQ(found[0].py, 0);
}

// Along a straight path p_k, afterimage of lag L after step k shows p_max(k - L + 1, 0).
TEST_F(ActorTest, TrailFollowsThePathWithLagsTwelveEightAndFour)
{
    useMarkerSheet();
    useCanvas(1024, 768);
    saver.internals.settings.trail = 1;
    enableKinds(1u << Bell);
    const float x0 = 10.0f, y0 = 20.0f, vx = 2.5f, vy = 1.5f;
    placeActor(x0, y0, vx, vy, Bell);
    auto pathX = [&](int k) { return int32_t(x0 + vx * float(k)); };
    auto pathY = [&](int k) { return int32_t(y0 + vy * float(k)); };
    const int32_t lagOfColumn[4] = {0, 4, 8, 12};
    for (int k = 1; k <= 40; ++k) {
        clearFrame();
        stepActor(saver, 0);
        const std::vector<Marker> found = findMarkers();
        ASSERT_EQ(found.size(), 4u) << "step " << k;
        for (const Marker& m : found) {
            const int lag = lagOfColumn[m.column];
            const int shown = lag == 0 ? k : std::max(k - lag + 1, 0);
            EXPECT_EQ(m.band, bandOfRow(kindBandRow[Bell]));
            EXPECT_EQ(m.px, pathX(shown)) << "step " << k << " column " << m.column;
            EXPECT_EQ(m.py, pathY(shown)) << "step " << k << " column " << m.column;
        }
    }
}

TEST_F(ActorTest, AfterAKindChangeTheWholeTrailShowsTheNewKind)
{
    useMarkerSheet();
    saver.internals.settings.trail = 1;
    enableKinds(1u << Boy);
    placeActor(430.0f, 100.0f, 2.5f, 1.0f, Bell);  // reaches x = 480 at step 20
    for (int k = 1; k < 20; ++k)
        stepActor(saver, 0);
    clearFrame();
    stepActor(saver, 0);
    ASSERT_EQ(single[0].kind, Boy);
    const std::vector<Marker> found = findMarkers();
    ASSERT_EQ(found.size(), 4u);
    const int32_t lagOfColumn[4] = {0, 4, 8, 12};
    for (const Marker& m : found) {
        EXPECT_EQ(m.band, bandOfRow(kindBandRow[Boy])) << "column " << m.column;
        const int shown = m.column == 0 ? 20 : 20 - lagOfColumn[m.column] + 1;
        EXPECT_EQ(m.px, m.column == 0 ? 480 : int32_t(430.0f + 2.5f * float(shown))) << "column " << m.column;
        EXPECT_EQ(m.py, 100 + shown) << "column " << m.column;
    }
}

TEST_F(ActorTest, WithTrailOffOnlyThePictureIsDrawnAndTheRingKeepsItsStart)
{
    useMarkerSheet();
    saver.internals.settings.trail = 0;
    saver.internals.settings.pictureCount = 3;
    applyKindMask(saver.internals.settings, 0xFFF);
    seedRandom(saver.internals.random, 4242);
    ASSERT_TRUE(initActors(saver));
    const Actor start[3] = {saver.internals.actors[0], saver.internals.actors[1], saver.internals.actors[2]};
    for (int tick = 0; tick < 300; ++tick) {
        clearFrame();
        for (int32_t i = 0; i < 3; ++i)
            stepActor(saver, i);
        const std::vector<Marker> found = findMarkers();
        ASSERT_FALSE(found.empty());
        for (const Marker& m : found)
            ASSERT_EQ(m.column, 0) << "tick " << tick;
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NE(saver.internals.actors[i].x, start[i].x);
        EXPECT_EQ(std::memcmp(saver.internals.actors[i].trailX, start[i].trailX, sizeof start[i].trailX), 0);
        EXPECT_EQ(std::memcmp(saver.internals.actors[i].trailY, start[i].trailY, sizeof start[i].trailY), 0);
        EXPECT_EQ(saver.internals.actors[i].trailIndex, 0);
    }
}

// Twenty actors with the trail on; every drawn cell must lie inside the canvas.
TEST_F(ActorTest, LongRunsStayInsideTheCanvas)
{
    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{640, 480}, Size{1023, 767}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        useCanvas(size.width, size.height);
        std::fill(sheet.begin(), sheet.end(), 1);  // every cell pixel written
        useSheet();
        saver.internals.settings.pictureCount = 20;
        saver.internals.settings.trail = 1;
        applyKindMask(saver.internals.settings, 0xFFF);
        seedRandom(saver.internals.random, size.width * 31u);
        ASSERT_TRUE(initActors(saver));
        const float right = float(size.width - 160), bottom = float(size.height - 105);
        int hits[4] = {};  // right, left, bottom, top
        for (int tick = 0; tick < 3000; ++tick) {
            composeFrame(saver);
            for (int32_t i = 0; i < 20; ++i) {
                const Actor& a = saver.internals.actors[i];
                ASSERT_TRUE(a.x >= 0.0f && a.x <= right) << "tick " << tick << " x " << a.x;
                ASSERT_TRUE(a.y >= 0.0f && a.y <= bottom) << "tick " << tick << " y " << a.y;
                for (int s = 0; s < trailSlots; ++s) {
                    ASSERT_TRUE(a.trailX[s] >= 0.0f && a.trailX[s] <= right);
                    ASSERT_TRUE(a.trailY[s] >= 0.0f && a.trailY[s] <= bottom);
                }
                const float speedX = std::fabs(a.vx), speedY = std::fabs(a.vy);
                ASSERT_TRUE(speedX >= 1.0f && speedX <= speedMagnitude(39));
                ASSERT_TRUE(speedY >= 1.0f && speedY <= speedMagnitude(29));
                ASSERT_TRUE(a.kind >= 0 && a.kind < pictureKindCount);
                ASSERT_TRUE(a.crestVariant >= 0 && a.crestVariant < 4);
                hits[0] += a.x == right;
                hits[1] += a.x == 0.0f;
                hits[2] += a.y == bottom;
                hits[3] += a.y == 0.0f;
            }
        }
        ASSERT_TRUE(guardIntact());
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_GT(hits[edge], 20) << "edge " << edge;
    }
}

// Cells filled with 1 + 4 * band + column, except a transparent stripe at cell x 150 to 159.
TEST_F(ActorTest, LaterActorsAndNewerAfterimagesAreOnTop)
{
    for (int32_t band = 0; band < bandCount; ++band)
        for (int32_t row = 0; row < cellHeight; ++row)
            for (int32_t column = 0; column < cellColumns; ++column)
                for (int32_t x = 0; x < cellWidth; ++x)
                    sheet[size_t(firstBandRow + band * cellHeight + row) * sheetWidth + column * cellWidth + x] =
                        x < 150 ? uint8_t(1 + 4 * band + column) : 0;
    useSheet();
    saver.internals.settings.trail = 1;
    saver.internals.settings.pictureCount = 2;
    enableKinds(1u << Bell);
    Actor pair[2] = {};
    // After one step both rings have written slot 0; lags 12, 8, 4 read slots 5, 9, 13.
    auto setUp = [](Actor& a, float x, float y, int32_t kind, const float trail[3][2]) {
        a.x = x - 1.0f;
        a.y = y - 1.0f;
        a.vx = 1.0f;
        a.vy = 1.0f;
        a.kind = kind;
        const int slots[3] = {5, 9, 13};
        for (int k = 0; k < 3; ++k) {
            a.trailX[slots[k]] = trail[k][0];
            a.trailY[slots[k]] = trail[k][1];
        }
    };
    const float trail0[3][2] = {{70, 100}, {80, 100}, {90, 100}};
    const float trail1[3][2] = {{180, 120}, {400, 300}, {420, 310}};
    setUp(pair[0], 100, 100, Bell, trail0);
    setUp(pair[1], 200, 150, Boy, trail1);
    saver.internals.actors = pair;
    composeFrame(saver);

    const uint8_t bell = uint8_t(1 + 4 * bandOfRow(kindBandRow[Bell]));
    const uint8_t boy = uint8_t(1 + 4 * bandOfRow(kindBandRow[Boy]));
    struct Probe {
        int32_t x, y;
        uint8_t value;
        const char* why;
    };
    const Probe probes[] = {
        {75, 110, uint8_t(bell + 3), "oldest afterimage alone"},
        {85, 110, uint8_t(bell + 2), "lag 8 over lag 12"},
        {95, 110, uint8_t(bell + 1), "lag 4 over lag 8"},
        {120, 110, bell, "picture over its afterimages"},
        {255, 110, 200, "transparent stripe shows the background"},
        {60, 110, 200, "untouched background"},
        {190, 130, uint8_t(boy + 3), "actor 1's oldest afterimage over actor 0's picture"},
        {210, 160, boy, "actor 1's picture"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(frame[size_t(p.y) * saver.internals.canvas.pitch + p.x], p.value) << p.why;
}

}  // namespace
