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

} // namespace
