// The seed makes the generator's random choices, and the printed line draws the same bytes.
#include "generator/engine/pace.h"
#include "generator/engine/patterns.h"
#include "generator/main_loop.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using namespace render_test;
namespace fs = std::filesystem;

class Redraw : public ScratchFolder {};

// A pixel file starts with 7 header bytes, and the rest is the picture. The file must hold at
// least those 7 bytes, because the iterator is moved without a check, so the tests first make sure
// that render succeeded.
Bytes pixelsOf(const Bytes &pixelFile) {
    return Bytes(pixelFile.begin() + 7, pixelFile.end());
}

// The 768 bytes are 256 colours of three bytes each. The range stops at byte 775 and so leaves out
// the two bytes that close a palette file.
Bytes paletteOf(const Bytes &paletteFile) {
    return Bytes(paletteFile.begin() + 7, paletteFile.begin() + 7 + 768);
}

// Hundredths of a second since midnight: 12 * 3600 * 100 = 4,320,000.
constexpr std::int64_t noon = 12LL * 3600 * 100;

// The seed that the pattern loops take from the clock of a fresh machine.
std::uint32_t seedOfAFreshMachine(std::int64_t timeOfDay) {
    HeadlessMachine probe;
    probe.timeOfDayStart = timeOfDay;
    setMachine(&probe);
    randomize();
    // Read straight after randomize and before any draw, because a draw moves the generator on and
    // this would no longer be the seed a loop starts from.
    return randSeed();
}

// A seed whose pattern draws palette 6, the palette of random colours.
std::uint32_t seedDrawingPalette6() {
    HeadlessMachine probe;
    setMachine(&probe);
    // The search has no upper limit: it ends at the first seed whose first random(90) gives 6. It
    // rests on the palette number being the first random choice of a pattern, so another draw
    // placed before it would break the tests that use this seed.
    for (std::uint32_t seed = 0;; ++seed) {
        // The seed is set anew for each try, because random(90) has changed the generator's state
        // in the try before.
        setRandSeed(seed);
        if (random(90) == 6) {
            return seed;
        }
    }
}

// The pattern loops as the generator runs them from its settings, without the escape check.
void juliaLoop() {
    PatternRun run = generatorPatterns();
    run.afterColumn = {};
    runJuliaPatterns(run);
}

void mandelLoop() {
    PatternRun run = generatorPatterns();
    run.afterColumn = {};
    runMandelPatterns(run);
}

