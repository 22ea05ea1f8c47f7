// Where the animations go and what they hold at other sizes: the output rules of every render
// output (devices and FIFOs written into, the same file twice refused, all or none, Ctrl+C
// leaving nothing), the finer pictures, and a saved pair turned.
#include "files/picture_files.h"
#include "platform/host/video_output.h"
#include "render/outputs.h"
#include "tests/support/animation_reader.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace render_test;
using namespace animation_test;

class AnimationOutputs : public ScratchFolder {};

TEST_F(AnimationOutputs, AFifoAndADeviceAreWrittenInto) {
    // The regular file is the yardstick: the same arguments must give the same bytes through the
    // FIFO and beside the device.
    ASSERT_EQ(render({"--seed", "1", "--gif", "file.gif"}).code, renderOk);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    {
        // Opening a FIFO for writing waits for a reader, so the reader must exist before render
        // starts.
        FifoReader reader("pipe");
        const RenderRun run = render({"--seed", "1", "--gif", "pipe"});
        EXPECT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(reader.finish(), bytesOf("file.gif"));
    }
    // Device 1, 3 is the null device on Linux. Making a node needs privileges, so the skip comes
    // only after the FIFO has been checked.
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "this machine refuses its user mknod, so no device can be made here";
    }
    EXPECT_EQ(render({"--seed", "1", "--webp", "null", "--gif", "a.gif"}).code, renderOk);
    struct stat status {};
    ASSERT_EQ(lstat("null", &status), 0);
    // lstat looks at the node itself: a finished file renamed over it would show here as a regular
    // file.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(bytesOf("a.gif"), bytesOf("file.gif"));
}

TEST_F(AnimationOutputs, TheSameFileTwiceOrAFolderWritesNothing) {
    std::filesystem::create_directory("folder");
    // Each run must fail with this code and name the cause in its error text. ./a and a are one
    // file, and --out a already writes a.plt, so both clash. In the last two cases the other
    // output is valid, yet it must not appear either.
    const struct {
        std::vector<std::string> arguments;
        int code;
        std::string named;
    } cases[] = {
        {{"--seed", "1", "--gif", "a", "--webp", "a"},
         renderUsageError,
         "--gif a and --webp a both write the file a"},
        {{"--seed", "1", "--png", "a", "--gif", "./a"}, renderUsageError, "--png a and --gif ./a"},
        {{"--seed", "1", "--out", "a", "--webp", "a.plt"}, renderUsageError, "--webp a.plt"},
        {{"--seed", "1", "--gif", "a.gif", "--webp", "folder"},
         renderWriteFailed,
         "is a directory"},
        {{"--seed", "1", "--scale", "2", "--png", "a.png", "--gif", "folder"},
         renderWriteFailed,
         "is a directory"},
    };
    for (const auto &c : cases) {
        const RenderRun run = render(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.named;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(listing(), std::set<std::string>{"folder"}) << c.named;
    }
}

// The temporary file of `target` that this run writes, once it holds some bytes; empty when
// the run ended first.
std::string writtenTemporaryOf(const std::string &target, pid_t child) {
    // A temporary file for big.gif is named .big.gif. followed by more and ending in .tmp; its
    // size must be above 0, so that the writing has really begun.
    const std::string prefix = "." + target + ".";
    for (;;) {
        for (const auto &entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            std::error_code error;
            if (name.starts_with(prefix) && name.ends_with(".tmp") &&
                std::filesystem::file_size(entry.path(), error) > 0) {
                return name;
            }
        }
        int status = 0;
        // WNOHANG asks without waiting. A child found here is reaped, so the empty result must
        // stop the caller before it signals or waits for that process again.
        if (waitpid(child, &status, WNOHANG) == child) {
            return {};
        }
        std::this_thread::yield();
    }
}

TEST_F(AnimationOutputs, CtrlCWhileALargeOneIsMadeLeavesNothing) {
    // The signal must hit a process of its own, as it would end the test program too. The child
    // leaves by _exit so that it never goes on into the remaining tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        removeTemporaryFilesOnSignals();
        const RenderRun run = render({"--seed", "3", "--scale", "8", "--png", "big.png", "--gif",
                                      "big.gif", "--webp", "big.webp"});
        _exit(run.code == renderOk ? 0 : 1);
    }
    // The GIF is written into its temporary file as its frames are made, and stays there
    // while the WebP is made: the interruption falls in the middle of the writing.
    const std::string temporary = writtenTemporaryOf("big.gif", child);
    ASSERT_FALSE(temporary.empty()) << "finished before the GIF was being written";
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Removing the files must not turn the interruption into an ordinary exit: the parent still
    // has to see SIGINT as the cause.
    ASSERT_TRUE(WIFSIGNALED(status)) << "finished before the interruption";
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(listing(), std::set<std::string>{}) << "after " << temporary;
}

TEST_F(AnimationOutputs, FinerPicturesAndSavedPairsTurnAsTheirStillPicture) {
    // The first frame of each is the still picture that the PNG of the same run shows.
    ASSERT_EQ(render({"--seed", "8", "--out", "pair"}).code, renderOk);
    // The --size picture has square pixels and keeps its 96x60. At scale 2 the raw animation is
    // 640x400, and without raw its 400 rows become 480.
    const struct {
        std::vector<std::string> arguments;
        int width, height;
    } cases[] = {
        {{"--seed", "8", "--size", "96x60", "--png", "a.png"}, 96, 60},
        {{"--seed", "8", "--scale", "2", "--png", "a.png", "--png-size", "raw", "--animation-size",
          "raw"},
         640,
         400},
        {{"--seed", "8", "--scale", "2", "--png", "a.png", "--png-size", "raw"}, 640, 480},
        {{"--from", "pair", "--png", "a.png", "--png-size", "raw"}, 320, 240},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--gif", "a.gif", "--webp", "a.webp"});
        const RenderRun run = render(arguments);
        ASSERT_EQ(run.code, renderOk) << run.err;
        const PngImage png = readPng("a.png");
        ASSERT_TRUE(png.ok);
        const DecodedAnimation gif = readGif(bytesOf("a.gif"));
        const DecodedAnimation webp = readWebp(bytesOf("a.webp"));
        for (const DecodedAnimation *animation : {&gif, &webp}) {
            ASSERT_TRUE(animation->ok);
            EXPECT_EQ(animation->width, c.width);
            EXPECT_EQ(animation->height, c.height);
            // Seed 8 and the pair saved from it turn by step 5, and 255 / gcd(5, 255) = 51 frames
            // bring every colour back to its place.
            EXPECT_EQ(animation->frames.size(), 51u) << "step 5";
            const std::vector<std::uint32_t> &first = animation->frames.front().colours;
            ASSERT_EQ(first.size(), std::size_t(c.width) * c.height);
            int wrong = 0;
            // When the PNG is raw and the animation 4:3, y * 5 / 6 picks the source row: animation
            // rows 0 to 5 show picture rows 0, 0, 1, 2, 3 and 4.
            for (int y = 0; y < c.height; ++y) {
                // 4:3 shows picture rows once or twice, 5 rows as 6.
                const Bytes &row = png.rows[c.height == int(png.height) ? y : y * 5 / 6];
                for (int x = 0; x < c.width; ++x) {
                    // The PNG holds palette indexes, so each is looked up and packed as 0xRRGGBB,
                    // the form of the decoded frames.
                    const png_color colour = png.plte[row[x]];
                    const std::uint32_t expected = std::uint32_t{colour.red} << 16 |
                                                   std::uint32_t{colour.green} << 8 | colour.blue;
                    wrong += first[std::size_t(y) * c.width + x] != expected;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

} // namespace
