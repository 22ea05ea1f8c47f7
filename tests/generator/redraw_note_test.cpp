// Each saved pair comes with NAME.txt: the render command that writes the pair again.
#include "generator/engine/pace.h"
#include "generator/engine/patterns.h"
#include "generator/palettes/palettes.h"
#include "generator/save_image.h"
#include "generator/settings.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the tests a scratch folder for the saved files and a headless machine whose frame buffer
// and error output they can reach.
class RedrawNote : public ScratchFolder {
  protected:
    HeadlessMachine m;

    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by hand. The settings
        // are global and would otherwise carry over from the test before.
        ScratchFolder::SetUp();
        setMachine(&m);
        settings = Settings{};
        resetPace();
    }

    // Draws a pattern, then builds the palette, as the generator's screen has them.
    void drawWithPalette(const PatternParameters &p, std::int16_t palette) {
        drawPattern(p);
        settings.paletteNumber = palette;
        buildPalette(settings.paletteNumber);
    }

    // The bytes are taken as they are, so the comparisons also cover the newline at the end of the
    // command.
    std::string savedText(const std::string &name) {
        const std::vector<std::uint8_t> bytes = contents(name);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The values return in juliaWords in this order: constant, window corners, layout with step and
// base, iterations, filter. Whole numbers lose their fraction, so -1.0 is written as -1.
const PatternParameters julia{juliaBased,           -0.8, 0.15, {-1.0, -0.9, 1.1, 1.0},
                              {centreLayout, 3, 7}, 30,   1};
const std::string juliaWords =
    "kaleidoscope-render --kind julia --c -0.8,0.15 --window -1,-0.9,1.1,1 "
    "--layout centre --step 3 --base 7 --iterations 30 --filter 1";

TEST_F(RedrawNote, TheCommandNamesThePatternAndThePaletteOnTheScreen) {
    // Between drawing and saving, after changes the colours. The expected text names a palette
    // number if the colours can be built again from it, with a rotation if they were turned;
    // otherwise it points to the saved .plt file. The mandel case expects its corners in ascending
    // order and no --c.
    const struct {
        const char *what;
        PatternParameters pattern;
        std::int16_t palette;
        std::function<void()> after; // what happens to the screen before the save
        std::string expected;
    } cases[] = {
        {"a julia pattern", julia, 13, [] {}, juliaWords + " --palette 13 --out tivoln0\n"},
        {"a mandel pattern, its window given the wrong way round",
         {mandelBased, 0, 0, {0.6, 1.2, -1.5, -1.2}, {quadrantLayout, -2, 255}, -5, 0},
         91,
         [] {},
         "kaleidoscope-render --kind mandel --window -1.5,-1.2,0.6,1.2 --layout quadrant --step -2 "
         "--base 255 "
         "--iterations -5 --filter 0 --palette 91 --out tivoln0\n"},
        {"colours turned twice", julia, 13,
         [] {
             // Turns add up: 5 + 200 is written as --rotation 205.
             rotatePaletteBy(5);
             rotatePaletteBy(200);
         },
         juliaWords + " --palette 13 --rotation 205 --out tivoln0\n"},
        {"turns that add up to a whole round", julia, 13,
         [] {
             // 200 + 55 = 255 brings the 255 turning entries back to their places, so no rotation
             // is written.
             rotatePaletteBy(200);
             rotatePaletteBy(55);
         },
         juliaWords + " --palette 13 --out tivoln0\n"},
        {"a palette built again after a turn", julia, 13,
         [] {
             // The new build discards the turn by 9, and the command names palette 40 alone.
             rotatePaletteBy(9);
             settings.paletteNumber = 40;
             buildPalette(settings.paletteNumber);
         },
         juliaWords + " --palette 40 --out tivoln0\n"},
        {"the random palette 6", julia, 6, [] {},
         juliaWords + " --palette-file tivoln0.plt --out tivoln0\n"},
        {"colours that no build made", julia, 13, [] { currentPalette[300] ^= 1; },
         juliaWords + " --palette-file tivoln0.plt --out tivoln0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string &name : listing()) {
            std::filesystem::remove(name);
        }
        // The expected names all start at tivoln0, so both the files and the counter of the
        // previous case must be cleared.
        settings.imageCounter = 0;
        drawWithPalette(c.pattern, c.palette);
        c.after();
        ASSERT_EQ(runProgram(m, {}, saveImage), 0);
        EXPECT_EQ(listing(), (std::set<std::string>{"tivoln0.bld", "tivoln0.plt", "tivoln0.txt"}));
        EXPECT_EQ(savedText("tivoln0.txt"), c.expected);
    }
}

TEST_F(RedrawNote, AScreenThatIsNotThePatternGetsNoCommand) {
    drawWithPalette(julia, 13);
    // One changed bit in one pixel is enough to lose the command. The picture and palette are
    // still saved, just without the .txt file.
    m.frameBuffer[12345] ^= 1;
    EXPECT_EQ(redrawCommand("tivoln0"), "");
    ASSERT_EQ(runProgram(m, {}, saveImage), 0);
    EXPECT_EQ(listing(), (std::set<std::string>{"tivoln0.bld", "tivoln0.plt"}));
}

// A lone tivoln0.txt makes number 0 taken even without a picture or palette beside it. The save
// moves on to tivoln1 and leaves the old text untouched.
TEST_F(RedrawNote, ACommandLeftFromEarlierTakesItsNumber) {
    drawWithPalette(julia, 13);
    putFile("tivoln0.txt", {'x'});
    ASSERT_EQ(runProgram(m, {}, saveImage), 0);
    EXPECT_EQ(listing(),
              (std::set<std::string>{"tivoln0.txt", "tivoln1.bld", "tivoln1.plt", "tivoln1.txt"}));
    EXPECT_EQ(contents("tivoln0.txt"), std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(savedText("tivoln1.txt"), juliaWords + " --palette 13 --out tivoln1\n");
}

TEST_F(RedrawNote, AFailedCommandFileTakesThePairWithIt) {
    drawWithPalette(julia, 13);
    // The room covers the two files of the pair and 10 bytes more, so the failure comes only at
    // the third file. Both finished files must then be gone, while the program still ends with 0
    // and reports the full disk.
    host_files::simulatedFileFaults().roomLeft = 64007 + 777 + 10; // the command does not fit
    ASSERT_EQ(runProgram(m, {}, saveImage), 0);
    EXPECT_TRUE(listing().empty());
    EXPECT_NE(m.errorOutput.find("no room left on the disk"), std::string::npos);
}

} // namespace
