// The part of a window that is drawn on: all of it up to the largest drawn size, else a
// centred part of that size.
#include "platform/window/letterbox.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawnArea, AWindowBeyondTheLargestSizeIsDrawnOnInItsCentre) {
    const struct {
        int width, height;
        Rectangle drawn;
    } cases[] = {
        {960, 720, {0, 0, 960, 720}},
        {8192, 8192, {0, 0, 8192, 8192}},
        {8193, 8192, {0, 0, 8192, 8192}}, // the odd pixel is left at the right
        {10000, 10000, {904, 904, 8192, 8192}},
        {32767, 32767, {12287, 12287, 8192, 8192}},
        {32767, 200, {12287, 0, 8192, 200}},
        {1, 32767, {0, 12287, 1, 8192}},
        {0, 0, {0, 0, 0, 0}},
        {-5, 10, {0, 0, 0, 10}}, // no size is less than nothing
    };
    for (const auto &c : cases) {
        EXPECT_EQ(drawnArea(c.width, c.height), c.drawn) << c.width << "x" << c.height;
    }
    EXPECT_EQ(drawnArea(500, 300, 256), (Rectangle{122, 22, 256, 256})) << "another limit";
}

// The picture inside the drawn area keeps its shape however large the window.
TEST(DrawnArea, ThePictureIsLetterboxedWithinIt) {
    const Rectangle drawn = drawnArea(32767, 32767);
    EXPECT_EQ(pictureArea(drawn.width, drawn.height), (Rectangle{0, 1024, 8192, 6144}));
}

// The window opens at the whole multiple of 320x240 nearest two thirds of the display's
// height, within its width, in the display's own units (a desktop scale of 2 halves them).
TEST(StartingWindowSize, AMultipleOf320x240ThatSuitsTheDisplay) {
    const struct {
        int width, height;
        WindowSize opened;
    } cases[] = {
        {3840, 2160, {1920, 1440}},                           // 4K, no scale
        {1920, 1080, {960, 720}},                             // 1080p, or 4K at a scale of 2
        {1024, 768, {640, 480}},    {1280, 1024, {960, 720}}, // 682.7 is nearer 720 than 480
        {2560, 1440, {1280, 960}},  {1280, 720, {640, 480}},
        {1280, 900, {960, 720}},                            // 600 lies halfway: the larger
        {640, 480, {320, 240}},     {320, 200, {320, 240}}, // never below 320x240
        {0, 0, {320, 240}},                                 // a display that could not be measured
        {1080, 1920, {960, 720}}, // upright: as wide as the display allows
        {7680, 4320, {3840, 2880}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(startingWindowSize(c.width, c.height), c.opened) << c.width << "x" << c.height;
    }
}

} // namespace
