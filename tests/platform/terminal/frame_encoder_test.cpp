/*
 * Checks how a 320x200 picture or an 80x25 text screen becomes terminal output: where the picture
 * is placed, which colours are chosen and which bytes are sent. A FrameEncoder turns pixels and
 * palette, or text cells and cursor, into a byte string, and a ScreenModel of the same size reads
 * that string so the tests can ask what a cell shows. The encoder remembers what it sent last, so
 * its strings have to reach one model in the order they were made.
 */
#include "platform/terminal/terminal_codec.h"
#include "screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>

namespace {

using terminal::ColourDepth;
using terminal::FrameEncoder;
using terminal::PictureArea;

TEST(PictureArea, KeepsFourToThreeAndCentres) {
    struct Case {
        int columns, rows;
        PictureArea area;
    };
    const Case cases[] = {
        {80, 24, {8, 0, 64, 24}},   // rows decide
        {100, 30, {10, 0, 80, 30}}, // 80 columns by 60 half-cell rows is 4:3
        {80, 50, {0, 10, 80, 30}},  // columns decide, centred top to bottom
        {200, 10, {86, 0, 27, 10}}, {1, 1, {0, 0, 1, 1}},
        {0, 0, {0, 0, 1, 1}}, // a terminal that reports no size
    };
    // A cell is two square half-cells high, so the picture is 4:3 when columns are to twice the
    // rows as 4 to 3. For 200x10 the 20 half-cell rows allow 20 * 4 / 3 = 26.7, rounded to 27
    // columns, and the left border is (200 - 27) / 2 = 86, rounded down.
    for (const Case &c : cases) {
        EXPECT_EQ(terminal::pictureArea(c.columns, c.rows), c.area) << c.columns << "x" << c.rows;
    }
}

TEST(Colours, ChooseFromThe256ColourPalette) {
    struct Case {
        int red, green, blue, index;
    };
    const Case cases[] = {
        {0, 0, 0, 16},      {255, 255, 255, 231}, {255, 0, 0, 196}, {0, 0, 255, 21},
        {95, 135, 175, 67}, {128, 128, 128, 244}, {8, 8, 8, 232},   {238, 238, 238, 255},
        {170, 85, 0, 130},  {100, 100, 110, 242},
    };
    // Index 16 + 36r + 6g + b is a colour cube with the levels 0, 95, 135, 175, 215 and 255, so
    // 95,135,175 is 16 + 36 + 12 + 3 = 67. Indexes from 232 are greys of 8 + 10n. 100,100,110 is
    // nearer to grey 108 (index 242) than to the cube's 95,95,95.
    for (const Case &c : cases) {
        EXPECT_EQ(terminal::nearest256(static_cast<std::uint8_t>(c.red),
                                       static_cast<std::uint8_t>(c.green),
                                       static_cast<std::uint8_t>(c.blue)),
                  c.index)
            << c.red << "," << c.green << "," << c.blue;
    }
    EXPECT_EQ(terminal::colourDepthFor("truecolor"), ColourDepth::direct);
    EXPECT_EQ(terminal::colourDepthFor("24bit"), ColourDepth::direct);
    EXPECT_EQ(terminal::colourDepthFor(""), ColourDepth::indexed256);
    EXPECT_EQ(terminal::colourDepthFor(nullptr), ColourDepth::indexed256);
}

// A palette with pure red, green, blue and white in registers 1 to 4.
Palette testPalette() {
    Palette dac{};
    const std::uint8_t colours[4][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 3; ++k) {
            // A register takes three bytes with values from 0 to 63, so 63 comes out as 255 on the
            // terminal. Register 0 stays black.
            dac[static_cast<std::size_t>(3 * (r + 1) + k)] = colours[r][k];
        }
    }
    return dac;
}

// The four quarters of the screen in registers 1 to 4.
FrameBuffer quarters() {
    FrameBuffer pixels{};
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            // The right half adds 1 and the lower half adds 2, so the bottom right quarter is 1 +
            // 1 + 2 = 4, white.
            pixels[static_cast<std::size_t>(y * screenWidth + x)] =
                static_cast<std::uint8_t>(1 + (x >= 160 ? 1 : 0) + (y >= 100 ? 2 : 0));
        }
    }
    return pixels;
}

