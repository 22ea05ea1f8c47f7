/*
 * Draws single cells and whole grids into a headless machine's frame buffer and checks which
 * pixels changed and to what value. The drawing calls find their buffer through the machine
 * installed during set-up, so that has to happen before anything is plotted. The buffer starts out
 * filled with a marker byte, and whatever differs from it afterwards counts as written. Single
 * cells are compared as sets of coordinates, while the full grid is compared pixel by pixel with a
 * separate model of the tiles.
 */
#include "generator/engine/plotter.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Pixel = std::pair<int, int>;

class Plotter : public ::testing::Test {
  protected:
    // No test that collects written pixels may draw in this colour (238), or its pixels would look
    // untouched; those tests use 1 and 9.
    static constexpr std::uint8_t unwritten = 0xEE;
    HeadlessMachine m;
    void SetUp() override {
        setMachine(&m);
        m.frameBuffer.fill(unwritten);
    }
    std::uint8_t at(int x, int y) const {
        // Pixels lie row by row: with 320 to a row, (3, 4) is at index 4 * 320 + 3 = 1283.
        return m.frameBuffer[static_cast<std::size_t>(y * screenWidth + x)];
    }
    std::set<Pixel> written() const {
        std::set<Pixel> pixels;
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                if (at(x, y) != unwritten) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }
    std::set<Pixel> cellPixels(CellLayout layout, int i, int j) {
        // Refilled on each call, so that the result holds this cell alone and nothing from the
        // cell before.
        m.frameBuffer.fill(unwritten);
        plotCell(layout, lastColumn, lastRow, static_cast<std::int16_t>(i),
                 static_cast<std::int16_t>(j), 1);
        return written();
    }
};

// Every x paired with every y: four of each give the 16 pixels of a cell. Being a set, it ignores
// order and merges duplicates.
std::set<Pixel> combinations(std::initializer_list<int> xs, std::initializer_list<int> ys) {
    std::set<Pixel> pixels;
    for (int x : xs) {
        for (int y : ys) {
            pixels.insert({x, y});
        }
    }
    return pixels;
}

// Centre cell (5, 7), for example, has the columns 5, 159 - 5 = 154, 160 + 5 = 165 and 319 - 5 =
// 314. The quadrant layout counts outwards from the tile borders at 80 and 240 instead: 79 - 5 =
// 74, 80 + 5 = 85, 239 - 5 = 234 and 240 + 5 = 245.
TEST_F(Plotter, CellsLandOnTheirSixteenMirroredPixels) {
    const struct {
        CellLayout layout;
        int i, j;
        std::set<Pixel> pixels;
    } cases[] = {
        {centreLayout, 0, 0, combinations({0, 159, 160, 319}, {0, 99, 100, 199})},
        {quadrantLayout, 0, 0, combinations({79, 80, 239, 240}, {49, 50, 149, 150})},
        // The last cell of the centre layout covers the first of the quadrant layout.
        {centreLayout, 79, 49, combinations({79, 80, 239, 240}, {49, 50, 149, 150})},
        {quadrantLayout, 79, 49, combinations({0, 159, 160, 319}, {0, 99, 100, 199})},
        {centreLayout, 5, 7, combinations({5, 154, 165, 314}, {7, 92, 107, 192})},
        {quadrantLayout, 5, 7, combinations({74, 85, 234, 245}, {42, 57, 142, 157})},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cellPixels(c.layout, c.i, c.j), c.pixels)
            << "layout " << int{c.layout} << " cell " << c.i << ',' << c.j;
    }
}

TEST_F(Plotter, WritesTheLowEightBitsOfTheColour) {
    // 300 is 256 + 44, so 44 remains.
    plotCell(centreLayout, lastColumn, lastRow, 3, 4, 300);
    EXPECT_EQ(at(3, 4), 44);
    plotQuad(0, 0, 0x1FF);
    EXPECT_EQ(at(160, 100), 0xFF);
    EXPECT_EQ(at(159, 99), 0xFF);
}

// The centre lines run between pixels, so the two sides start at 160 and 159, and at 100 and 99:
// 160 + 10 = 170 mirrors to 159 - 10 = 149, and 100 + 20 = 120 to 99 - 20 = 79.
TEST_F(Plotter, PlotQuadMirrorsAboutTheCentreLines) {
    plotQuad(10, 20, 9);
    EXPECT_EQ(written(), combinations({170, 149}, {120, 79}));
}

// The column (or row) of the cell grid that a pixel coordinate belongs to, from the tile
// arrangement: tiles of `size` pixels, mirrored at every tile border.
int cellIndex(CellLayout layout, int coordinate, int size) {
    const int tile = coordinate / size;
    const int offset = coordinate % size;
    // The layouts mirror opposite tiles. With size 80, x = 154 is in tile 1 at offset 74, which
    // the centre layout mirrors to 79 - 74 = 5; x = 74 is in tile 0, which the quadrant layout
    // mirrors to 5 as well.
    const bool mirrored = layout == centreLayout ? tile % 2 == 1 : tile % 2 == 0;
    return mirrored ? size - 1 - offset : offset;
}

TEST_F(Plotter, AFullGridWritesEveryPixelFromItsOwnCell) {
    for (CellLayout layout : {centreLayout, quadrantLayout}) {
        // Two passes: one colours each cell by its column, one by its row (both from 1, so
        // that 0 shows a pixel that no cell wrote).
        FrameBuffer columns{}, rows{};
        for (FrameBuffer *pass : {&columns, &rows}) {
            m.frameBuffer.fill(0);
            for (int i = 0; i <= lastColumn; ++i) {
                for (int j = 0; j <= lastRow; ++j) {
                    // At most 80, so the colour fits a byte and each index keeps its own value.
                    const int colour = pass == &columns ? i + 1 : j + 1;
                    plotCell(layout, lastColumn, lastRow, static_cast<std::int16_t>(i),
                             static_cast<std::int16_t>(j), static_cast<std::uint16_t>(colour));
                }
            }
            *pass = m.frameBuffer;
        }
        // 4000 cells of at most 16 pixels each cover all 64000 pixels only when every pixel
        // is written exactly once.
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                const auto p = static_cast<std::size_t>(y * screenWidth + x);
                ASSERT_EQ(columns[p], cellIndex(layout, x, 80) + 1) << x << ',' << y;
                ASSERT_EQ(rows[p], cellIndex(layout, y, 50) + 1) << x << ',' << y;
                // The pixel opposite through the centre of the screen, (319 - x, 199 - y), must
                // come from the same cell in both layouts.
                const auto mirror = static_cast<std::size_t>((199 - y) * screenWidth + 319 - x);
                ASSERT_EQ(columns[p], columns[mirror]);
                ASSERT_EQ(rows[p], rows[mirror]);
            }
        }
    }
}

} // namespace
