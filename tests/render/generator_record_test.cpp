// A picture that the generator saves comes with the render command that writes the same
// pair again.
#include "generator/generator.h"
#include "generator/settings.h"
#include "platform/headless/headless.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace render_test;
namespace fs = std::filesystem;

// Each test types keys at virtual times into a HeadlessMachine, lets runGenerator save a picture
// there, and reads the command from the text file saved beside the pair. argumentsOf splits that
// command into words, and render runs them in the same folder. The first test then compares bytes,
// while the second damages the line ending first and expects a refusal. The scratch folder is the
// state both programs share, so what is deleted between the two runs decides what the comparison
// proves.
class GeneratorRecord : public ScratchFolder {};

struct TimedKeys {
    std::string keys;
    std::int64_t at; // virtual microseconds
};

TEST_F(GeneratorRecord, TheSavedCommandWritesTheSavedPairAgain) {
    // Key times are in microseconds, so 500 * ms is 500,000, half a virtual second.
    constexpr std::int64_t ms = 1000;
    const struct {
        const char *what;
        std::vector<std::string> words;
        std::vector<TimedKeys> keys;
        std::vector<std::string> expectedWords;
    } cases[] = {
        {"a julia pattern and an automatic palette",
         {"D0"},
         {{"S", 500 * ms}, {"\x1b", 1500 * ms}},
         {"--kind", "julia", "--palette"}},
        {"a mandel pattern with the settings changed",
         {"D0", "M", "I50", "W0", "N5", "X9", "P20"},
         {{"S", 500 * ms}, {"\x1b", 1500 * ms}},
         {"mandel", "--iterations", "50", "--filter", "0", "--palette", "20"}},
        // The pause begins when the pattern drawn at 500 ms is complete, within 1 s.
        {"colours turned both ways in pause mode",
         {"D0"},
         {{" ", 500 * ms},
          {"R", 1000 * ms},
          {"-", 1100 * ms},
          {"x", 1130 * ms},
          {"S", 1200 * ms},
          {"q", 1300 * ms},
          {"\x1b", 2000 * ms}},
         {"--rotation"}},
        // The options menu (o) takes 1e308 for the real axis, then Esc leaves it.
        {"a real axis that reaches infinity",
         {"D0"},
         {{"o", 500 * ms},
          {"1e308\r1e308\r1e308\r\x1b", 600 * ms},
          {"S", 1500 * ms},
          {"\x1b", 2500 * ms}},
         {"--window"}},
        {"the random palette 6, which only its file gives again",
         {"D0", "P6"},
         {{"S", 500 * ms}, {"\x1b", 1500 * ms}},
         {"--palette-file", "tivoln0.plt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, and the listing below must hold exactly three names, so the
        // files of the case before have to go first.
        for (const auto &entry : fs::directory_iterator(".")) {
            fs::remove(entry.path());
        }
        HeadlessMachine m;
        for (const TimedKeys &k : c.keys) {
            // Every key is queued before the program starts. The closing Esc is among them, since
            // nothing can be typed once runProgram has been called.
            m.type(k.keys, k.at);
        }
        ASSERT_EQ(runProgram(m, c.words, runGenerator), 0);
        ASSERT_EQ(listing(), (std::set<std::string>{"tivoln0.bld", "tivoln0.plt", "tivoln0.txt"}));

        const std::string line = textOf("tivoln0.txt");
        ASSERT_TRUE(line.ends_with("\n"));
        ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        const std::vector<std::string> words = argumentsOf(line);
        // Only the presence of each word is checked, not its place: the record holds further
        // options whose values the case leaves open.
        for (const std::string &word : c.expectedWords) {
            EXPECT_NE(std::find(words.begin(), words.end(), word), words.end())
                << word << " in " << line;
        }
        EXPECT_EQ(valueOf(words, "--out"), "tivoln0");

        const Bytes pixels = bytesOf("tivoln0.bld");
        const Bytes palette = bytesOf("tivoln0.plt");
        fs::remove("tivoln0.bld");
        // A record with --palette-file reads the saved palette, so that file must stay. In the
        // other cases it is deleted, and the comparison below can succeed only if render wrote it
        // anew.
        if (!valueOf(words, "--palette-file")) {
            fs::remove("tivoln0.plt");
        }
        const RenderRun run = render(words);
        ASSERT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(run.out, line) << "render prints the command it was given";
        EXPECT_EQ(bytesOf("tivoln0.bld"), pixels);
        EXPECT_EQ(bytesOf("tivoln0.plt"), palette);
    }
}

// A record converted to Windows line endings and run with sh keeps a carriage return at the
// end of its last word: render refuses it rather than write a second pair under that name.
TEST_F(GeneratorRecord, ARecordWithWindowsLineEndingsIsRefused) {
    HeadlessMachine m;
    m.type("S", 500'000);
    m.type("\x1b", 1'500'000);
    ASSERT_EQ(runProgram(m, {"D0"}, runGenerator), 0);
    const std::set<std::string> saved = {"tivoln0.bld", "tivoln0.plt", "tivoln0.txt"};
    ASSERT_EQ(listing(), saved);
    std::string line = textOf("tivoln0.txt");
    ASSERT_TRUE(line.ends_with("\n"));
    // The final \n becomes \r and a new \n follows, so the line now ends in \r\n.
    line.back() = '\r';
    line += '\n';

    const std::vector<std::string> words = argumentsOf(line);
    ASSERT_TRUE(words.back().ends_with('\r')) << "as sh splits the line";
    const RenderRun run = render(words);
    EXPECT_EQ(run.code, renderUsageError);
    EXPECT_NE(run.err.find("ends in a carriage return: the command's file has Windows line "
                           "endings (convert it with dos2unix)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    // The first pair is still there and no second one, whose name would end in \r, has joined it.
    EXPECT_EQ(listing(), saved);
}

} // namespace
