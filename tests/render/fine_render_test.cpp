// render --scale and --size: pictures on a finer grid, point for point.
#include "generator/engine/many_points/fine_grid.h"
#include "generator/engine/many_points/point_counts.h"
#include "render/outputs.h"
#include "render/progress.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace render_test;

class FineRender : public ScratchFolder {};

// One pattern given twice: as options for render and as the values that expectedPicture counts
// with. The two must agree, or the comparison fails although render is right.
struct Pattern {
    const char *name;
    std::vector<std::string> options; // everything but the window and the layout
    PatternKind kind;
    double cRe, cIm;
    std::int16_t iterations;
    bool filterOn;
};

// These are the numbers of the --window option in argumentsFor, and a change must be made in both.
// The window is not centred on 0, so a mirrored tile does not pass for the right one.
const PatternWindow window{-1.1, -0.95, 1.05, 1.0};

// Both kinds with the filter on and off. The limits include 0 and 300, more than a byte holds.
// Tests pick entries by index, so a new order would change what they check.
const Pattern patterns[] = {
    {"julia, filter on",
     {"--kind", "julia", "--c", "-0.8,0.15", "--iterations", "40", "--filter", "1"},
     juliaBased,
     -0.8,
     0.15,
     40,
     true},
    {"julia, filter off",
     {"--kind", "julia", "--c", "0.45,0.2", "--iterations", "300", "--filter", "0"},
     juliaBased,
     0.45,
     0.2,
     300,
     false},
    {"mandel, filter on",
     {"--kind", "mandel", "--iterations", "30", "--filter", "1"},
     mandelBased,
     0,
     0,
     30,
     true},
    {"mandel, filter off",
     {"--kind", "mandel", "--iterations", "0", "--filter", "0"},
     mandelBased,
     0,
     0,
     0,
     false},
};

std::vector<std::string> argumentsFor(const Pattern &p, const std::string &layout,
                                      std::vector<std::string> more) {
    std::vector<std::string> arguments = p.options;
    arguments.insert(arguments.end(), {"--window", "-1.1,-0.95,1.05,1", "--layout", layout,
                                       "--step", "1", "--base", "0", "--palette", "2"});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The picture at scale K made without the fast kernel, the threads or the picture's row
// making: every cell of the (80K) x (50K) grid counted one by one and written to the 16 places
// that the plotter's tables give with the last column 80K - 1 and the last row 50K - 1.
std::vector<Bytes> expectedPicture(const Pattern &p, CellLayout layout, int k) {
    // One tile is n x m cells and the picture is 4n x 4m pixels; scale 2 gives tiles of 160 x 100
    // and a picture of 640 x 400.
    const int n = 80 * k;
    const int m = 50 * k;
    // n points span n - 1 gaps, so the first column lies on xLow and the last on xHigh, to within
    // the rounding of the step.
    const Fixed28 xStep = toFixed28(window.xHigh - window.xLow) / (n - 1);
    const Fixed28 yStep = toFixed28(window.yHigh - window.yLow) / (m - 1);
    // The sum is made in unsigned 32-bit arithmetic, which wraps round on overflow; in a signed
    // type that would be undefined.
    const auto at = [](int index, Fixed28 step, double low) {
        return static_cast<Fixed28>(static_cast<std::uint32_t>(index) *
                                        static_cast<std::uint32_t>(step) +
                                    static_cast<std::uint32_t>(toFixed28(low)));
    };
    const CountRule rule{p.kind, toFixed28(p.cRe), toFixed28(p.cIm), p.iterations, p.filterOn};
    std::vector<Bytes> rows(static_cast<std::size_t>(4 * m),
                            Bytes(static_cast<std::size_t>(4 * n)));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            // Only the low byte of a count becomes the pixel: 300 is stored as 44.
            const auto colour = static_cast<std::uint8_t>(
                pointCount(rule, at(i, xStep, window.xLow), at(j, yStep, window.yLow)) & 0xFF);
            const bool centre = layout == centreLayout;
            // Every second tile is mirrored. At scale 2, n is 160: grid column 0 goes to columns
            // 0, 319, 320 and 639 in the centre layout, but to 159, 160, 479 and 480 in the
            // quadrant layout.
            const int xs[] = {centre ? i : n - 1 - i, centre ? 2 * n - 1 - i : n + i,
                              centre ? 2 * n + i : 3 * n - 1 - i,
                              centre ? 4 * n - 1 - i : 3 * n + i};
            const int ys[] = {centre ? j : m - 1 - j, centre ? 2 * m - 1 - j : m + j,
                              centre ? 2 * m + j : 3 * m - 1 - j,
                              centre ? 4 * m - 1 - j : 3 * m + j};
            for (const int x : xs) {
                for (const int y : ys) {
                    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour;
                }
            }
        }
    }
    return rows;
}

