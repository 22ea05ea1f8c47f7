#include "generator/engine/many_points/fine_grid.h"

#include "generator/engine/grid.h"
#include "generator/engine/pace.h"
#include "generator/settings.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/services.h"

#include <gtest/gtest.h>

namespace {

const CellLayout layouts[] = {centreLayout, quadrantLayout};

// At scale 1 every pixel maps to the cell that the plotter writes there.
TEST(FineGrid, ScaleOneIsThePlotter) {
    for (const CellLayout layout : layouts) {
        FrameBuffer columns{}, rows{};
        for (int i = 0; i <= lastColumn; ++i) {
            for (int j = 0; j <= lastRow; ++j) {
                plotCellInto(columns, layout, lastColumn, lastRow, i, j,
                             static_cast<std::uint8_t>(i));
                plotCellInto(rows, layout, lastColumn, lastRow, i, j, static_cast<std::uint8_t>(j));
            }
        }
        const FineGrid grid = scaledGrid(1);
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * screenWidth + x);
                ASSERT_EQ(gridColumnOf(grid, layout, x), columns[at]) << x << ',' << y;
                ASSERT_EQ(gridRowOf(grid, layout, y), rows[at]) << x << ',' << y;
            }
        }
    }
}

// At scale K each grid column i lands on the four columns the plotter's tables give with
// the last column 80K - 1 (rows alike with 50K - 1).
TEST(FineGrid, FinerScalesMirrorAsThePlotter) {
    for (const int k : {2, 3, 64}) {
        const FineGrid grid = scaledGrid(k);
        ASSERT_EQ(grid.width, 320 * k);
        ASSERT_EQ(grid.height, 200 * k);
        const int n = grid.columns;
        const int m = grid.rows;
        for (int i = 0; i < n; ++i) {
            for (const int x : {i, 2 * n - 1 - i, 2 * n + i, 4 * n - 1 - i}) {
                ASSERT_EQ(gridColumnOf(grid, centreLayout, x), i) << k << ": " << x;
            }
            for (const int x : {n - 1 - i, n + i, 3 * n - 1 - i, 3 * n + i}) {
                ASSERT_EQ(gridColumnOf(grid, quadrantLayout, x), i) << k << ": " << x;
            }
        }
        for (int j = 0; j < m; ++j) {
            for (const int y : {j, 2 * m - 1 - j, 2 * m + j, 4 * m - 1 - j}) {
                ASSERT_EQ(gridRowOf(grid, centreLayout, y), j) << k << ": " << y;
            }
            for (const int y : {m - 1 - j, m + j, 3 * m - 1 - j, 3 * m + j}) {
                ASSERT_EQ(gridRowOf(grid, quadrantLayout, y), j) << k << ": " << y;
            }
        }
    }
}

// Along one axis of `cut`: every pixel shows what its mirror image shows, and, where the cut
// can be centred exactly, what the pixel under it in `whole` shows.
template <typename IndexOf>
void expectCentredCut(const FineGrid &cut, const FineGrid &whole, int cutSide, int wholeSide,
                      IndexOf indexOf) {
    const int shift = (wholeSide - cutSide) / 2;
    for (int p = 0; p < cutSide; ++p) {
        ASSERT_EQ(indexOf(cut, p), indexOf(cut, cutSide - 1 - p)) << cutSide << ": " << p;
        if ((wholeSide - cutSide) % 2 == 0) {
            ASSERT_EQ(indexOf(cut, p), indexOf(whole, p + shift)) << cutSide << ": " << p;
        }
    }
}

