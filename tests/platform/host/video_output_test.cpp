/*
 * Checks how the PC's screen becomes host pixels. Six-bit colour registers are widened to eight
 * bits, and both the graphics frame and the text cells are then painted through them into 32-bit
 * pixels. Further tests cover the rectangle the picture takes up in a window, the glyphs of the
 * font and the timing of the cursor's blink. The text tests use glyphPixel to work out what they
 * expect, so they rest on the font tests.
 */
#include "platform/host/video_output.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

TEST(Colours, EverySixBitComponentWidensToTheNearestEightBitValue) {
    for (int c = 0; c <= 63; ++c) {
        const auto wide = widenComponent(static_cast<std::uint8_t>(c));
        EXPECT_EQ(wide, std::lround(c * 255.0 / 63.0)) << c;
        // Strictly rising, so no two register values fall together on the host.
        if (c > 0) {
            EXPECT_GT(wide, widenComponent(static_cast<std::uint8_t>(c - 1))) << c;
        }
    }
    struct Case {
        int component, wide;
    };
    // For instance 21 * 255 / 63 = 85 exactly, while 1 gives 4.05 and becomes 4. Values past 63 do
    // not fit a register and are held at 255.
    for (const Case c :
         {Case{0, 0}, Case{1, 4}, Case{21, 85}, Case{31, 125}, Case{32, 130}, Case{42, 170},
          Case{62, 251}, Case{63, 255}, Case{64, 255}, Case{255, 255}}) {
        EXPECT_EQ(widenComponent(static_cast<std::uint8_t>(c.component)), c.wide) << c.component;
    }
}

TEST(Colours, AFrameIsDrawnInTheColoursOfItsRegisters) {
    FrameBuffer frame{};
    Palette dac{};
    frame[0] = 5;
    frame[319] = 200;
    frame[frameBufferSize - 1] = 255;
    // A register is three bytes in a row, red, green and blue, so colour 5 begins at byte 15.
    dac[5 * 3 + 0] = 63;
    dac[5 * 3 + 2] = 21;
    dac[200 * 3 + 1] = 42;
    dac[255 * 3 + 0] = 1;
    dac[255 * 3 + 1] = 32;
    dac[255 * 3 + 2] = 62;
    // Filled with a value no colour can give, so a pixel that was not painted shows up.
    std::vector<std::uint32_t> pixels(frameBufferSize, 0xDEADBEEF);
    renderGraphics(frame, dac, pixels);
    // Pixels are 0xRRGGBB: red 63 becomes FF, green 0 stays 00 and blue 21 becomes 55.
    EXPECT_EQ(pixels[0], 0xFF0055u);
    EXPECT_EQ(pixels[319], 0x00AA00u);
    EXPECT_EQ(pixels[320], 0x000000u) << "register 0 is black here";
    // 1, 32 and 62 widen to 4, 130 and 251, which are 04, 82 and FB.
    EXPECT_EQ(pixels[frameBufferSize - 1], 0x0482FBu);

    // A colour-register change recolours what is already drawn.
    dac[5 * 3 + 1] = 63;
    renderGraphics(frame, dac, pixels);
    EXPECT_EQ(pixels[0], 0xFFFF55u);
    EXPECT_EQ(pixels[319], 0x00AA00u);
}

TEST(PictureArea, IsTheLargestCentred4By3Rectangle) {
    struct Case {
        int width, height;
        Rectangle area;
    };
    // In 1920x1080 the height is the limit: 1080 * 4 / 3 = 1440 wide, with (1920 - 1440) / 2 = 240
    // left on each side. Sizes and margins round down, so 3x3 gives a height of 2 and a top margin
    // of 0. A window without width or height gives the empty rectangle.
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {800, 800, {0, 100, 800, 600}},
        {640, 481, {0, 0, 640, 480}},
        {321, 240, {0, 0, 320, 240}},
        {1000, 600, {100, 0, 800, 600}},
        {3, 3, {0, 0, 3, 2}},
        {0, 0, {}},
        {-5, 10, {}},
        {10, 0, {}},
    };
    for (const Case &c : cases) {
        const Rectangle area = pictureArea(c.width, c.height);
        EXPECT_EQ(area, c.area) << c.width << "x" << c.height;
    }
}

