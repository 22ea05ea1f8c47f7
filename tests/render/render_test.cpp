/*
 * Runs the render command inside the test process and checks its exit code, its two text streams
 * and the files it leaves. Every test gets a new temporary folder, which is deleted afterwards, so
 * a listing of that folder shows exactly what the command wrote. Most tests start from one
 * complete set of julia options and then add, drop or replace some. Pictures are compared by a
 * hash of their pixels, while the palette file is compared byte by byte with a palette built in
 * the test.
 */
#include "generator/palettes/palettes.h"
#include "render/render.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The 64-bit FNV-1a hash of the bytes from index `from` to the end. If `from` is at or past the
// end, the result is the starting value.
std::uint64_t fnv1a(const std::vector<std::uint8_t> &bytes, std::size_t from) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        // The byte is mixed in before the multiplication, which is what makes it FNV-1a rather
        // than FNV-1. The product wraps around at 64 bits, as unsigned arithmetic does by
        // definition.
        hash = (hash ^ bytes[i]) * 0x100000001b3u;
    }
    return hash;
}

class Render : public ::testing::Test {
  protected:
    fs::path folder;
    std::ostringstream out, err;

    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so it needs a string it may
        // change, and `folder` can be set only after the call.
        std::string pattern = (fs::temp_directory_path() / "render_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // A path without an extension: render adds .bld for the pixels and .plt for the palette.
    std::string base() const { return (folder / "picture").string(); }

    int render(std::vector<std::string> arguments) {
        // Both streams are emptied first, so `out` and `err` hold the text of the latest call
        // only.
        out.str("");
        err.str("");
        return runRender(arguments, out, err);
    }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order, so the names are sorted before tests compare
        // them with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file that cannot be opened gives an empty vector, which the size checks of the callers
    // then catch.
    std::vector<std::uint8_t> bytesOf(const std::string &path) const {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Every option stands directly before its value, and --out comes last. The helpers that remove
    // or replace a pair rely on the first, and the test of the missing folder relies on the
    // second.
    std::vector<std::string> juliaArguments() const {
        return {"--kind",       "julia",  "--c",      "-0.8,0.15", "--window", "-1.0,-0.9,1.1,1.0",
                "--layout",     "centre", "--step",   "3",         "--base",   "7",
                "--iterations", "30",     "--filter", "1",         "--out",    base()};
    }
};

TEST_F(Render, WritesTheExactPicture) {
    const struct {
        std::vector<std::string> arguments;
        std::uint64_t hash;
    } cases[] = {
        {{"--kind", "julia", "--c", "-0.8,0.15", "--window", "-1.0,-0.9,1.1,1.0", "--layout",
          "centre", "--step", "3", "--base", "7", "--iterations", "30", "--filter", "1"},
         0x94c796f58053c5b5u},
        // The same values as a user may write them otherwise.
        {{"--kind=julia", "--c", "-8e-1, +1.5E-1", "--window", "-1,-.9,1.1,1", "--layout", "centre",
          "--step=+3", "--base", "7", "--iterations", "30", "--filter", "255"},
         0x94c796f58053c5b5u},
        {{"--kind", "julia", "--c", "-0.8,0.15", "--window", "-1.0,-0.9,1.1,1.0", "--layout",
          "centre", "--step", "3", "--base", "7", "--iterations", "1000", "--filter", "0"},
         0x6d27990bbb2220c5u},
        {{"--kind", "mandel", "--window", "-1.5,-1.2,0.6,1.2", "--layout", "quadrant", "--step",
          "2", "--base", "5", "--iterations", "30", "--filter", "1"},
         0xfaed306a3d1d05a5u},
        {{"--kind", "mandel", "--window", "-1.5,-1.2,0.6,1.2", "--layout", "quadrant", "--step",
          "2", "--base", "5", "--iterations", "0", "--filter", "0"},
         0xb6787ac221aca9a5u},
        // A window beyond the fixed-point range is drawn, held at the range's ends.
        {{"--kind", "julia", "--c", "-0.1,1.05", "--window", "-10,-1,12,1", "--layout", "centre",
          "--step", "1", "--base", "1", "--iterations", "30", "--filter", "0"},
         0x2ec2eeb869a6e235u},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--out", base()});
        ASSERT_EQ(render(arguments), renderOk) << err.str();
        EXPECT_EQ(err.str(), "");
        const std::vector<std::uint8_t> bytes = bytesOf(base() + ".bld");
        // 7 header bytes and 64,000 pixels of one byte each.
        ASSERT_EQ(bytes.size(), 64007u);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7),
                  (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xFA}));
        // The header was compared above, so the hash starts at the first pixel. The first two
        // cases share one hash because they give the same values in different notation, such as
        // -0.8 and -8e-1, and because filter 255 draws as filter 1 does.
        EXPECT_EQ(fnv1a(bytes, 7), c.hash) << arguments[1] << ' ' << arguments[3];
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"picture.bld"})
            << "an existing file is replaced and no temporary file stays";
    }
}