TEST_F(FineRender, EveryPixelIsTheCountOfItsOwnPoint) {
    for (const int k : {2, 3}) {
        for (const Pattern &p : patterns) {
            for (const CellLayout layout : {centreLayout, quadrantLayout}) {
                const std::string layoutName = layout == centreLayout ? "centre" : "quadrant";
                SCOPED_TRACE(std::string(p.name) + ", " + layoutName + ", scale " +
                             std::to_string(k));
                const RenderRun run = render(argumentsFor(
                    p, layoutName,
                    {"--scale", std::to_string(k), "--png", "fine.png", "--png-size", "raw"}));
                ASSERT_EQ(run.code, renderOk) << run.err;
                const PngImage image = readPng("fine.png");
                ASSERT_TRUE(image.ok);
                EXPECT_EQ(image.width, static_cast<png_uint_32>(320 * k));
                EXPECT_TRUE(image.hasPhys) << "raw keeps the pixels' 5:6 shape";
                // The rows hold palette indexes, not colours. The comparison stands inside
                // EXPECT_TRUE so that a failure does not print two whole pictures.
                EXPECT_TRUE(image.rows == expectedPicture(p, layout, k));
            }
        }
    }
}

// Scale 1 has to give the output of a run without --scale, the saved screen included; above 1,
// --out is refused.
TEST_F(FineRender, ScaleOneIsTheScreensPictureByteForByte) {
    for (const Pattern &p : patterns) {
        SCOPED_TRACE(p.name);
        for (const std::string size : {"4:3", "raw"}) {
            ASSERT_EQ(
                render(argumentsFor(p, "quadrant",
                                    {"--out", "screen", "--png", "screen.png", "--png-size", size}))
                    .code,
                renderOk);
            ASSERT_EQ(render(argumentsFor(p, "quadrant",
                                          {"--scale", "1", "--out", "scaled", "--png", "scaled.png",
                                           "--png-size", size}))
                          .code,
                      renderOk);
            EXPECT_EQ(bytesOf("scaled.png"), bytesOf("screen.png"));
            EXPECT_EQ(bytesOf("scaled.bld"), bytesOf("screen.bld"));
        }
    }
}

