// A fixture with the sheet unpacked and a saver instance that the test makes; both are
// released however the test ends.
#pragma once
#include <gtest/gtest.h>

#include "engine/saver.h"

struct SaverFixture : ::testing::Test {
    PictureSheet sheet = {};
    Saver saver = {};

    void SetUp() override { ASSERT_TRUE(unpackSheet(sheet)); }
    void TearDown() override
    {
        releaseSaver(saver);
        releaseSheet(sheet);
    }
};
