#include "generator/palettes/palettes.h"
#include "palette_test_support.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture that starts with `leading` pixels and is `rest` everywhere after them.
void paint(HeadlessMachine &m, const std::vector<std::uint8_t> &leading, std::uint8_t rest) {
    m.frameBuffer.fill(rest);
    std::copy(leading.begin(), leading.end(), m.frameBuffer.begin());
}

TEST(RotationStep, SmallestOfElevenDifferencesFromTheFirstPixel) {
    struct Case {
        const char *what;
        std::vector<std::uint8_t> leading;
        std::uint8_t rest;
        int step;
    };
    const Case cases[] = {
        {"rising picture", {10, 14, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50}, 50, 4},
        {"byte values, not modulo 256", {250, 4}, 0, 246},
        {"against the first pixel, not the previous one", {10, 20, 21, 22, 23}, 23, 10},
        {"pixels equal to the first are skipped", {7, 7, 7, 9, 7, 7, 30}, 30, 2},
        {"a twelfth differing pixel is not looked at",
         {100, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 101},
         101,
         10},
        {"step 255 from black", {0}, 255, 255},
        {"step 255 from white", {255}, 0, 255},
    };
    HeadlessMachine m;
    setMachine(&m);
    for (const Case &c : cases) {
        paint(m, c.leading, c.rest);
        EXPECT_EQ(findRotationStep(), c.step) << c.what;
    }
}

// When fewer than eleven pixels differ from the first, the missing differences are left
// out of the minimum; a picture without any differing pixel gives step 0.
TEST(RotationStep, PictureThatRunsOutOfDifferingPixels) {
    HeadlessMachine m;
    setMachine(&m);
    m.frameBuffer.fill(7);
    EXPECT_EQ(findRotationStep(), 0);
    m.frameBuffer[frameBufferSize - 1] = 9;
    EXPECT_EQ(findRotationStep(), 2);
    m.frameBuffer[100] = 20;
    EXPECT_EQ(findRotationStep(), 2);
    m.frameBuffer[200] = 8;
    EXPECT_EQ(findRotationStep(), 1);
}

// Entry k holds a colour of its own, so that every arrangement can be read back.
Palette numberedColours() {
    Palette p{};
    setEntry(p, 0, {1, 2, 3});
    for (int k = 1; k < 256; ++k) {
        setEntry(p, k, {k % 64, k / 64, 40});
    }
    return p;
}

// The numbered colours turned by `shift` places: entry k shows the colour of entry
// ((shift + k - 1) mod 255) + 1; entry 0 stays.
Palette turned(int shift) {
    const Palette numbered = numberedColours();
    Palette p = numbered;
    const int forward = ((shift % 255) + 255) % 255;
    for (int k = 1; k < 256; ++k) {
        setEntry(p, k, entryOf(numbered, (forward + k - 1) % 255 + 1));
    }
    return p;
}

class Rotation : public ::testing::Test {
  protected:
    HeadlessMachine m;
    void SetUp() override {
        setMachine(&m);
        currentPalette = numberedColours();
    }
    // Rotates with the given keys typed at once; each frame sees one of them.
    void rotateWith(const char *keys, std::uint8_t step) {
        paint(m, {0}, step);
        m.type(keys);
        ASSERT_EQ(runProgram(m, {}, rotatePalette), 0);
    }
};

TEST_F(Rotation, StepFiveForwardAndBackward) {
    rotateWith("x", 5);
    EXPECT_EQ(entryOf(currentPalette, 1), entryOf(numberedColours(), 6));
    EXPECT_EQ(entryOf(currentPalette, 255), entryOf(numberedColours(), 5));
    EXPECT_EQ(currentPalette, turned(5));

    currentPalette = numberedColours();
    rotateWith("-x", 5); // one frame forward, then one backward
    EXPECT_EQ(currentPalette, numberedColours());

    rotateWith("--x", 5); // +5, -5, -5
    EXPECT_EQ(entryOf(currentPalette, 6), entryOf(numberedColours(), 1));
    EXPECT_EQ(entryOf(currentPalette, 5), entryOf(numberedColours(), 255));
    EXPECT_EQ(currentPalette, turned(-5));
}

// + and - set the direction; pressing one again, or + while going forward, changes nothing.
TEST_F(Rotation, PlusAndMinusSwitchDirection) {
    struct Case {
        const char *keys;
        int step;
        int shift; // net places turned forward
    };
    const Case cases[] = {
        {"x", 3, 3},   {"+x", 3, 6},     {"++x", 3, 9},      {"-x", 3, 0},      {"--x", 3, -3},
        {"-+x", 3, 3}, {"+-+--x", 3, 0}, {"x", 255, 0},      {"-x", 255, 0},    {"--+x", 255, 0},
        {"x", 0, 0},   {"-x", 0, 0},     {"--x", 100, -100}, {"++x", 200, 600},
    };
    for (const Case &c : cases) {
        currentPalette = numberedColours();
        rotateWith(c.keys, static_cast<std::uint8_t>(c.step));
        EXPECT_EQ(currentPalette, turned(c.shift)) << c.keys << " with step " << c.step;
        EXPECT_EQ(m.dac, currentPalette) << c.keys << " with step " << c.step;
        EXPECT_EQ(entryOf(currentPalette, 0), (Rgb{1, 2, 3})) << c.keys;
    }
}

// The key that ends the rotation is used up, both halves of an extended key included;
// keys typed after it stay for pause mode.
TEST_F(Rotation, EndingKeyIsUsedUp) {
    rotateWith("q", 4);
    EXPECT_FALSE(keyPressed());

    rotateWith("rs", 4);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 's');
    EXPECT_FALSE(keyPressed());

    paint(m, {0}, 4);
    m.typeExtended(0x48);
    m.type("s");
    ASSERT_EQ(runProgram(m, {}, rotatePalette), 0);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 's');
}

// The rotation advances once per vertical retrace: 70 steps in a virtual second.
TEST_F(Rotation, AdvancesSeventyStepsASecond) {
    paint(m, {0}, 1);
    m.type("x", 3'000'000);
    ASSERT_EQ(runProgram(m, {}, rotatePalette), 0);
    const int steps = channelOf(currentPalette, 1, 0) + 64 * channelOf(currentPalette, 1, 1) - 1;
    EXPECT_NEAR(steps, 3 * 70, 1);
    EXPECT_NEAR(static_cast<double>(m.clock), 3e6, 1e6 / 70);
}

// Pause mode starts each rotation afresh from the rotated colours.
TEST_F(Rotation, ASecondRotationContinuesFromTheRotatedColours) {
    rotateWith("x", 7);
    rotateWith("x", 7);
    EXPECT_EQ(currentPalette, turned(14));
}

} // namespace
