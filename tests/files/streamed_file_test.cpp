// Files written piece by piece, and the temporary files that a signal ending the program
// must not leave behind.
#include "platform/files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using StreamedFiles = ScratchFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes pieceOf(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13 + seed);
    }
    return bytes;
}

TEST_F(StreamedFiles, TheWholeFileOrNothing) {
    const Bytes first = pieceOf(50000, 1);
    const Bytes second = pieceOf(30000, 2);
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    struct Case {
        const char *what;
        FileFaults faults;
        bool existing;
        WhenTaken whenTaken;
        std::int16_t error;
    };
    const Case cases[] = {
        {"plain", {}, false, WhenTaken::refuse, 0},
        {"replacing", {}, true, WhenTaken::replace, 0},
        {"name taken", {}, true, WhenTaken::refuse, errorFileExists},
        {"disk full in the second piece", {false, 60000}, false, WhenTaken::refuse, errorDiskFull},
        {"read-only folder", {true, -1}, false, WhenTaken::refuse, errorAccessDenied},
    };
    for (const Case &c : cases) {
        std::filesystem::remove("out");
        if (c.existing) {
            putFile("out", {9, 9});
        }
        simulatedFileFaults() = c.faults;
        StreamedFile file("out");
        file.append(first);
        file.append(second);
        const FileResult result = file.place(c.whenTaken);
        simulatedFileFaults() = FileFaults{};
        EXPECT_EQ(result.error, c.error) << c.what;
        const Bytes expected = c.error == 0 ? whole : Bytes{9, 9};
        if (c.error == 0 || c.existing) {
            EXPECT_EQ(contents("out"), expected) << c.what;
            EXPECT_EQ(listing(), std::set<std::string>{"out"}) << c.what;
        } else {
            EXPECT_EQ(listing(), std::set<std::string>{}) << c.what;
        }
    }
}

TEST_F(StreamedFiles, AFileNeverPlacedIsRemoved) {
    {
        StreamedFile file("out");
        ASSERT_TRUE(file.append(pieceOf(1000, 3)));
        EXPECT_EQ(listing().size(), 1u) << "the temporary file";
    }
    EXPECT_EQ(listing(), std::set<std::string>{});
}

// A program ended by a signal while it writes: a streamed file and a staged one are both
// removed, and the program still ends by that signal.
TEST_F(StreamedFiles, ASignalRemovesTheTemporaryFiles) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            removeTemporaryFilesOnSignals();
            StreamedFile file("picture.png");
            file.append(pieceOf(1000, 4));
            StagedFile staged;
            stageFile("picture.bld", pieceOf(100, 5), staged);
            std::raise(signalNumber);
            _exit(0); // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(listing(), std::set<std::string>{}) << signalNumber;
    }
}

} // namespace
