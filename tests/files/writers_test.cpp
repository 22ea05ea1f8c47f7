// Whole files, written so that no half-written file is ever left under the name written.
#include "files/writers.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Writers = ScratchFolder;
using Bytes = std::vector<std::uint8_t>;

// One file, all or nothing.
FileResult writeFileSafely(const std::string &name, const Bytes &bytes) {
    // A batch of one, so these tests exercise the same function that writes several files
    // together; only its overall result is kept.
    return writeFilesTogether(std::vector<PendingFile>{{name, bytes, 0}}).result;
}

TEST_F(Writers, WritingSafelyLeavesTheWholeFileOrNothing) {
    const Bytes bytes = countingBytes(70000); // more than two of the emulated PC's blocks
    struct Case {
        const char *what;
        host_files::FileFaults faults;
        bool existing;
        int error;
    };
    // The second number of the faults is the room in bytes: 69999 must fail and 70000 succeed,
    // which pins the limit to the exact size of the file.
    const Case cases[] = {
        {"plain", {}, false, 0},
        {"empty disk room", {0, 0, {}}, false, ENOSPC},
        {"room for part", {0, 40000, {}}, false, ENOSPC},
        {"room for all but one byte", {0, 69999, {}}, false, ENOSPC},
        {"exact room", {0, 70000, {}}, false, 0},
        {"read-only folder", {EACCES, -1, {}}, false, EACCES},
        {"name taken", {}, true, EEXIST},
    };
    for (const Case &c : cases) {
        // Removes what the case before left, and does nothing if there is no such file, so each
        // case starts from an empty folder.
        std::filesystem::remove("out");
        if (c.existing) {
            putFile("out", {9, 9});
        }
        host_files::simulatedFileFaults() = c.faults;
        const FileResult result = writeFileSafely("out", bytes);
        // Cleared before the checks, so that the faults of one case reach neither these nor the
        // write after the loop.
        host_files::simulatedFileFaults() = {};
        EXPECT_EQ(result.error, c.error) << c.what;
        if (c.error == 0) {
            EXPECT_TRUE(result.ok());
            EXPECT_EQ(contents("out"), bytes) << c.what;
            EXPECT_EQ(listing(), std::set<std::string>{"out"}) << c.what;
        } else if (c.existing) {
            // A refused write must leave the earlier file's bytes untouched, besides leaving no
            // temporary file next to it.
            EXPECT_EQ(contents("out"), (Bytes{9, 9})) << c.what;
            EXPECT_EQ(listing(), std::set<std::string>{"out"}) << c.what;
        } else {
            EXPECT_EQ(listing(), std::set<std::string>{}) << c.what << ": no file, no leftovers";
        }
    }
    // No fault is simulated here: the folder really does not exist, and the error is the one
    // host_files defines for that.
    EXPECT_EQ(writeFileSafely("nofolder/out", bytes).error, host_files::errorFolderMissing);
}

TEST_F(Writers, WritingSafelyIntoAnotherFolder) {
    std::filesystem::create_directory("pictures");
    ASSERT_TRUE(writeFileSafely("pictures/out", countingBytes(5)).ok());
    EXPECT_EQ(contents("pictures/out"), countingBytes(5));
    // Counts the entries of the target folder itself: exactly one means that no temporary file
    // stayed beside the finished one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("pictures"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(Writers, ARealReadOnlyFolderRefusesTheWrite) {
    std::filesystem::create_directory("locked");
    // Replaces all permissions. The execute bit stays because names inside a folder cannot be
    // reached without it, so only the missing write permission can cause the refusal.
    std::filesystem::permissions("locked", std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
    // access() returns 0 when writing is allowed, which happens for the superuser whatever the
    // permission bits say.
    if (access("locked", W_OK) == 0) {
        GTEST_SKIP()
            << "the superuser writes into a read-only folder, so no real one can refuse it "
               "here; the simulated fault covers the refusal";
    }
    const FileResult result = writeFileSafely("locked/out", countingBytes(5));
    // This time the system itself reports the error, which shows that the simulated EACCES above
    // matches a real refusal.
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(result.reason(), "permission denied");
}

} // namespace
