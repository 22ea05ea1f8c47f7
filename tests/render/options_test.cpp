// The options of seeds, palettes, PNGs and saved pairs: every wrong use is one line, exit
// code 2, and no file.
#include "files/picture_files.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>

namespace {

using namespace render_test;

class RenderOptions : public ScratchFolder {};

const std::vector<std::string> explicitPattern = {
    "--kind",       "julia",  "--c",      "-0.8,0.15", "--window", "-1,-0.9,1.1,1",
    "--layout",     "centre", "--step",   "3",         "--base",   "7",
    "--iterations", "30",     "--filter", "1"};

std::vector<std::string> pattern(std::vector<std::string> more) {
    std::vector<std::string> arguments = explicitPattern;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST_F(RenderOptions, WrongUsesWriteNothing) {
    putFile("onlyplt.plt", paletteFileBytes(Palette{}));
    const struct {
        std::vector<std::string> arguments;
        std::string named; // what the message must name
    } cases[] = {
        {{"--seed", "x", "--out", "a"}, "--seed"},
        {{"--seed", "-1", "--out", "a"}, "--seed"},
        {{"--seed", "4294967296", "--out", "a"}, "--seed"},
        {{"--seed", "1"}, "missing --out"},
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
    };
    for (const auto &c : cases) {
        const RenderRun run = render(c.arguments);
        EXPECT_EQ(run.code, renderUsageError) << c.named;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("render: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "") << c.named;
        EXPECT_EQ(listing(), std::set<std::string>{"onlyplt.plt"}) << c.named;
    }
}

TEST_F(RenderOptions, ASeedMakesEveryChoiceOptional) {
    const RenderRun run = render({"--seed", "1", "--out", "a"});
    ASSERT_EQ(run.code, renderOk) << run.err;
    const std::vector<std::string> words = argumentsOf(run.out);
    // The generator's defaults where nothing is given.
    EXPECT_EQ(valueOf(words, "--kind"), "julia");
    EXPECT_EQ(valueOf(words, "--iterations"), "30");
    EXPECT_EQ(valueOf(words, "--filter"), "1");
    const int step = std::stoi(*valueOf(words, "--step"));
    EXPECT_TRUE(step >= 2 && step <= 5) << step;
    EXPECT_EQ(listing(), (std::set<std::string>{"a.bld", "a.plt"}));
}

TEST_F(RenderOptions, AWriteThatFailsLeavesNoFileAndNoLine) {
    host_files::simulatedFileFaults().roomLeft = 70'000; // the pixels fit, the PNG does not
    const RenderRun run = render({"--seed", "1", "--out", "a", "--png", "a.png"});
    EXPECT_EQ(run.code, renderWriteFailed);
    EXPECT_NE(run.err.find("cannot write a.png"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(listing().empty());
}

// Standard output on a full disk: every write fails.
class FullOutput : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

TEST_F(RenderOptions, ALineThatCannotBeWrittenIsAFailure) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--seed", "1", "--out", "a"}, {"--help"}}) {
        FullOutput full;
        std::ostream out(&full);
        std::ostringstream err;
        EXPECT_EQ(runRender(arguments, out, err), renderWriteFailed) << arguments[0];
        EXPECT_EQ(err.str(), "render: cannot write to standard output\n");
    }
    EXPECT_TRUE(renderHelp().find("Exit codes: 0") != std::string::npos);
}

} // namespace