TEST_F(Render, WritesThePaletteWhenAsked) {
    std::vector<std::string> arguments = juliaArguments();
    arguments.insert(arguments.end(), {"--palette", "13"});
    ASSERT_EQ(render(arguments), renderOk) << err.str();
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"picture.bld", "picture.plt"}));
    const std::vector<std::uint8_t> bytes = bytesOf(base() + ".plt");
    // 7 header bytes, 768 bytes of colour and 2 closing bytes.
    ASSERT_EQ(bytes.size(), 777u);

    // Fills the global currentPalette with palette 13. This is done after render, so the expected
    // bytes do not depend on what the command left there.
    buildPalette(13);
    std::vector<std::uint8_t> expected = {0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
    expected.insert(expected.end(), currentPalette.begin(), currentPalette.end());
    expected.insert(expected.end(), {0x1A, 0x32});
    EXPECT_EQ(bytes, expected);
    // The first three bytes after the header. They are unsigned, so their sum is 0 only when each
    // of them is 0.
    EXPECT_EQ(bytes[7] + bytes[8] + bytes[9], 0) << "entry 0 is black";
}

TEST_F(Render, MissingOrMalformedOptionsWriteNothing) {
    // Drops an option together with its value. The name must be one that juliaArguments holds,
    // because the result of the search is used without a check.
    const auto without = [this](const std::string &name) {
        std::vector<std::string> arguments = juliaArguments();
        const auto at = std::find(arguments.begin(), arguments.end(), name);
        arguments.erase(at, at + 2);
        return arguments;
    };
    // Adds to a set that is already complete, so {"--step", "4"} gives --step a second time and
    // tests the refusal of a repeated option.
    const auto with = [this](std::vector<std::string> extra) {
        std::vector<std::string> arguments = juliaArguments();
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    const auto replaced = [this](const std::string &name, const std::string &value) {
        std::vector<std::string> arguments = juliaArguments();
        *(std::find(arguments.begin(), arguments.end(), name) + 1) = value;
        return arguments;
    };
    const struct {
        std::vector<std::string> arguments;
        // The text the message must contain, so that the user learns which argument was wrong.
        std::string named;
    } cases[] = {
        {without("--kind"), "--kind"},
        {without("--c"), "--c"},
        {without("--window"), "--window"},
        {without("--layout"), "--layout"},
        {without("--step"), "--step"},
        {without("--base"), "--base"},
        {without("--iterations"), "--iterations"},
        {without("--filter"), "--filter"},
        {replaced("--kind", "spiral"), "--kind"},
        {replaced("--c", "-0.8"), "--c"},
        {replaced("--c", "-0.8,0.15,1"), "--c"},
        {replaced("--c", "nan,0"), "--c"},
        {replaced("--c", "1e999,0"), "--c"},
        {replaced("--window", "-1,-1,1"), "--window"},
        {replaced("--window", "-1,-1,1,x"), "--window"},
        {replaced("--window", "-1,,1,1"), "--window"},
        {replaced("--layout", "Centre"), "--layout"},
        {replaced("--step", "3.5"), "--step"},
        {replaced("--step", "40000"), "--step"},
        {replaced("--base", "256"), "--base"},
        {replaced("--base", "-1"), "--base"},
        {replaced("--iterations", "30x"), "--iterations"},
        {replaced("--iterations", ""), "--iterations"},
        {replaced("--filter", "on"), "--filter"},
        {replaced("--out", ""), "--out"},
        {with({"--palette", "eleven"}), "--palette"},
        {with({"--palette"}), "--palette"},
        {with({"--step", "4"}), "--step"},
        {with({"--colour", "4"}), "--colour"},
        {with({"stray"}), "stray"},
        {with({"--help=yes"}), "--help"},
        {replaced("--kind", "mandel"), "--c"}, // the constant is only for julia
    };
    for (const auto &c : cases) {
        EXPECT_EQ(render(c.arguments), renderUsageError) << c.named;
        const std::string message = err.str();
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the prefix.
        EXPECT_EQ(message.rfind("render: ", 0), 0u) << message;
        // Checked after every case, so a refused request must not leave even a picture without its
        // palette.
        EXPECT_TRUE(filesInFolder().empty()) << c.named;
    }
}

TEST_F(Render, HelpExplainsEveryOption) {
    EXPECT_EQ(render({"--help"}), renderOk);
    const std::string help = out.str();
    // Goes through the command's own table of options, so a new option missing from the help text
    // fails here. The two leading spaces look for the option's own entry rather than a mention
    // inside a sentence.
    for (const RenderOption &option : renderOptions()) {
        EXPECT_NE(help.find("  " + std::string(option.name)), std::string::npos) << option.name;
    }
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(Render, AFolderThatCannotBeWrittenFailsWithoutLeftovers) {
    std::vector<std::string> arguments = juliaArguments();
    // The last argument is the value of --out. It now points into a folder that does not exist.
    arguments.back() = (folder / "missing" / "picture").string();
    arguments.insert(arguments.end(), {"--palette", "3"});
    EXPECT_EQ(render(arguments), renderWriteFailed);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
    // The listing includes folders too, so this also shows that render did not create the missing
    // one.
    EXPECT_TRUE(filesInFolder().empty());
}

} // namespace