// 320 by 200 pixels fill a 4 by 3 area, so they are not square: at 960x720 a pixel is 3 wide and
// 3.6 high, a ratio of 1.2. The tolerance takes up the rounding to whole host pixels.
TEST(PictureArea, ShowsEachGraphicsPixelOneAndAFifthTimesAsTallAsWide) {
    for (const auto &[width, height] :
         std::vector<std::pair<int, int>>{{960, 720}, {1280, 1024}, {2560, 1440}, {700, 900}}) {
        const Rectangle area = pictureArea(width, height);
        const double pixelWidth = area.width / double(screenWidth);
        const double pixelHeight = area.height / double(screenHeight);
        EXPECT_NEAR(pixelHeight / pixelWidth, 1.2, 0.01) << width << "x" << height;
        EXPECT_GE(area.x, 0);
        EXPECT_GE(area.y, 0);
        EXPECT_LE(area.x + area.width, width);
        EXPECT_LE(area.y + area.height, height);
        // An odd remainder cannot be split evenly, so the two margins may differ by one pixel.
        EXPECT_LE(std::abs(area.x * 2 + area.width - width), 1) << "centred across";
        EXPECT_LE(std::abs(area.y * 2 + area.height - height), 1) << "centred down";
    }
}

int litPixels(std::uint8_t character) {
    int lit = 0;
    for (int row = 0; row < glyphHeight; ++row) {
        for (int column = 0; column < glyphWidth; ++column) {
            lit += glyphPixel(character, row, column) ? 1 : 0;
        }
    }
    return lit;
}

TEST(Font, HasAGlyphForEveryCharacterButTheBlankOnes) {
    for (int c = 0; c < 256; ++c) {
        const bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
        EXPECT_EQ(litPixels(static_cast<std::uint8_t>(c)) == 0, blank) << "character " << c;
    }
    // A set keeps equal shapes once, so two characters drawn alike would make it smaller than the
    // 94 characters put in.
    std::set<std::vector<std::uint8_t>> shapes;
    for (int c = 0x21; c < 0x7F; ++c) {
        const std::uint8_t *rows = glyphRows(static_cast<std::uint8_t>(c));
        shapes.insert(std::vector<std::uint8_t>(rows, rows + glyphHeight));
    }
    EXPECT_EQ(shapes.size(), 0x7Fu - 0x21u) << "every printable ASCII character looks different";
    EXPECT_EQ(litPixels(0xDB), glyphWidth * glyphHeight) << "the full block fills its cell";
}

// Glyphs are stored eight columns wide but drawn in nine. For the line-drawing range the ninth
// repeats the eighth, which lets horizontal lines join between cells; for other characters it
// stays dark. 0xDF and 0xE0 lie on either side of the upper end of that range.
TEST(Font, TheNinthColumnContinuesOnlyTheLineDrawingCharacters) {
    struct Case {
        std::uint8_t character;
        bool continues;
    };
    for (const Case c :
         {Case{0xC4, true}, Case{0xCD, true}, Case{0xDA, true}, Case{0xDF, true}, Case{0xB3, false},
          Case{0xB0, false}, Case{'_', false}, Case{0xE0, false}}) {
        // Gathered over all rows, since a single row may be dark in both columns and would prove
        // nothing.
        bool anyNinth = false;
        bool ninthMatchesEighth = true;
        for (int row = 0; row < glyphHeight; ++row) {
            const bool eighth = glyphPixel(c.character, row, 7);
            const bool ninth = glyphPixel(c.character, row, 8);
            anyNinth = anyNinth || ninth;
            ninthMatchesEighth = ninthMatchesEighth && eighth == ninth;
        }
        EXPECT_EQ(anyNinth, c.continues) << int(c.character);
        if (c.continues) {
            EXPECT_TRUE(ninthMatchesEighth) << int(c.character);
        }
    }
}

