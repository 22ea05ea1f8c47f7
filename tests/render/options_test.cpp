// The options of seeds, palettes, PNGs and saved pairs: every wrong use is one line, exit
// code 2, and no file.
#include "files/picture_files.h"
#include "generator/engine/redraw_command.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <streambuf>
#include <variant>

namespace {

using namespace render_test;

// Checks render's command line at two depths. Tests on this fixture make whole runs in a scratch
// folder and look at the exit code, both output streams and the files left behind. Tests without
// the folder call parseRenderArguments, which yields either a RenderRequest or a one-line message,
// or they compare the help text with the option table. A run that succeeds prints its own full
// command, so several tests split that output with argumentsOf to learn which choices were made.
class RenderOptions : public ScratchFolder {};

// A pattern spelt out in full without --seed, and with neither palette nor output. A case that
// adds an option to it therefore fails because of that option and not because some part of the
// pattern is missing.
const std::vector<std::string> explicitPattern = {
    "--kind",       "julia",  "--c",      "-0.8,0.15", "--window", "-1,-0.9,1.1,1",
    "--layout",     "centre", "--step",   "3",         "--base",   "7",
    "--iterations", "30",     "--filter", "1"};

// The additions go after the sixteen fixed words, and explicitPattern itself stays unchanged for
// the next case.
std::vector<std::string> pattern(std::vector<std::string> more) {
    std::vector<std::string> arguments = explicitPattern;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST_F(RenderOptions, WrongUsesWriteNothing) {
    // Half a pair: --from onlyplt finds its palette and so gets as far as the missing .bld, while
    // --from missing already stops at the .plt. It is also the one file that the listing may show
    // after each case.
    putFile("onlyplt.plt", paletteFileBytes(Palette{}));
    const struct {
        // The two long names sit above the limit of 251 bytes: 252 plus the four of .bld makes
        // 256, one more than the 255 that common file systems allow for a name.
        std::vector<std::string> arguments;
        std::string named; // what the message must name
    } cases[] = {
        {{"--seed", "x", "--out", "a"}, "--seed"},
        {{"--seed", "-1", "--out", "a"}, "--seed"},
        {{"--seed", "4294967296", "--out", "a"}, "--seed"},
        {{"--seed", "1", "--out", "wall.png"}, "write --png wall.png"},
        {{"--seed", "1", "--out", "sub.d/Wall.GIF"}, "write --gif sub.d/Wall.GIF"},
        {{"--seed", "1", "--out", "tivoln0.bld"}, "without .bld or .plt"},
        {{"--seed", "1", "--out", std::string(252, 'b')},
         "252 bytes long; a pair's name is at most 251"},
        {{"--seed", "1", "--out", std::string(259, 'b')}, "at most 251 bytes"},
        {{"--seed", "1", "--palette", "94", "--out", "a"}, "from 0 to 93"},
        {{"--seed", "1", "--palette", "-1", "--out", "a"}, "from 0 to 93"},
        {{"--seed", "1", "--real-axis", "1,2", "--out", "a"}, "--real-axis"},
        {{"--seed", "1", "--imag-axis", "1,2,x", "--out", "a"}, "--imag-axis"},
        {{"--seed", "1", "--min-step", "40000", "--out", "a"}, "--min-step"},
        {{"--seed", "1", "--kind", "mandel", "--c", "0,0", "--out", "a"}, "--c"},
        {pattern({"--min-step", "3", "--out", "a"}), "--min-step is not used without --seed"},
        {pattern({"--real-axis", "-1,2,0.3", "--out", "a"}), "--real-axis"},
        {pattern({"--auto-palette", "--out", "a"}), "--auto-palette is not used without --seed"},
        {pattern({"--rotation", "3", "--out", "a"}), "--rotation is not used without a palette"},
        {{"--seed", "1", "--rotation", "255", "--out", "a"}, "--rotation"},
        {{"--seed", "1", "--palette", "3", "--auto-palette", "--out", "a"}, "--auto-palette"},
        {{"--seed", "1", "--palette", "3", "--palette-file", "onlyplt.plt", "--out", "a"},
         "--palette-file"},
        {{"--seed", "1", "--png-size", "raw", "--out", "a"},
         "--png-size is not used without --png"},
        {{"--seed", "1", "--png", "a.png", "--png-size", "square"}, "--png-size"},
        {{"--seed", "1", "--png", ""}, "--png"},
        {{"--seed", "1", "--out", "sub/"}, "--out: \"sub/\" is not BASE"},
        {{"--seed", "1", "--out", "."}, "--out: \".\" is not BASE"},
        {{"--seed", "1", "--out", ".."}, "--out"},
        {{"--seed", "1", "--out", "sub/."}, "--out"},
        {pattern({"--png", "a.png"}), "--png needs a palette"},
        {{"--from", "onlyplt"}, "missing --png"},
        {{"--from", "onlyplt", "--png", "a.png", "--kind", "julia"},
         "--kind is not used with --from"},
        {{"--from", "onlyplt", "--png", "a.png", "--seed", "3"}, "--seed is not used with --from"},
        {{"--from", "onlyplt", "--png", "a.png", "--out", "b"}, "--out is not used with --from"},
        {{"--seed", "1", "--palette-file", "missing.plt", "--out", "a"},
         "palette file not found: missing.plt"},
        {{"--from", "missing", "--png", "a.png"}, ".plt file not found: missing.plt"},
        {{"--from", "onlyplt", "--png", "a.png"}, ".bld file not found: onlyplt.bld"},
        {{"--seed", "1", "--gif", "a.gif", "--animate", "spin"}, "--animate"},
        {{"--seed", "1", "--out", "a", "--backward"}, "--backward is not used without --gif"},
        {{"--seed", "1", "--gif", "a.gif", "--animate", "drawing", "--backward"},
         "--backward is not used with --animate drawing"},
        {{"--seed", "1", "--gif", "a.gif", "--animate", "drawing", "--scale", "2"},
         "--animate is not used"},
        {{"--from", "onlyplt", "--gif", "a.gif", "--animate", "drawing"}, "--animate is not used"},
        {{"--seed", "1", "--webp", "a.webp", "--size", "64x48", "--animation-size", "raw"},
         "--animation-size is not used with --size"},
        {pattern({"--webp", "a.webp"}), "--webp needs a palette"},
        {{"--seed", "3", "--scale", "52", "--webp", "w.webp"}, "a WebP is at most 16383 pixels"},
        {{"--seed", "3", "--gif", "--backward"}, "--backward is an option"},
        {{"--seed", "3", "--out", "-"}, "\"-\" is not standard output"},
        {{"--seed", "3", "--out", "a\r"}, "Windows line endings"},
    };
    for (const auto &c : cases) {
        const RenderRun run = render(c.arguments);
        EXPECT_EQ(run.code, renderUsageError) << c.named;
        // A fragment is enough here, often just the option's name. The exact wording of many of
        // these messages is pinned by the tests that only parse.
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the program's name.
        EXPECT_EQ(run.err.rfind("render: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "") << c.named;
        // The folder is not emptied between cases, so a file written by one wrong use would also
        // fail the cases after it.
        EXPECT_EQ(listing(), std::set<std::string>{"onlyplt.plt"}) << c.named;
    }
}

// A first try that names nothing to write is answered with what is missing, a line that
// works and where the help is; nothing is written.
TEST_F(RenderOptions, ACommandLineWithoutAnOutputShowsAnExample) {
    // From nothing at all up to a complete pattern: in the last one the output is the only thing
    // missing, and the answer must still be the same.
    const std::vector<std::string> firstTries[] = {{},
                                                   {"--seed", "3"},
                                                   {"--kind", "julia"},
                                                   {"--seed", "3", "--palette", "4"},
                                                   explicitPattern};
    // The expected text is put together from renderCommand, so renaming the command does not break
    // the test.
    const std::string example =
        std::string("For example: ") + renderCommand + " --seed 3 --png picture.png\n";
    for (const auto &arguments : firstTries) {
        const RenderRun run = render(arguments);
        EXPECT_EQ(run.code, renderUsageError);
        // This answer has three lines, unlike the other usage errors, and is compared whole.
        EXPECT_EQ(run.err, "render: " + std::string(noOutputNamed) + "\n" + example +
                               "Every option: " + renderCommand + " --help\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(listing().empty());
    }
    // The example itself works.
    EXPECT_EQ(render({"--seed", "3", "--png", "picture.png"}).code, renderOk);
    EXPECT_EQ(listing(), std::set<std::string>{"picture.png"});
}

// The longest name a pair may have is written, and read back by --from under that name.
TEST_F(RenderOptions, APairOfTheLongestNameReadsBack) {
    const std::string e = "\xC3\xA9"; // é, two bytes
    // The limit counts bytes, and é takes two, so an odd length needs one single-byte letter: 1 +
    // 125 * 2 = 251. Starting from an empty name, the loop would pass from 250 to 252 and miss the
    // limit.
    std::string base = "a";
    while (base.size() < 251) {
        base += e;
    }
    ASSERT_EQ(base.size(), 251u);
    ASSERT_EQ(render({"--seed", "3", "--out", base}).code, renderOk);
    EXPECT_EQ(listing(), (std::set<std::string>{base + ".bld", base + ".plt"}));
    const RenderRun back = render({"--from", base, "--png", "back.png"});
    EXPECT_EQ(back.code, renderOk) << back.err;
    // A name at the limit must not bring a warning either.
    EXPECT_EQ(back.err, "");
}

TEST_F(RenderOptions, ASeedMakesEveryChoiceOptional) {
    const RenderRun run = render({"--seed", "1", "--out", "a"});
    ASSERT_EQ(run.code, renderOk) << run.err;
    // The choices that the seed settled are read from the printed command, since the request named
    // only the seed and the output.
    const std::vector<std::string> words = argumentsOf(run.out);
    // The generator's defaults where nothing is given.
    EXPECT_EQ(valueOf(words, "--kind"), "julia");
    EXPECT_EQ(valueOf(words, "--iterations"), "30");
    EXPECT_EQ(valueOf(words, "--filter"), "1");
    // No step was asked for, so the test accepts the whole range from 2 to 5 instead of one number
    // that would depend on the seed.
    const int step = std::stoi(*valueOf(words, "--step"));
    EXPECT_TRUE(step >= 2 && step <= 5) << step;
    EXPECT_EQ(listing(), (std::set<std::string>{"a.bld", "a.plt"}));
}

// A name that a forgetful or foreign command line would give is refused, but the same file
// is still named when asked for plainly.
TEST_F(RenderOptions, NamesLikeOptionsOrADashAreWrittenWhenGivenAsPaths) {
    // The first --png is part of a path and the second is the option. The leading ./ tells them
    // apart, and it does not show in the listing because it only means the current folder.
    const RenderRun run = render({"--seed", "1", "--out", "./--png", "--png", "./-"});
    ASSERT_EQ(run.code, renderOk) << run.err;
    EXPECT_EQ(listing(), (std::set<std::string>{"--png.bld", "--png.plt", "-"}));
}

// The rule that refuses a WebP too large to make measures the animation as render writes it.
TEST_F(RenderOptions, TheWebpLimitMeasuresTheAnimationAsWritten) {
    // Four ways to arrive at a size: the default, the raw screen, an explicit size and a scale.
    const std::vector<std::string> sizes[] = {
        {}, {"--animation-size", "raw"}, {"--size", "50x30"}, {"--scale", "2"}};
    for (const std::vector<std::string> &size : sizes) {
        std::vector<std::string> arguments = {"--seed", "8", "--gif", "a.gif"};
        arguments.insert(arguments.end(), size.begin(), size.end());
        SCOPED_TRACE(commandLine(arguments));
        // The same words are parsed here and run below, so the size predicted from the request can
        // be held against the file that the run writes.
        const ParseResult parsed = parseRenderArguments(arguments);
        ASSERT_TRUE(std::holds_alternative<RenderRequest>(parsed));
        const PictureSize expected = animationSizeOf(std::get<RenderRequest>(parsed));
        ASSERT_EQ(render(arguments).code, renderOk);
        // The GIF's logical screen: width, then height, each 16 bits little-endian.
        const Bytes gif = bytesOf("a.gif");
        // The size fields are bytes 6 to 9, after the six-byte signature, so ten bytes must exist
        // before they are indexed.
        ASSERT_GE(gif.size(), 10u);
        // The shift binds tighter than the or, so the second byte counts 256 each: a width of 320
        // is stored as 64 and 1, and 64 + 1 * 256 = 320.
        EXPECT_EQ(gif[6] | gif[7] << 8, expected.width);
        EXPECT_EQ(gif[8] | gif[9] << 8, expected.height);
    }
}

// A runaway argument (a file's contents pasted in) shows only its beginning in any message.
TEST_F(RenderOptions, ALongValueIsShortenedInEveryMessage) {
    const std::string huge(120'000, 'x');
    // Sixty characters and an ellipsis are what must remain of the 120,000.
    const std::string shown = std::string(60, 'x') + "…";
    const struct {
        std::vector<std::string> arguments;
        // The code differs for --png alone: a long name is a well-formed value to the parser, and
        // it fails only when the file is to be written.
        int code;
    } cases[] = {
        {{"--seed", huge}, renderUsageError},
        {{huge}, renderUsageError},
        {{"--seed", "1", "--out", "a", "--step=" + huge}, renderUsageError},
        {{"--seed", "1", "--png", huge}, renderWriteFailed},
        {{"--seed", "1", "--palette-file", huge, "--out", "a"}, renderUsageError},
        {{"--from", huge, "--png", "a.png"}, renderUsageError},
    };
    for (const auto &c : cases) {
        const RenderRun run = render(c.arguments);
        // The failure text is cut too, or a broken shortening would fill the test log with the
        // whole value.
        EXPECT_EQ(run.code, c.code) << run.err.substr(0, 100);
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err.substr(0, 100);
        // The shortened value takes 63 bytes, 60 letters and a three-byte ellipsis, which leaves
        // 136 for the rest of the message. A value repeated in full anywhere would break the bound
        // at once.
        EXPECT_LT(run.err.size(), 200u) << run.err.substr(0, 100);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    EXPECT_TRUE(listing().empty());
}

// --version answers with the installed command's name and the version, whatever else is given,
// and writes nothing.
TEST_F(RenderOptions, TheVersionIsOneLineAndWritesNothing) {
    const std::string line = std::string(renderCommand) + " " + programVersion + "\n";
    // The first element spells out its type because a list of bare braces gives the loop nothing
    // to deduce from. The second case is a request that would write a pair on its own, so it shows
    // that --version wins.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--version"}, {"--seed", "1", "--out", "a", "--version"}}) {
        const RenderRun run = render(arguments);
        EXPECT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(run.out, line);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(listing().empty());
}

TEST_F(RenderOptions, AWriteThatFailsLeavesNoFileAndNoLine) {
    // The screen's 320 * 200 pixels take 64,000 bytes of this room at one byte each.
    host_files::simulatedFileFaults().roomLeft = 70'000; // the pixels fit, the PNG does not
    const RenderRun run = render({"--seed", "1", "--out", "a", "--png", "a.png"});
    EXPECT_EQ(run.code, renderWriteFailed);
    EXPECT_NE(run.err.find("cannot write a.png"), std::string::npos) << run.err;
    // The command is a record of files that exist, so a failed run must not print it.
    EXPECT_EQ(run.out, "");
    // The pair fitted and the PNG did not, yet the pair is gone too: a run leaves all of its files
    // or none.
    EXPECT_TRUE(listing().empty());
}

// Standard output on a full disk: every write fails.
class FullOutput : public std::streambuf {
  protected:
    // The buffer never gets a put area, so each single character written ends up here, and eof
    // reports it as failed.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Text written as a block comes this way. Zero characters taken is fewer than asked for, which
    // puts the stream into a failed state that the caller can test.
    std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

TEST_F(RenderOptions, ALineThatCannotBeWrittenIsAFailure) {
    // One case for each kind of text that goes to standard output: the command of a finished run,
    // the help and the version.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--seed", "1", "--out", "a"}, {"--help"}, {"--version"}}) {
        FullOutput full;
        // runRender is called directly because the test has to supply its own failing stream.
        std::ostream out(&full);
        std::ostringstream err;
        EXPECT_EQ(runRender(arguments, out, err), renderWriteFailed) << arguments[0];
        EXPECT_EQ(err.str(), "render: cannot write to standard output\n");
    }
    EXPECT_TRUE(renderHelp().find("Exit codes: 0") != std::string::npos);
}

// The one-line message a command line gives; empty when it makes a request.
std::string messageOf(const std::vector<std::string> &arguments) {
    // Parsing alone decides the result, so the cases can name files that do not exist.
    const ParseResult result = parseRenderArguments(arguments);
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "";
}

// Values are taken at the ends of their ranges where possible, such as 4294967295, the largest
// 32-bit unsigned number. Some carry spaces, a plus sign or a bare decimal point, which the parser
// has to accept, and both --option value and --option=value are used.
TEST(RenderArguments, EachValueGoesIntoItsField) {
    const struct {
        std::vector<std::string> arguments;
        // Each case brings its own check. std::function gives the lambdas, which all have
        // different types, one common type for the table.
        std::function<bool(const RenderRequest &)> holds;
    } cases[] = {
        {{"--seed", " +4294967295 ", "--out", "a"},
         [](const RenderRequest &r) { return r.seed == 4294967295u && r.out == "a"; }},
        {{"--seed", "1", "--c", " -.25, 3e-2", "--out", "a"},
         [](const RenderRequest &r) { return r.cRe == -0.25 && r.cIm == 3e-2; }},
        {{"--seed", "1", "--window", "1,2,3,4", "--out", "a"},
         [](const RenderRequest &r) {
             // The window is read corner by corner, both low limits before both high ones, and not
             // axis by axis.
             return r.window && r.window->xLow == 1 && r.window->yLow == 2 &&
                    r.window->xHigh == 3 && r.window->yHigh == 4;
         }},
        {{"--seed", "1", "--real-axis", "-1,2,0.5", "--imag-axis=+1,3,.25", "--out", "a"},
         [](const RenderRequest &r) {
             // The larger step comes before the smaller one, as the option's MIN,MAXSTEP,MINSTEP
             // says. The values here are all different, so two swapped fields would show.
             return r.realAxis && r.realAxis->minimum == -1 && r.realAxis->maxStep == 2 &&
                    r.realAxis->minStep == 0.5 && r.imagAxis && r.imagAxis->minimum == 1 &&
                    r.imagAxis->maxStep == 3 && r.imagAxis->minStep == 0.25;
         }},
        {{"--seed", "1", "--kind", " mandel ", "--layout", "quadrant", "--out", "a"},
         [](const RenderRequest &r) {
             return r.kind == mandelBased && r.layout == quadrantLayout;
         }},
        {{"--seed", "1", "--step=-32768", "--base", "255", "--iterations", "32767", "--filter", "0",
          "--min-step", "-3", "--max-step", "9", "--out", "a"},
         [](const RenderRequest &r) {
             // Step takes the whole signed 16-bit range, and -32768 is its lowest value. A filter
             // of 0 is a given value, to be kept apart from no filter given.
             return r.colorStep == -32768 && r.colorBase == 255 && r.iterations == 32767 &&
                    r.wrapFilter == 0 && r.minColorStep == -3 && r.maxColorStep == 9;
         }},
        {{"--seed", "1", "--palette", "93", "--rotation", "254", "--png", "p.png", "--png-size",
          "raw"},
         [](const RenderRequest &r) {
             // Both numbers are the highest allowed: palette 94 and rotation 255 are refused.
             return r.paletteNumber == 93 && r.rotation == 254 && r.png == "p.png" &&
                    r.pngSize == PngSize::raw;
         }},
        {{"--seed", "1", "--webp", "w.webp", "--animate", "drawing", "--animation-size", "raw"},
         [](const RenderRequest &r) {
             return r.webp == "w.webp" && r.animate == AnimationKind::drawing &&
                    r.animationSize == AnimationSize::raw;
         }},
        {{"--seed", "1", "--gif", "g.gif", "--backward", "--scale", "64"},
         [](const RenderRequest &r) { return r.gif == "g.gif" && r.backward && r.scale == 64; }},
        {{"--seed", "1", "--size", " 16384x1 ", "--png", "p.png"},
         [](const RenderRequest &r) {
             // The upper and the lower limit of a side in one value. The output is a PNG because a
             // WebP of this width would be refused.
             return r.size && r.size->width == 16384 && r.size->height == 1;
         }},
        {{"--seed", "1", "--auto-palette", "--out", "a"},
         [](const RenderRequest &r) { return r.autoPalette; }},
        {{"--seed", "1", "--palette-file", "x.plt", "--out", "a"},
         [](const RenderRequest &r) { return r.paletteFile == "x.plt"; }},
        {{"--from", "pair", "--png", "p.png"},
         [](const RenderRequest &r) { return r.from == "pair"; }},
        {{"--help"}, [](const RenderRequest &r) { return r.help; }},
        {{"--version"}, [](const RenderRequest &r) { return r.version; }},
    };
    for (const auto &c : cases) {
        const ParseResult result = parseRenderArguments(c.arguments);
        const std::string named = commandLine(c.arguments);
        // A refusal is reported with its message and the loop goes on to the other cases. Without
        // the continue, std::get below would throw, since the result holds no request.
        if (const auto *message = std::get_if<std::string>(&result)) {
            ADD_FAILURE() << named << ": " << *message;
            continue;
        }
        EXPECT_TRUE(c.holds(std::get<RenderRequest>(result))) << named;
    }
}

// Most of these command lines name no output either, yet the message is about the value: a
// malformed value is told before anything that is missing.
TEST(RenderArguments, AMalformedValueIsToldWithWhatTheOptionReads) {
    // Near misses make up the table. 4294967296 is one above the largest seed, 1e400 is beyond the
    // range of a double, inf is not taken as a real, and 64X48 fails because only a small x joins
    // the two sides.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--seed", "4294967296"},
         "--seed: \"4294967296\" is not N (an integer from 0 to 4294967295)"},
        {{"--seed", "++1"}, "--seed: \"++1\" is not N (an integer from 0 to 4294967295)"},
        {{"--step", "1e3"}, "--step: \"1e3\" is not N (an integer from -32768 to 32767)"},
        {{"--rotation", "255"}, "--rotation: \"255\" is not N (an integer from 0 to 254)"},
        {{"--palette", "200"}, "--palette: \"200\" is not N (an integer from 0 to 93)"},
        {{"--scale", "65"}, "--scale: \"65\" is not K (an integer from 1 to 64)"},
        {{"--c", "1,2,3"}, "--c: \"1,2,3\" is not RE,IM (two reals separated by a comma)"},
        {{"--c", "1e400,0"}, "--c: \"1e400,0\" is not RE,IM (two reals separated by a comma)"},
        {{"--window", "1,2,3,inf"},
         "--window: \"1,2,3,inf\" is not XLOW,YLOW,XHIGH,YHIGH (four reals separated by commas)"},
        {{"--imag-axis=1,,2"},
         "--imag-axis: \"1,,2\" is not MIN,MAXSTEP,MINSTEP (three reals separated by commas)"},
        {{"--size", "64x0"},
         "--size: \"64x0\" is not WxH (two integers from 1 to 16384 joined by x, such as "
         "3840x2160)"},
        {{"--size", "64X48"},
         "--size: \"64X48\" is not WxH (two integers from 1 to 16384 joined by x, such as "
         "3840x2160)"},
        {{"--kind", "Julia"}, "--kind: \"Julia\" is not julia|mandel"},
        {{"--png-size", "square"}, "--png-size: \"square\" is not 4:3|raw"},
        {{"--out", "sub/"}, "--out: \"sub/\" is not BASE (a file name, not a folder)"},
        {{"--png", ""}, "--png: \"\" is not FILE (a file name)"},
        {{"--from="}, "--from: \"\" is not BASE (a file name)"},
        {{"--backward=yes"}, "--backward takes no value"},
        {{"--layout"}, "--layout needs a value: centre|quadrant"},
    };
    for (const auto &c : cases) {
        // The parser's message is compared whole. It has neither the leading "render: " nor the
        // newline that a run prints with it.
        EXPECT_EQ(messageOf(c.arguments), c.message);
    }
}

// A file name that is an option's (its value left out), "-" (standard input or output to
// other programs) or any value ending in a carriage return (a command file with Windows line
// endings) is refused, with what to write instead.
TEST(RenderArguments, AValueMeantAsSomethingElseIsRefused) {
    const std::string windows = "ends in a carriage return: the command's file has Windows line "
                                "endings (convert it with dos2unix)";
#ifdef _WIN32
    const std::string standardOutput = ""; // Windows has no /dev/stdout
#else
    // This hint ends only the messages of options that write a single file. --out makes two files
    // and the inputs are read, so their messages stop before it.
    const std::string standardOutput = ", or /dev/stdout for standard output";
#endif
    // The message says "the name" for an option that takes a file, "the value" for other values
    // and "the word" for an option without a value or a stray argument. The carriage return is
    // told first: "-\r" is reported for its ending and not as a dash.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--seed", "3", "--gif", "--backward"},
         "--gif needs a file name; --backward is an option (./--backward names a file of that "
         "name)"},
        {{"--seed", "3", "--out", "--png", "a.png"},
         "--out needs a file name; --png is an option (./--png names a file of that name)"},
        {{"--seed", "3", "--png=--size=64x48"},
         "--png needs a file name; --size=64x48 is an option (./--size=64x48 names a file of that "
         "name)"},
        {{"--seed", "3", "--webp", "--webp"},
         "--webp needs a file name; --webp is an option (./--webp names a file of that name)"},
        {{"--seed", "3", "--palette-file", "--out", "a"},
         "--palette-file needs a file name; --out is an option (./--out names a file of that "
         "name)"},
        {{"--from", "--help"},
         "--from needs a file name; --help is an option (./--help names a file of that name)"},
        {{"--seed", "3", "--gif", "-"},
         "--gif: \"-\" is not standard output here: write ./- for the name \"-\"" + standardOutput},
        {{"--seed", "3", "--png=-"},
         "--png: \"-\" is not standard output here: write ./- for the name \"-\"" + standardOutput},
        {{"--seed", "3", "--webp", "-"},
         "--webp: \"-\" is not standard output here: write ./- for the name \"-\"" +
             standardOutput},
        {{"--seed", "3", "--out", "-"},
         "--out: \"-\" is not standard output here: write ./- for the name \"-\""},
        {{"--from", "-", "--png", "a.png"},
         "--from: \"-\" is not standard input here: write ./- for the name \"-\""},
        {{"--seed", "3", "--palette-file", "-", "--out", "a"},
         "--palette-file: \"-\" is not standard input here: write ./- for the name \"-\""},
        {{"--seed", "3", "--out", "tivoln0\r"}, "--out: the name " + windows},
        {{"--seed", "3", "--png=a.png\r"}, "--png: the name " + windows},
        {{"--seed", "3", "--gif", "-\r"}, "--gif: the name " + windows},
        {{"--seed", "3\r", "--out", "a"}, "--seed: the value " + windows},
        {{"--seed", "3", "--kind=julia\r"}, "--kind: the value " + windows},
        {{"--seed", "3", "--out", "a", "--backward\r"}, "--backward: the word " + windows},
        {{"--seed", "3", "--out", "a", "stray\r"}, "stray: the word " + windows},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(messageOf(c.arguments), c.message);
    }
    // Names near those are still names.
    for (const std::string name : {"./--backward", "./-", "--", "-x", "--pngs", "a\rb"}) {
        // None of these may be mistaken for an option or a stream. --pngs only begins like an
        // option, and in "a\rb" the carriage return is not at the end.
        EXPECT_EQ(messageOf({"--seed", "3", "--png", name}), "") << name;
    }
}

// libwebp makes no picture wider or taller than 16383: the size is known before any drawing.
TEST(RenderArguments, AWebpLargerThanAWebpCanBeIsRefused) {
    const std::string limit = "--webp: a WebP is at most 16383 pixels wide and tall, and ";
    // The default animation is 320x240 times the scale and the raw one 320x200. Scale 51 gives a
    // width of 16,320, which fits. Scale 52 gives 16,640, with a height of 12,480 or, when raw,
    // 10,400. Without a WebP in the request the same sizes pass.
    const struct {
        std::vector<std::string> arguments;
        std::string message; // empty when the request is made
    } cases[] = {
        {{"--scale", "51", "--webp", "w.webp"}, ""},
        {{"--scale", "52", "--webp", "w.webp"},
         limit + "--scale 52 makes the animation 16640x12480"},
        {{"--scale", "52", "--animation-size", "raw", "--webp", "w.webp"},
         limit + "--scale 52 makes the animation 16640x10400"},
        {{"--scale", "64", "--gif", "g.gif", "--webp", "w.webp"},
         limit + "--scale 64 makes the animation 20480x15360"},
        {{"--scale", "64", "--gif", "g.gif"}, ""},
        {{"--size", "16383x16383", "--webp", "w.webp"}, ""},
        {{"--size", "16384x2", "--webp", "w.webp"},
         limit + "--size 16384x2 makes the animation 16384x2"},
        {{"--size", "2x16384", "--webp", "w.webp"},
         limit + "--size 2x16384 makes the animation 2x16384"},
        {{"--size", "16384x16384", "--png", "p.png"}, ""},
    };
    for (const auto &c : cases) {
        // The seed completes each request, so any message that comes back is about the size.
        std::vector<std::string> arguments = {"--seed", "3"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(messageOf(arguments), c.message) << commandLine(arguments);
    }
}

// The string constructor can repeat only a single byte, while the characters needed here take
// several. Zero times gives an empty string.
std::string repeated(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Characters, not bytes, are counted, so that no UTF-8 character is cut; a byte that is not
// UTF-8 counts as one.
TEST(RenderArguments, AShortenedValueKeepsItsFirstSixtyCharactersWhole) {
    // Fifty-nine letters leave the sixtieth place to the character under test. Adding é makes 61
    // bytes but 60 characters, so nothing is cut. One more letter makes 61 characters, and the
    // last gives way to the ellipsis.
    const std::string x59(59, 'x');
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {x59 + "y", x59 + "y"},
        {x59 + "yz", x59 + "y…"},
        {x59 + "é", x59 + "é"},
        {x59 + "éz", x59 + "é…"},
        {repeated("🎨", 60), repeated("🎨", 60)},
        {repeated("🎨", 61), repeated("🎨", 60) + "…"},
        {std::string(61, '\xFF'), std::string(60, '\xFF') + "…"},
    };
    for (const auto &c : cases) {
        // A text of exactly sixty characters comes back unchanged, without an ellipsis, even when
        // it is 240 bytes long as with sixty four-byte characters.
        EXPECT_EQ(shortened(c.text), c.shown) << c.text;
    }
}

// The usage (the help up to its first blank line) names each option with the value the table
// reads, and names no option the table lacks.
TEST(RenderHelp, TheUsageNamesEveryOptionWithTheValueItReads) {
    const std::string help = renderHelp();
    // The option descriptions further down are cut off, since finding a name there would not prove
    // that the usage has it.
    const std::string usage = help.substr(0, help.find("\n\n"));
    for (const RenderOption &option : renderOptions()) {
        if (option.name == "--help") {
            continue;
        }
        std::string spelt(option.name);
        // An option without a value, such as --backward, is looked for by its name alone.
        if (!option.value.name.empty()) {
            spelt += " " + option.value.name;
        }
        EXPECT_NE(usage.find(spelt), std::string::npos) << spelt;
    }
    // The other direction: every double dash in the usage starts a name that has to be in the
    // table. The search resumes two characters on, past the dashes just found.
    for (std::size_t at = usage.find("--"); at != std::string::npos;
         at = usage.find("--", at + 2)) {
        // The name ends at the first character that is neither a dash nor a small letter, such as
        // a space or a bracket. If the usage ends with the name, there is no such position and
        // substr simply takes the rest.
        const std::size_t end = usage.find_first_not_of("-abcdefghijklmnopqrstuvwxyz", at);
        EXPECT_NE(findOption(usage.substr(at, end - at)), nullptr) << usage.substr(at, end - at);
    }
}

// The help of one option, its lines joined, from its heading to the next option's.
std::string helpOf(const std::string &help, const std::string &heading) {
    // The line breaks and the two spaces make this match a heading line as a whole and not a
    // mention of the option inside another text.
    const std::size_t start = help.find("\n  " + heading + "\n");
    EXPECT_NE(start, std::string::npos) << heading;
    // The search for the next heading starts one character on, or it would find this heading
    // again. For the last option there is no next one, and the text then runs to the end of the
    // help.
    std::istringstream lines(help.substr(start + 1, help.find("\n  --", start + 1) - start - 1));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        // Indentation is dropped and lines are joined by one space, so a phrase that the help
        // breaks across two lines can still be found. The option's text must have no empty line,
        // for which substr would throw.
        text.append(text.empty() ? "" : " ").append(line.substr(line.find_first_not_of(' ')));
    }
    return text;
}

// What stands between `before` and `after` in `text`.
std::string between(const std::string &text, const std::string &before, const std::string &after) {
    const std::size_t start = text.find(before);
    EXPECT_NE(start, std::string::npos) << text;
    const std::size_t from = start + before.size();
    // The search for the end starts behind the opening words, so the nearest closing text counts:
    // "with --seed 30 unless" gives "30".
    return text.substr(from, text.find(after, from) - from);
}

// The defaults are taken from the help's own wording and then given as explicit options. If the
// help names a wrong one, the two runs should print different commands, so changing a default
// means changing the help with it.
TEST_F(RenderOptions, TheDefaultsTheHelpNamesAreTheOnesASeedTakes) {
    const std::string help = renderHelp();
    // Options and values alternate, ready to be appended as they are. The phrases around each
    // value are part of the test: rewording them in the help means changing them here.
    const std::vector<std::string> defaults = {
        "--kind",       between(helpOf(help, "--kind julia|mandel"), "with --seed ", " unless"),
        "--iterations", between(helpOf(help, "--iterations N"), "with --seed ", " unless"),
        "--filter",     between(helpOf(help, "--filter N"), "with --seed ", " unless"),
        "--min-step",   between(helpOf(help, "--min-step N"), "(default ", ")"),
        "--max-step",   between(helpOf(help, "--max-step N"), "(default ", ")"),
        "--real-axis",  between(helpOf(help, "--real-axis MIN,MAXSTEP,MINSTEP"), "(default ", ")"),
        "--imag-axis",  between(helpOf(help, "--imag-axis MIN,MAXSTEP,MINSTEP"), "(default ", ")"),
    };
    // Several seeds are tried because a wrong bound could by chance lead to the same choice for
    // one of them.
    for (const std::string seed : {"1", "2", "3", "77"}) {
        std::vector<std::string> given = {"--seed", seed, "--out", "a"};
        // Both runs write to the same base, the second over the first, because --out is part of
        // the printed command and would otherwise make the two lines differ.
        const RenderRun alone = render(given);
        given.insert(given.end(), defaults.begin(), defaults.end());
        const RenderRun withDefaults = render(given);
        ASSERT_EQ(alone.code, renderOk) << alone.err;
        ASSERT_EQ(withDefaults.code, renderOk) << withDefaults.err;
        // The printed command holds the choices made, so equal lines mean equal choices without
        // comparing any pixels.
        EXPECT_EQ(withDefaults.out, alone.out) << seed;
    }
}

} // namespace