// Draws one frame with a new encoder, which has no earlier frame to build on and must send
// everything. The result serves as the reference for encoders that have already drawn something.
ScreenModel drawnFresh(const FrameBuffer &pixels, const Palette &dac, ColourDepth depth,
                       int columns, int rows) {
    FrameEncoder encoder(depth);
    encoder.resize(columns, rows);
    ScreenModel model(columns, rows);
    model.apply(encoder.graphics(pixels, dac));
    return model;
}

TEST(FrameEncoder, AFullFrameShowsThePictureInHalfBlocksWithBlackBorders) {
    // 100x30: the picture is 80 columns from column 10, 60 half-cell rows.
    const ScreenModel model = drawnFresh(quarters(), testPalette(), ColourDepth::direct, 100, 30);
    EXPECT_FALSE(model.cursorVisible);
    // A picture column covers 320 / 80 = 4 pixels. Column 20 is 10 columns into the picture and
    // starts at x = 40, in the red quarter; column 80 starts at x = 280, in the green one.
    EXPECT_EQ(model.upper(2, 20), "rgb 255 0 0");
    EXPECT_EQ(model.lower(2, 20), "rgb 255 0 0");
    EXPECT_EQ(model.upper(2, 80), "rgb 0 255 0");
    EXPECT_EQ(model.upper(27, 20), "rgb 0 0 255");
    EXPECT_EQ(model.lower(27, 89), "rgb 255 255 255");
    for (int row : {0, 14, 15, 29}) {
        EXPECT_EQ(model.at(row, 5).background, "rgb 0 0 0") << "left border, row " << row;
        EXPECT_EQ(model.at(row, 95).background, "rgb 0 0 0") << "right border, row " << row;
    }
    // The 30 cell rows split the screen's halves between rows 14 and 15.
    EXPECT_EQ(model.lower(14, 20), "rgb 255 0 0");
    EXPECT_EQ(model.upper(15, 20), "rgb 0 0 255");
    // Column 49 covers x = 156 to 159 and column 50 starts at (50 - 10) * 4 = 160, exactly where
    // the quarters meet, so no cell mixes the two colours.
    EXPECT_EQ(model.lower(14, 49), "rgb 255 0 0") << "last column of the left half";
    EXPECT_EQ(model.lower(14, 50), "rgb 0 255 0") << "first column of the right half";
}

TEST(FrameEncoder, ACellShowsTwoPixelsAndAveragesWhatItCovers) {
    FrameBuffer pixels{};
    // Rows 0..95 red, below blue: at 60 half-cell rows, row 96 starts half-cell row 29,
    // the lower half of cell row 14.
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const bool checker = ((x + y) & 1) != 0;
            const std::uint8_t colour = y < 96 ? 1 : 3;
            pixels[static_cast<std::size_t>(y * screenWidth + x)] =
                x < 160 ? colour : static_cast<std::uint8_t>(checker ? 4 : 0);
        }
    }
    const ScreenModel model = drawnFresh(pixels, testPalette(), ColourDepth::direct, 100, 30);
    EXPECT_EQ(model.upper(14, 20), "rgb 255 0 0");
    EXPECT_EQ(model.lower(14, 20), "rgb 0 0 255");
    EXPECT_EQ(model.at(14, 20).glyph, U'\u2580');
    // A black and white checkerboard averages to a mid grey.
    const std::string grey = model.upper(5, 70);
    int red = 0, green = 0, blue = 0;
    ASSERT_EQ(std::sscanf(grey.c_str(), "rgb %d %d %d", &red, &green, &blue), 3) << grey;
    // Half white and half black gives about 255 / 2. The tolerance leaves room for rounding, but
    // the three channels must agree exactly or the grey would be tinted.
    EXPECT_NEAR(red, 128, 24);
    EXPECT_EQ(red, green);
    EXPECT_EQ(red, blue);
}

