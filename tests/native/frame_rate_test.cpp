// --fps: the rate measured over about a second, and its text in the built-in font.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "present/frame_rate.h"

TEST(FrameRate, MeasuredOverAboutASecond)
{
    const struct {
        int64_t periodNs;
        int32_t tenths;
    } cases[] = {
        {16000000, 625},    // the 16 ms tick
        {20000000, 500},
        {33333333, 300},
        {1500000000, 7},    // one frame in 1.5 s
    };
    for (const auto& c : cases) {
        FrameRateMeter meter;
        int64_t now = 5000;
        EXPECT_FALSE(noteFrame(meter, now));
        bool changed = false;
        int frames = 0;
        while (!changed && frames < 1000) {
            now += c.periodNs;
            changed = noteFrame(meter, now);
            ++frames;
        }
        EXPECT_EQ(meter.tenths, c.tenths) << c.periodNs;
        // Measured once the second is over, not before.
        EXPECT_GE(int64_t(frames) * c.periodNs, 1000000000) << c.periodNs;
        EXPECT_LT(int64_t(frames - 1) * c.periodNs, 1000000000) << c.periodNs;
    }
}

TEST(FrameRate, EachRateDrawsItsOwnTextInInkOnPaper)
{
    std::set<std::vector<uint8_t>> pictures;
    for (int32_t tenths : {0, 7, 10, 99, 625, 601, 1000, 9999, 12345}) {
        std::vector<uint8_t> picture(size_t(frameRateTextWidth) * frameRateTextHeight + 3, 9);
        drawFrameRateText(tenths, 1, 0, picture.data(), frameRateTextWidth);
        for (size_t i = 0; i < size_t(frameRateTextWidth) * frameRateTextHeight; ++i)
            ASSERT_TRUE(picture[i] == 0 || picture[i] == 1) << tenths << " at " << i;
        EXPECT_EQ(picture[picture.size() - 1], 9) << "nothing past the picture";
        // The margin is paper all round.
        for (int32_t x = 0; x < frameRateTextWidth; ++x) {
            EXPECT_EQ(picture[size_t(x)], 0);
            EXPECT_EQ(picture[size_t(frameRateTextHeight - 1) * frameRateTextWidth + size_t(x)], 0);
        }
        pictures.insert(picture);
    }
    // 9999 and 12345 both show 999.9.
    EXPECT_EQ(pictures.size(), 8u);
}

TEST(FrameRate, TheInkIsThePalettesBrightestEntry)
{
    uint8_t palette[256][3] = {};
    palette[40][0] = 250, palette[40][1] = 250, palette[40][2] = 250;
    palette[41][0] = 255, palette[41][1] = 255, palette[41][2] = 200;
    EXPECT_EQ(brightestEntry(palette), 40);
}