struct TextFixture : ::testing::Test {
    std::array<TextCell, textColumns * textRows> cells{};
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(textImageWidth * textImageHeight, 0xDEADBEEF);

    // Finds pixel (x, y) inside a character cell: whole cells are skipped first, glyphHeight lines
    // for each row and glyphWidth pixels for each column.
    std::uint32_t at(int row, int column, int y, int x) const {
        return pixels[static_cast<std::size_t>((row * glyphHeight + y) * textImageWidth +
                                               column * glyphWidth + x)];
    }
    // The expected colours come from the default registers, because renderText is given no palette
    // of its own.
    std::uint32_t standard(int colour) const { return registerColour(defaultDac(), colour); }
};

TEST_F(TextFixture, CellsAreDrawnInTheirTextColourAndBackground) {
    cells.fill(TextCell{' ', 0x07});
    // The low four bits are the text colour and the next three the background: 0x1E is 14 on 1. In
    // 0xF0 the top bit is left out of the background, so it is 7 and not 15, with text in colour
    // 0.
    cells[2 * textColumns + 3] = TextCell{'A', 0x1E};    // yellow on blue
    cells[24 * textColumns + 79] = TextCell{0xC4, 0xF0}; // blink bit set: background 7
    renderText({cells, 0, 0, false}, pixels);

    EXPECT_EQ(standard(14), 0xFFFF55u);
    EXPECT_EQ(standard(1), 0x0000AAu);
    for (int y = 0; y < glyphHeight; ++y) {
        for (int x = 0; x < glyphWidth; ++x) {
            EXPECT_EQ(at(2, 3, y, x), glyphPixel('A', y, x) ? standard(14) : standard(1));
            EXPECT_EQ(at(24, 79, y, x), glyphPixel(0xC4, y, x) ? standard(0) : standard(7));
            EXPECT_EQ(at(0, 0, y, x), standard(0)) << "a blank cell on black";
        }
    }
}

TEST_F(TextFixture, TheCursorUnderlinesItsCellWhileShown) {
    cells.fill(TextCell{' ', 0x1F});
    cells[5 * textColumns + 10] = TextCell{'g', 0x1E};
    // Both passes paint into the same pixels, so the second also proves that a hidden cursor
    // leaves no underline behind.
    for (bool shown : {true, false}) {
        renderText({cells, 5, 10, shown}, pixels);
        for (int y = 0; y < glyphHeight; ++y) {
            for (int x = 0; x < glyphWidth; ++x) {
                // The underline takes the cell's text colour and is added to the glyph, so the
                // part of the g that reaches into these lines stays lit.
                const bool underline = shown && y >= cursorFirstLine && y <= cursorLastLine;
                const bool lit = underline || glyphPixel('g', y, x);
                EXPECT_EQ(at(5, 10, y, x), lit ? standard(14) : standard(1)) << y << "," << x;
                EXPECT_EQ(at(5, 11, y, x), standard(1)) << "the next cell has no cursor";
            }
        }
    }
}

TEST(Cursor, BlinksTwiceASecond) {
    struct Case {
        std::int64_t micros;
        bool shown;
        std::int64_t nextChange;
    };
    // The state changes every 250000 microseconds and begins shown. 10123456 / 250000 is 40 in
    // whole numbers, which is even and so shown, and the next change comes at 41 * 250000 =
    // 10250000. A moment exactly on a change already belongs to the new state.
    const Case cases[] = {
        {0, true, 250'000},        {249'999, true, 250'000}, {250'000, false, 500'000},
        {499'999, false, 500'000}, {500'000, true, 750'000}, {10'123'456, true, 10'250'000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cursorShownAt(c.micros), c.shown) << c.micros;
        EXPECT_EQ(nextCursorChange(c.micros), c.nextChange) << c.micros;
    }
}

} // namespace