TEST(FrameEncoder, LaterFramesSendOnlyWhatChangedAndShowTheSameAsAFullFrame) {
    FrameEncoder encoder(ColourDepth::direct);
    encoder.resize(100, 30);
    ScreenModel model(100, 30);
    FrameBuffer pixels = quarters();
    Palette dac = testPalette();
    const std::string full = encoder.graphics(pixels, dac);
    model.apply(full);
    EXPECT_EQ(encoder.graphics(pixels, dac), "") << "nothing changed, nothing sent";

    // A marker, not a real limit: the comparison below replaces it with the size of a full frame
    // of the same picture.
    constexpr std::size_t asMuchAsAFullFrame = ~std::size_t{0};
    struct Step {
        const char *name;
        void (*change)(FrameBuffer &, Palette &);
        std::size_t mostBytes;
    };
    const Step steps[] = {
        {"one pixel", [](FrameBuffer &p, Palette &) { p[50 * screenWidth + 40] = 4; }, 60},
        {"a block of pixels",
         [](FrameBuffer &p, Palette &) {
             for (int y = 120; y < 140; ++y) {
                 for (int x = 200; x < 240; ++x) {
                     p[static_cast<std::size_t>(y * screenWidth + x)] = 2;
                 }
             }
         },
         2000},
        {"a register that is on the screen", [](FrameBuffer &, Palette &d) { d[3 * 1 + 2] = 40; },
         asMuchAsAFullFrame},
        {"a register that is not on the screen", [](FrameBuffer &, Palette &d) { d[3 * 200] = 9; },
         0},
        {"rotated registers",
         [](FrameBuffer &, Palette &d) {
             // Registers 1 to 4 move down by one and register 1's colour goes to register 4. All
             // four quarters change colour although no pixel does, so comparing pixels alone would
             // miss it.
             std::rotate(d.begin() + 3, d.begin() + 6, d.begin() + 15);
         },
         asMuchAsAFullFrame},
    };
    for (const Step &step : steps) {
        // Changes add up from step to step, so each update is measured against the frame of the
        // step before.
        step.change(pixels, dac);
        const std::string update = encoder.graphics(pixels, dac);
        FrameEncoder freshEncoder(ColourDepth::direct);
        freshEncoder.resize(100, 30);
        const std::string fullFrame = freshEncoder.graphics(pixels, dac);
        EXPECT_LE(update.size(),
                  step.mostBytes == asMuchAsAFullFrame ? fullFrame.size() : step.mostBytes)
            << step.name;
        model.apply(update);
        ScreenModel fresh(100, 30);
        fresh.apply(fullFrame);
        // The updated model must look like one drawn from nothing, which catches an update that is
        // small because it left out a changed cell.
        EXPECT_EQ(model.looks(), fresh.looks()) << step.name;
    }
}

TEST(FrameEncoder, IndexedColoursWhereTheTerminalHasNo24BitColour) {
    const ScreenModel model =
        drawnFresh(quarters(), testPalette(), ColourDepth::indexed256, 80, 24);
    // Pure colours sit at the corners of the colour cube: red is 16 + 36 * 5 = 196, green 16 + 6 *
    // 5 = 46, blue 16 + 5 = 21. The black border uses the cube's black, 16.
    EXPECT_EQ(model.upper(2, 20), "index 196");
    EXPECT_EQ(model.upper(2, 60), "index 46");
    EXPECT_EQ(model.lower(20, 20), "index 21");
    EXPECT_EQ(model.lower(20, 60), "index 231");
    EXPECT_EQ(model.at(10, 2).background, "index 16");
}

TEST(FrameEncoder, AResizeOrAModeChangeDrawsEverythingAgain) {
    FrameEncoder encoder(ColourDepth::direct);
    encoder.resize(80, 24);
    const FrameBuffer pixels = quarters();
    const Palette dac = testPalette();
    // The output is dropped on purpose: the call only gives the encoder a frame that the resize
    // must make it forget.
    encoder.graphics(pixels, dac);
    encoder.resize(120, 40);
    ScreenModel model(120, 40);
    model.apply(encoder.graphics(pixels, dac));
    EXPECT_EQ(model.looks(), drawnFresh(pixels, dac, ColourDepth::direct, 120, 40).looks());

    // These cells hold character 0. The model throws on control characters, so the encoder may not
    // pass that byte through.
    std::array<TextCell, textColumns * textRows> cells{};
    model.apply(encoder.text(cells, 0, 0));
    model.apply(encoder.graphics(pixels, dac));
    EXPECT_EQ(model.looks(), drawnFresh(pixels, dac, ColourDepth::direct, 120, 40).looks())
        << "back from text mode";
}