// A size that is not 4:3 is the centre of the 4:3 picture that covers it, and stays
// symmetric about its centre lines, odd sides included.
TEST(FineGrid, SizesCutTheCoveringPictureAroundItsCentre) {
    const struct {
        int width, height;
        int columns, rows;
    } cases[] = {
        {1920, 1080, 480, 360}, {3840, 2160, 960, 720}, {7680, 4320, 1920, 1440},
        {3840, 2880, 960, 720}, {1080, 1920, 640, 480}, {16384, 16384, 5464, 4098},
        {1, 1, 4, 3},           {1001, 333, 252, 189},  {320, 200, 80, 60},
    };
    for (const auto &c : cases) {
        const FineGrid cut = sizedGrid(c.width, c.height);
        EXPECT_EQ(cut.columns, c.columns) << c.width << 'x' << c.height;
        EXPECT_EQ(cut.rows, c.rows) << c.width << 'x' << c.height;
        EXPECT_EQ(cut.width, c.width);
        EXPECT_EQ(cut.height, c.height);
        const FineGrid whole = sizedGrid(4 * cut.columns, 4 * cut.rows);
        ASSERT_EQ(whole.columns, cut.columns);
        for (const CellLayout layout : layouts) {
            expectCentredCut(cut, whole, cut.width, whole.width,
                             [&](const FineGrid &g, int x) { return gridColumnOf(g, layout, x); });
            expectCentredCut(cut, whole, cut.height, whole.height,
                             [&](const FineGrid &g, int y) { return gridRowOf(g, layout, y); });
        }
    }
}

// At scale 1 the fine picture, counted by the fast kernel on several threads, is the
// screen's picture byte for byte.
TEST(FinePicture, ScaleOneIsTheScreensPicture) {
    HeadlessMachine m;
    setMachine(&m);
    settings = Settings{};
    settings.delayCount = 0;
    resetPace();
    const PatternWindow juliaWindow{-1.0, -0.9, 1.1, 1.0};
    const PatternWindow mandelWindow{-1.5, -1.2, 0.6, 1.2};
    const struct {
        const char *name;
        PatternParameters pattern;
    } cases[] = {
        {"julia", {juliaBased, -0.8, 0.15, juliaWindow, {centreLayout, 3, 7}, 30, 1}},
        {"julia, filter off",
         {juliaBased, -0.8, 0.15, juliaWindow, {quadrantLayout, 3, 7}, 1000, 0}},
        {"julia, beyond the range",
         {juliaBased, -0.1, 1.05, {-10, -1, 12, 1}, {centreLayout, 1, 1}, 30, 0}},
        {"julia, no steps", {juliaBased, -0.8, 0.15, juliaWindow, {quadrantLayout, 5, 9}, -1, 1}},
        {"mandel", {mandelBased, 0, 0, mandelWindow, {quadrantLayout, 2, 5}, 30, 1}},
        {"mandel, bounds exchanged",
         {mandelBased, 0, 0, {0.6, 1.2, -1.5, -1.2}, {centreLayout, 2, 5}, 256, 1}},
        {"mandel, wrapping past 8.0",
         {mandelBased, 0, 0, {5.0, -20.0, 11.0, 40.0}, {quadrantLayout, 7, 9}, 0, 0}},
    };
    for (const auto &c : cases) {
        drawPattern(c.pattern);
        const FinePicture picture(c.pattern, scaledGrid(1), {CountKernel::fast, 3, {}, {}});
        ASSERT_EQ(picture.width(), screenWidth);
        ASSERT_EQ(picture.height(), screenHeight);
        FrameBuffer rows{};
        for (int y = 0; y < screenHeight; ++y) {
            picture.row(y, rows.data() + y * screenWidth);
        }
        EXPECT_EQ(rows, m.frameBuffer) << c.name;
    }
}

// Below the finest useful scale every two neighbouring points of the narrowest window the
// generator draws start on different Fixed14 values; one scale beyond, some do not.
TEST(FineGrid, TheFinestUsefulScale) {
    const Settings defaults;
    const double narrowest = defaults.realAxis.minStep;
    const auto neighboursDiffer = [&](int k) {
        const FineGrid grid = scaledGrid(k);
        const GridSetup setup = gridSetup({-0.7, -0.7, -0.7 + narrowest, -0.7 + narrowest},
                                          grid.columns - 1, grid.rows - 1);
        for (int i = 1; i < grid.columns; ++i) {
            if (shiftDown14(gridPoint(i, setup.xStep, setup.xOrigin)) ==
                shiftDown14(gridPoint(i - 1, setup.xStep, setup.xOrigin))) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(neighboursDiffer(finestUsefulScale));
    EXPECT_FALSE(neighboursDiffer(finestUsefulScale + 1));
    EXPECT_EQ(defaults.imagAxis.minStep, narrowest);
}

} // namespace