// The 4:3 PNG of scale K: each picture pixel 5 wide and 6 tall.
TEST_F(FineRender, TheFourThreePngWidensEachPixel) {
    const Pattern &p = patterns[0];
    // The raw picture of the same pattern is the source: its 640 x 400 pixels become 640 * 5 =
    // 3200 by 400 * 6 = 2400.
    ASSERT_EQ(
        render(argumentsFor(p, "centre", {"--scale", "2", "--png", "raw.png", "--png-size", "raw"}))
            .code,
        renderOk);
    ASSERT_EQ(render(argumentsFor(p, "centre", {"--scale", "2", "--png", "wide.png"})).code,
              renderOk);
    const PngImage raw = readPng("raw.png");
    const PngImage wide = readPng("wide.png");
    ASSERT_EQ(wide.width, 3200u);
    ASSERT_EQ(wide.height, 2400u);
    EXPECT_FALSE(wide.hasPhys);
    int wrong = 0;
    for (std::size_t y = 0; y < wide.height; ++y) {
        for (std::size_t x = 0; x < wide.width; ++x) {
            // Output rows 0 to 5 come from raw row 0 and output columns 0 to 4 from raw column 0;
            // the next ones start at 6 and 5.
            wrong += wide.rows[y][x] != raw.rows[y / 6][x / 5] ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(FineRender, SizesAreExactAndSymmetricAboutTheCentreLines) {
    // Besides a 4:3 size there are a flat one and two with odd sides. With an odd width such as
    // 333 the middle column 166 is its own mirror image.
    const struct { int width, height; } sizes[] = {{640, 480}, {400, 100}, {333, 501}, {97, 55}};
    for (const auto &s : sizes) {
        for (const std::string layout : {"centre", "quadrant"}) {
            const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
            SCOPED_TRACE(size + " " + layout);
            const RenderRun run =
                render(argumentsFor(patterns[1], layout, {"--size", size, "--png", "s.png"}));
            ASSERT_EQ(run.code, renderOk) << run.err;
            const PngImage image = readPng("s.png");
            ASSERT_EQ(image.width, static_cast<png_uint_32>(s.width));
            ASSERT_EQ(image.height, static_cast<png_uint_32>(s.height));
            EXPECT_FALSE(image.hasPhys) << "square pixels";
            int asymmetric = 0;
            std::set<std::uint8_t> colours;
            for (std::size_t y = 0; y < image.height; ++y) {
                for (std::size_t x = 0; x < image.width; ++x) {
                    const std::uint8_t pixel = image.rows[y][x];
                    colours.insert(pixel);
                    // Each pixel is held against its partner across both centre lines, so one
                    // broken pair adds 2.
                    asymmetric += pixel != image.rows[y][image.width - 1 - x] ? 1 : 0;
                    asymmetric += pixel != image.rows[image.height - 1 - y][x] ? 1 : 0;
                }
            }
            EXPECT_EQ(asymmetric, 0);
            EXPECT_GT(colours.size(), 10u) << "a pattern, not one colour";
        }
    }
}

// A 4:3 size of 16n x 12n shows whole tiles of 4n x 3n points: the picture holds them pixel
// for pixel, so it is the scaled picture's grid with square tiles.
TEST_F(FineRender, AFourThreeSizeShowsEveryPointOfItsTiles) {
    const Pattern &p = patterns[2];
    ASSERT_EQ(render(argumentsFor(p, "centre", {"--size", "160x120", "--png", "s.png"})).code,
              renderOk);
    const PngImage image = readPng("s.png");
    // 160 x 120 divided by 4 each way gives tiles of 40 x 30 points.
    const int n = 40;
    const int m = 30;
    const Fixed28 xStep = toFixed28(window.xHigh - window.xLow) / (n - 1);
    const Fixed28 yStep = toFixed28(window.yHigh - window.yLow) / (m - 1);
    const CountRule rule{p.kind, 0, 0, p.iterations, p.filterOn};
    int wrong = 0;
    // Only the top left tile is counted: the centre layout leaves it unmirrored, so cell i, j is
    // pixel i, j. The other 15 tiles repeat it, mirrored or shifted.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const auto colour = static_cast<std::uint8_t>(pointCount(
                rule, toFixed28(window.xLow) + i * xStep, toFixed28(window.yLow) + j * yStep));
            wrong += image.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] != colour;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(FineRender, TheRedrawLineNamesTheScaleOrSizeAndDrawsTheSameBytes) {
    for (const std::vector<std::string> &fine :
         {std::vector<std::string>{"--scale", "2"}, {"--size", "300x200"}}) {
        std::vector<std::string> arguments = {"--seed", "77", "--png", "first.png"};
        arguments.insert(arguments.end(), fine.begin(), fine.end());
        const RenderRun first = render(arguments);
        ASSERT_EQ(first.code, renderOk) << first.err;
        // The first run's output is parsed back into arguments and run under another file name, so
        // that its picture can be compared with the first.
        std::vector<std::string> again = argumentsOf(first.out);
        EXPECT_EQ(valueOf(again, fine[0]), fine[1]) << first.out;
        // With --scale the line spells out the default 4:3; with --size it must leave --png-size
        // out, because the two together are refused and the line could not be run.
        EXPECT_EQ(valueOf(again, "--png-size"),
                  fine[0] == "--size" ? std::nullopt : std::optional<std::string>("4:3"));
        *std::find(again.begin(), again.end(), "first.png") = "again.png";
        ASSERT_EQ(render(again).code, renderOk);
        EXPECT_EQ(bytesOf("again.png"), bytesOf("first.png"));
    }
}

TEST_F(FineRender, OptionsThatCannotGoTogetherAreRefused) {
    const std::vector<std::string> base = {"--seed", "5"};
    // The message is looked for within the error text. 0 and 65 lie just outside the scales 1 to
    // 64, and 16385 just above the width 16384 that another test draws. 0x10 is a width of 0, not
    // a hexadecimal number.
    const struct {
        std::vector<std::string> more;
        std::string message;
    } cases[] = {
        {{"--scale", "2", "--out", "a", "--png", "a.png"},
         "--out is not used with --scale above 1: BASE.bld holds only the 320x200 screen"},
        {{"--size", "64x48", "--out", "a", "--png", "a.png"},
         "--out is not used with --size: BASE.bld holds only the 320x200 screen"},
        {{"--scale", "2"}, "missing --png FILE"},
        {{"--size", "64x48"}, "missing --png FILE"},
        {{"--scale", "2", "--size", "64x48", "--png", "a.png"}, "--scale is not used with --size"},
        {{"--size", "64x48", "--png", "a.png", "--png-size", "raw"},
         "--png-size is not used with --size (its pixels are square)"},
        {{"--scale", "0", "--png", "a.png"}, "--scale: \"0\" is not K (an integer from 1 to 64)"},
        {{"--scale", "65", "--png", "a.png"}, "--scale: \"65\" is not K"},
        {{"--size", "0x10", "--png", "a.png"}, "--size: \"0x10\" is not WxH"},
        {{"--size", "16385x10", "--png", "a.png"}, "--size: \"16385x10\" is not WxH"},
        {{"--size", "640", "--png", "a.png"}, "--size: \"640\" is not WxH"},
        {{"--size", "640x", "--png", "a.png"}, "--size: \"640x\" is not WxH"},
        {{"--size", "640X480", "--png", "a.png"}, "--size: \"640X480\" is not WxH"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const RenderRun run = render(arguments);
        EXPECT_EQ(run.code, renderUsageError) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(listing(), std::set<std::string>{}) << c.message;
    }
    // The whole error text is compared here. No pair x exists, so the option must be refused
    // before the pair is missed.
    const RenderRun fromPair = render({"--from", "x", "--png", "x.png", "--scale", "2"});
    EXPECT_EQ(fromPair.err, "render: --scale is not used with --from\n");
}

// A picture written row by row goes where the screen's picture would: straight into a FIFO,
// through a link to the file it leads to, never over a folder.
TEST_F(FineRender, OutputsFollowTheRulesOfEveryOutput) {
    const std::vector<std::string> fine = {"--seed", "3", "--size", "64x48", "--png"};
    const auto to = [&](const std::string &name) {
        std::vector<std::string> arguments = fine;
        arguments.push_back(name);
        return render(arguments);
    };
    ASSERT_EQ(to("plain.png").code, renderOk);
    const Bytes picture = bytesOf("plain.png");

    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    {
        FifoReader reader("pipe");
        const RenderRun run = to("pipe");
        EXPECT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(reader.finish(), picture);
    }
    // The three bytes stand for an older picture that must be replaced through the link, while the
    // link itself stays a link.
    putFile("old.png", {1, 2, 3});
    ASSERT_EQ(symlink("old.png", "link.png"), 0);
    ASSERT_EQ(to("link.png").code, renderOk);
    EXPECT_EQ(bytesOf("old.png"), picture);
    struct stat status {};
    ASSERT_EQ(lstat("link.png", &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));

    std::filesystem::create_directory("folder");
    const RenderRun run = to("folder");
    EXPECT_EQ(run.code, renderWriteFailed);
    EXPECT_NE(run.err.find("is a directory"), std::string::npos) << run.err;
    // A temporary file left by any of the runs, the failed one included, would show up as an extra
    // name.
    EXPECT_EQ(listing(),
              (std::set<std::string>{"folder", "link.png", "old.png", "pipe", "plain.png"}));
}

// What the process itself writes to its standard error while `run` runs: the libraries render
// calls write there, past the stream that render is given.
std::string processErrorsDuring(const std::function<void()> &run) {
    // Descriptor 2 is pointed at a pipe while run works and then put back. Nothing is read until
    // run has returned, so the text must fit into the pipe.
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    // Flushed before the switch and again after run, so that text held in the buffer goes to the
    // side it belongs to.
    fflush(stderr);
    const int kept = dup(2);
    dup2(ends[1], 2);
    // Descriptor 2 is now the only write end, and putting the old one back closes it. With another
    // left open, the read loop would never meet the end of the pipe.
    close(ends[1]);
    run();
    fflush(stderr);
    dup2(kept, 2);
    close(kept);
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
        written.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    return written;
}

// A disk that fills while the rows are written: render's one line, nothing of libpng's.
TEST_F(FineRender, AFullDiskIsNamedInOneLine) {
    for (const std::vector<std::string> &fine :
         {std::vector<std::string>{"--size", "400x300"}, {"--scale", "2"}}) {
        SCOPED_TRACE(fine[0]);
        host_files::simulatedFileFaults().roomLeft = 2000;
        RenderRun run;
        const std::string direct = processErrorsDuring([&] {
            run = render(argumentsFor(patterns[3], "centre", {fine[0], fine[1], "--png", "d.png"}));
        });
        EXPECT_EQ(run.code, renderWriteFailed);
        EXPECT_EQ(run.err, "render: cannot write d.png: no room left on the disk\n");
        EXPECT_EQ(direct, "");
        EXPECT_EQ(listing(), std::set<std::string>{});
    }
}

// Ctrl+C while a large picture is written: the program ends by the signal and leaves no file.
TEST_F(FineRender, AnInterruptedPictureLeavesNothingBehind) {
    // The signal goes to a child process, so the test program lives on. _exit keeps the child out
    // of the rest of the tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        removeTemporaryFilesOnSignals();
        // Few steps a point, but a picture of 16384 x 12288 takes seconds to write.
        const RenderRun run = render(
            {"--kind",       "julia",       "--c",      "-0.8,0.15", "--window",  "-1,-1,1,1",
             "--layout",     "centre",      "--step",   "1",         "--base",    "0",
             "--iterations", "2",           "--filter", "1",         "--palette", "2",
             "--size",       "16384x12288", "--png",    "big.png"});
        _exit(run.code == renderOk ? 0 : 1);
    }
    // The sign to wait for: the temporary file of the PNG appears once writing begins.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // listing() shows the temporary file too. The deadline keeps a child that never writes from
    // holding the test for ever; the size check then fails.
    while (listing().empty() && std::chrono::steady_clock::now() < deadline) {
        usleep(1000);
    }
    ASSERT_EQ(listing().size(), 1u);
    EXPECT_EQ(listing().count("big.png"), 0u) << "still being written";
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(listing(), std::set<std::string>{});
}

TEST(ProgressLine, ShownOnATerminalOnlyAndClearedAtTheEnd) {
    // The percentage is cut down, 42.5 to 42, the seconds are rounded up, 6.2 to 7, and a negative
    // time leaves the time out.
    EXPECT_EQ(progressText("drawing", 0.425, 6.2), "render: drawing 42%, 7 s left");
    EXPECT_EQ(progressText("writing", 1.0, 0), "render: writing 100%, 0 s left");
    EXPECT_EQ(progressText("drawing", 0, -1), "render: drawing 0%");

    std::ostringstream notTerminal;
    {
        // The text is read after the block, so that what the destructor writes counts as well.
        ProgressLine line(notTerminal, false, std::chrono::seconds(0));
        line.stage("drawing");
        line.update(0.5);
    }
    EXPECT_EQ(notTerminal.str(), "");

    std::ostringstream terminal;
    {
        ProgressLine line(terminal, true, std::chrono::seconds(0));
        line.stage("drawing");
        line.update(0.5);
    }
    const std::string shown = terminal.str();
    // rfind with position 0 asks whether the text begins so. The seconds left depend on the clock
    // and are not compared.
    EXPECT_EQ(shown.rfind("\rrender: drawing 50%, ", 0), 0u) << shown;
    EXPECT_TRUE(shown.ends_with(" s left\x1b[K\r\x1b[K")) << "cleared when done: " << shown;
}

TEST(ProgressLine, NeverReachesTheTerminalsLastColumn) {
    // The last column stays empty, so a text needs one column more than its length. The full line
    // has 29 characters and fits 30 columns, the one without the time has 19 and fits 20, and 42%
    // fits 4.
    const struct {
        int columns;
        std::string text;
    } cases[] = {
        {80, "render: drawing 42%, 7 s left"},
        {30, "render: drawing 42%, 7 s left"},
        {29, "render: drawing 42%"},
        {20, "render: drawing 42%"},
        {19, "42%"},
        {4, "42%"},
        {3, ""},
        {1, ""},
        {0, "render: drawing 42%, 7 s left"}, // no width given: 80 columns
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fittedProgressText("drawing", 0.425, 6.2, c.columns), c.text) << c.columns;
    }

    // A terminal narrowed while the work goes on: the line shrinks, then goes.
    int columns = 80;
    std::ostringstream terminal;
    {
        // The width comes from a callback that is asked again as the line is redrawn, so changing
        // columns here acts like resizing the terminal.
        ProgressLine line(terminal, true, std::chrono::seconds(0), [&] { return columns; });
        line.stage("writing");
        // 80 columns take the full line, 10 only 50%, and 2 nothing at all.
        for (const int narrower : {80, 10, 2}) {
            columns = narrower;
            line.update(0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the next redraw
        }
        // Marks where the destructor's output would begin: the line is blank already, so nothing
        // may follow the bar.
        terminal << "|";
    }
    // The seconds before the word left vary, so the comparison starts at that word.
    EXPECT_EQ(terminal.str().substr(terminal.str().find("left")), "left\x1b[K\r50%\x1b[K\r\x1b[K|");
}

} // namespace
