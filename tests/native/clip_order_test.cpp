// The claim that a clip list goes down in bands, which the X server checks and refuses
// with an error when it is false.
#include <gtest/gtest.h>

#include <vector>

#include "present/clip_order.h"

namespace {

TEST(ClipOrder, BandsFromTheTopOnly)
{
    struct Case {
        const char* what;
        std::vector<ChangedRect> rects;
        bool banded;
    };
    const Case cases[] = {
        {"none", {}, true},
        {"one", {{5, 5, 9, 9}}, true},
        {"a band left to right", {{0, 0, 4, 4}, {6, 0, 8, 4}, {9, 0, 12, 4}}, true},
        {"a band touching", {{0, 0, 4, 4}, {4, 0, 8, 4}}, true},
        {"bands one below another", {{0, 0, 4, 4}, {9, 0, 12, 4}, {2, 4, 6, 7}, {0, 9, 1, 10}}, true},
        {"a band right to left", {{6, 0, 8, 4}, {0, 0, 4, 4}}, false},
        {"a band overlapping", {{0, 0, 5, 4}, {4, 0, 8, 4}}, false},
        {"same top, other bottom", {{0, 0, 4, 4}, {6, 0, 8, 5}}, false},
        {"a band above the one before", {{0, 4, 4, 8}, {0, 0, 4, 4}}, false},
        {"a band starting inside the one before", {{0, 0, 4, 4}, {6, 2, 8, 6}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bandedFromTop(c.rects.data(), int32_t(c.rects.size())), c.banded) << c.what;
}

}  // namespace