// Fills the screen with blanks of one attribute and writes the text from the top left. Text longer
// than 80 characters runs on into the next row, and it must fit into the whole screen.
std::array<TextCell, textColumns * textRows> textScreen(std::string_view firstRow,
                                                        std::uint8_t attribute) {
    std::array<TextCell, textColumns * textRows> cells{};
    cells.fill(TextCell{' ', attribute});
    for (std::size_t i = 0; i < firstRow.size(); ++i) {
        cells[i].character = static_cast<std::uint8_t>(firstRow[i]);
    }
    return cells;
}

TEST(FrameEncoder, TextIsTerminalTextInTheSixteenColoursWithTheCursor) {
    FrameEncoder encoder(ColourDepth::direct);
    encoder.resize(100, 30);
    ScreenModel model(100, 30);
    auto cells = textScreen("HELP \xb0\x01", 0x1E);     // yellow on blue
    cells[textColumns * 24 + 79] = TextCell{'Z', 0x0C}; // light red on black, bottom right
    model.apply(encoder.text(cells, 3, 7));
    EXPECT_EQ(model.at(0, 0).glyph, U'H');
    EXPECT_EQ(model.at(0, 0).foreground, "ansi 93");
    // The low four bits of the attribute are the foreground and the high ones the background. The
    // PC and the terminal number colours differently: blue is 1 on the PC but 4 on the terminal,
    // hence 44, and bright yellow 14 becomes 93.
    EXPECT_EQ(model.at(0, 0).background, "ansi 44");
    // Characters are in code page 437, where 0xB0 is a light shade and 0x01 a smiling face, not a
    // control code.
    EXPECT_EQ(model.at(0, 5).glyph, U'\u2591');
    EXPECT_EQ(model.at(0, 6).glyph, U'\u263A');
    EXPECT_EQ(model.at(24, 79).glyph, U'Z');
    EXPECT_EQ(model.at(24, 79).foreground, "ansi 91");
    EXPECT_EQ(model.at(24, 79).background, "ansi 40");
    // Text starts at the terminal's top left corner and is not centred as pictures are, so column
    // 80 is the first one left alone.
    EXPECT_EQ(model.at(24, 80).background, "default") << "outside the 80x25 screen";
    EXPECT_TRUE(model.cursorVisible);
    EXPECT_EQ(model.cursorRow, 3);
    EXPECT_EQ(model.cursorColumn, 7);

    cells[textColumns * 3 + 7] = TextCell{'x', 0x17};
    // One cell and the cursor changed, so the update must stay within a few dozen bytes. Repeating
    // the call below with the same cells and cursor must give nothing.
    const std::string update = encoder.text(cells, 3, 8);
    EXPECT_LE(update.size(), 40u);
    model.apply(update);
    EXPECT_EQ(model.at(3, 7).glyph, U'x');
    EXPECT_EQ(model.at(3, 7).foreground, "ansi 37");
    EXPECT_EQ(model.cursorColumn, 8);
    EXPECT_EQ(encoder.text(cells, 3, 8), "");
}

TEST(FrameEncoder, TextOnASmallTerminalIsCutAtItsEdges) {
    FrameEncoder encoder(ColourDepth::direct);
    encoder.resize(40, 10);
    ScreenModel model(40, 10); // throws on a glyph written outside
    auto cells = textScreen(std::string(80, '#'), 0x07);
    model.apply(encoder.text(cells, 20, 60));
    EXPECT_EQ(model.at(0, 39).glyph, U'#');
    // Row 20, column 60 lies outside 40x10, so the cursor has to be hidden, not moved to the
    // nearest edge.
    EXPECT_FALSE(model.cursorVisible) << "the cursor is off the terminal";
}

} // namespace