// The first pattern that a pattern loop draws with these settings, as render draws it from
// the loop's seed and the same settings given as options.
TEST_F(Redraw, TheSeedMakesTheChoicesOfThePatternLoops) {
    // One case says the same settings twice: `set` changes them for the pattern loop, and
    // `options` gives them to render on its command line. A change to one needs the same change to
    // the other, or the two pictures differ.
    struct Case {
        const char *what;
        void (*loop)();
        std::function<void(Settings &)> set;
        std::vector<std::string> options;
        // Only the palette 6 case may use another time than noon, because the last check of the
        // loop below tells the cases apart by it.
        std::int64_t timeOfDay = noon;
    };
    const std::vector<Case> cases = {
        {"julia, defaults", juliaLoop, [](Settings &) {}, {}},
        {"mandel, defaults", mandelLoop, [](Settings &) {}, {"--kind", "mandel"}},
        {"julia, every setting changed",
         juliaLoop,
         [](Settings &s) {
             s.minColorStep = 5;
             s.maxColorStep = 9;
             s.iterations = 50;
             s.wrapFilter = 0;
             s.realAxis = {-1.2, 1.7, 0.2};
             s.imagAxis = {-0.7, 1.1, 0.45};
         },
         {"--min-step", "5", "--max-step", "9", "--iterations", "50", "--filter", "0",
          "--real-axis", "-1.2,1.7,0.2", "--imag-axis", "-0.7,1.1,0.45"}},
        {"mandel, a fixed palette and a negative step range",
         mandelLoop,
         [](Settings &s) {
             // With the automatic palette off, the loop keeps palette 40 instead of drawing a
             // number, which is what --palette 40 asks of render.
             s.autoPalette = false;
             s.paletteNumber = 40;
             s.maxColorStep = -3;
             s.iterations = 300;
         },
         {"--kind", "mandel", "--palette", "40", "--max-step", "-3", "--iterations", "300"}},
        {"julia, a time of day whose seed draws palette 6 and its 765 colours",
         juliaLoop,
         [](Settings &) {},
         {},
         seedDrawingPalette6()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The seed comes from a probe machine with the same time of day as loopMachine, so the
        // loop's own randomize arrives at the same number. It is taken first because the probe
        // also installs itself as the current machine.
        const std::uint32_t seed = seedOfAFreshMachine(c.timeOfDay);
        HeadlessMachine loopMachine;
        loopMachine.timeOfDayStart = c.timeOfDay;
        setMachine(&loopMachine);
        // The settings are global, so each case starts again from the defaults. This must come
        // before c.set, or the changes of the case would be lost.
        settings = Settings{};
        // 1000 counts of 100 ns each make 100,000 ns, the 0.1 ms named on the next line.
        settings.delayCount = 1000;
        incrementNanos = 100.0; // 0.1 ms a cell: the key below comes during the first pattern
        c.set(settings);
        // Clears the pace record of the case before, so that completedPatterns below counts this
        // case alone.
        resetPace();
        buildPalette(settings.paletteNumber);
        // The key is queued before the program starts, because runProgram returns only once the
        // loop has ended.
        loopMachine.type("a", 100'000);
        ASSERT_EQ(runProgram(loopMachine, {}, c.loop), 0);
        // Exactly one pattern must be complete. After a second one the frame buffer would hold a
        // picture made from later random choices, which the starting seed alone does not give
        // render.
        ASSERT_EQ(paceRecord().completedPatterns, 1);
        const FrameBuffer pixels = loopMachine.frameBuffer;
        // Copied before render is called, because currentPalette is a global that drawing another
        // picture can change.
        const Palette palette = currentPalette;

        std::vector<std::string> arguments = {"--seed", std::to_string(seed), "--out", "seeded"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RenderRun run = render(arguments);
        ASSERT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(pixelsOf(bytesOf("seeded.bld")), Bytes(pixels.begin(), pixels.end()));
        EXPECT_EQ(paletteOf(bytesOf("seeded.plt")), Bytes(palette.begin(), palette.end()));
        // Makes sure that the last case really reaches the random colours and that no noon case
        // does so by chance. Without it, a change in the order of the draws could leave palette 6
        // untested while the bytes still matched.
        EXPECT_EQ(currentPaletteOrigin.number == 6, c.timeOfDay != noon);
    }
}

TEST_F(Redraw, OneSeedGivesOnePicture) {
    ASSERT_EQ(render({"--seed", "7", "--out", "first"}).code, renderOk);
    ASSERT_EQ(render({"--seed", "7", "--out", "second"}).code, renderOk);
    ASSERT_EQ(render({"--seed", "8", "--out", "other"}).code, renderOk);
    EXPECT_EQ(bytesOf("first.bld"), bytesOf("second.bld"));
    EXPECT_EQ(bytesOf("first.plt"), bytesOf("second.plt"));
    // A different seed must change the picture. Without this check a render that ignored --seed
    // would pass.
    EXPECT_NE(bytesOf("first.bld"), bytesOf("other.bld"));
}

TEST_F(Redraw, ThePrintedLineDrawsTheSameBytes) {
    // Makes kept.plt, a file of random colours that two cases below read. It is in no case's
    // outputs, so the clean-up in the loop leaves it in place.
    ASSERT_EQ(render({"--seed", "2", "--palette", "6", "--out", "kept"}).code, renderOk);
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<std::string> outputs;
        std::vector<std::string> expectedWords; // words the line must hold
    } cases[] = {
        {"julia from a seed", {"--seed", "3", "--out", "a"}, {"a.bld", "a.plt"}, {"--palette"}},
        {"mandel from a seed with every setting",
         {"--seed", "11", "--kind", "mandel", "--min-step", "1", "--max-step", "0", "--real-axis",
          "-1,1.5,0.2", "--iterations", "60", "--filter", "0", "--out", "a"},
         {"a.bld", "a.plt"},
         {"--step", "1", "--filter", "0", "--iterations", "60"}},
        {"a named palette turned, with a raw PNG",
         {"--seed", "5", "--palette", "13", "--rotation", "100", "--out", "a", "--png", "a.png",
          "--png-size", "raw"},
         {"a.bld", "a.plt", "a.png"},
         {"--palette", "13", "--rotation", "100", "raw"}},
        {"palette 6 drawn by the seed",
         {"--seed", std::to_string(seedDrawingPalette6()), "--out", "a"},
         {"a.bld", "a.plt"},
         {"--palette-file", "a.plt"}},
        {"explicit values with a palette file and a rotation",
         {"--kind",       "julia",    "--c",      "-0.8,0.15", "--window",       "-1,-0.9,1.1,1",
          "--layout",     "quadrant", "--step",   "3",         "--base",         "7",
          "--iterations", "30",       "--filter", "1",         "--palette-file", "kept.plt",
          "--rotation",   "7",        "--out",    "a"},
         {"a.bld", "a.plt"},
         {"--c", "-0.8,0.15", "--palette-file", "a.plt"}},
        {"a palette file and only a PNG",
         {"--seed", "9", "--palette-file", "kept.plt", "--rotation", "3", "--png", "a.png"},
         {"a.png"},
         {"--palette-file", "kept.plt", "--rotation", "3"}},
        {"choices of the seed replaced by options",
         {"--seed", "9", "--layout", "quadrant", "--step", "1", "--c", "0.25,0.5", "--out", "a"},
         {"a.bld", "a.plt"},
         {"quadrant", "--step", "1", "0.25,0.5"}},
        {"only a PNG", {"--seed", "4", "--png", "a.png"}, {"a.png"}, {"4:3"}},
        {"animations turned backward and drawn",
         {"--seed", "8", "--gif", "a.gif", "--webp", "a.webp", "--backward", "--animation-size",
          "raw"},
         {"a.gif", "a.webp"},
         {"--backward", "--animation-size", "raw", "--animate", "cycle"}},
        {"the drawing",
         {"--seed", "1", "--animate", "drawing", "--gif", "a.gif"},
         {"a.gif"},
         {"drawing", "4:3"}},
        // Axis ranges this large give windows beyond every real: the line holds the bounds
        // at the ends of the fixed-point range instead.
        {"axes that reach infinity",
         {"--seed", "5", "--real-axis", "1e308,1e308,1e308", "--out", "a"},
         {"a.bld", "a.plt"},
         {"--window"}},
        {"both axes infinite the other way",
         {"--seed", "5", "--kind", "mandel", "--real-axis", "-1e308,1e308,1e308", "--imag-axis",
          "1e308,-1e308,-1e308", "--out", "a"},
         {"a.bld", "a.plt"},
         {"--window"}},
        {"names a shell would change",
         {"--seed", "4", "--out", "my 'picture'"},
         {"my 'picture'.bld", "my 'picture'.plt"},
         {"my 'picture'"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RenderRun first = render(c.arguments);
        ASSERT_EQ(first.code, renderOk) << first.err;
        // These requests must give no warning either, unlike the one in the last test of the file.
        EXPECT_EQ(first.err, "");
        ASSERT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;
        // From here on the printed line is used as a list of arguments, with its quoting undone.
        // That is how the name with a space and quotes comes back as one word.
        const std::vector<std::string> words = argumentsOf(first.out);
        // The line must spell out what the seed chose rather than repeat the seed.
        EXPECT_EQ(std::find(words.begin(), words.end(), "--seed"), words.end()) << first.out;
        for (const std::string &word : c.expectedWords) {
            EXPECT_NE(std::find(words.begin(), words.end(), word), words.end())
                << word << " in " << first.out;
        }

        std::vector<Bytes> drawn;
        for (const std::string &name : c.outputs) {
            drawn.push_back(bytesOf(name));
            // The old outputs are removed so that the second run has to write them again; a file
            // left behind would match itself. A palette named on the line stays, because it is
            // then an input: with palette 6 drawn by the seed, the line reads its colours from
            // a.plt.
            if (std::find(words.begin(), words.end(), name) == words.end() ||
                !name.ends_with(".plt")) {
                fs::remove(name); // kept only where the line reads it
            }
        }
        const RenderRun again = render(words);
        ASSERT_EQ(again.code, renderOk) << again.err;
        // Drawing from explicit values must print those same values, so a line can be used again
        // and again without drifting.
        EXPECT_EQ(again.out, first.out) << "the line draws itself";
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            EXPECT_EQ(bytesOf(c.outputs[i]), drawn[i]) << c.outputs[i];
        }
        // Most cases write under the name a, so a file left here could pass for the output of a
        // later case.
        for (const std::string &name : c.outputs) {
            fs::remove(name);
        }
    }
}

// Without --out no palette file is written that could hold the random colours. The line can then
// give only the number 6, which does not fix the colours, and so one line of warning goes to the
// error stream.
TEST_F(Redraw, APaletteOfRandomColoursWithoutOutIsNamedWithAWarning) {
    const RenderRun run =
        render({"--seed", std::to_string(seedDrawingPalette6()), "--png", "a.png"});
    ASSERT_EQ(run.code, renderOk);
    EXPECT_EQ(valueOf(argumentsOf(run.out), "--palette"), "6");
    EXPECT_NE(run.err.find("random colours"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

} // namespace
