// The emulated PC's file handles: DOS results on the host's files.
#include "platform/pc/file_handles.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using FileHandles = ScratchFolder;
using Bytes = std::vector<std::uint8_t>;

// Successful opens give a handle of 0 or more; failures give the DOS error negated, and
// lastFileError keeps the same error as a positive number. Telling the two apart by sign is what
// lets one 16-bit result carry both.
TEST_F(FileHandles, OpeningGivesAHandleOrTheErrorNegated) {
    putFile("there", {1, 2, 3});
    std::filesystem::create_directory("folder");
#ifndef _WIN32
    // The name must be the one in the table below. Opening a pipe for reading waits for a writer,
    // so a change that lets it through would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
#endif
    struct Case {
        std::string name;
        int accessMode;
        std::int16_t error; // 0: a handle
    };
    const Case cases[] = {
        {"there", accessRead, 0},
        {"there", accessReadWrite, 0},
        {"there", 0x40 | accessWrite, 0}, // sharing bits above the access bits count for nothing
        {"there", 3, errorInvalidAccessCode},
        {"missing", accessRead, errorFileNotFound},
        {"", accessRead, errorFileNotFound},
        {"nofolder/there", accessRead, errorFileNotFound},
        {"there/inside", accessRead, errorPathNotFound},
        {std::string("there\0x", 7), accessRead, errorPathNotFound},
        {"folder", accessRead, errorAccessDenied},
#ifndef _WIN32
        {"pipe", accessRead, errorAccessDenied}, // would block: only plain files open
#endif
    };
    for (const Case &c : cases) {
        const std::int16_t handle = openFile(c.name, c.accessMode);
        if (c.error == 0) {
            EXPECT_GE(handle, 0) << c.name;
            EXPECT_EQ(closeFile(handle), 1);
        } else {
            EXPECT_EQ(handle, -c.error) << c.name;
            EXPECT_EQ(lastFileError(), c.error) << c.name;
        }
    }
    // openByName gives a handle for reading only, so the write has to be refused although the file
    // itself may be written.
    const std::int16_t handle = openByName("there");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(writeBlock(handle, 1, "x"), -errorAccessDenied) << "opened for reading only";
    closeFile(handle);
}

TEST_F(FileHandles, ReadingGivesFewerBytesAtTheEndThenNone) {
    putFile("data", countingBytes(40000));
    const std::int16_t handle = openByName("data");
    ASSERT_GE(handle, 0);
    // Larger than the 40000 bytes of the file, and filled with 0xEE so that bytes moved by a
    // refused read would show.
    Bytes buffer(2 * largestBlock + 2, 0xEE);
    EXPECT_EQ(readBlock(handle, largestBlock + 1, buffer.data()), -errorInvalidData);
    EXPECT_EQ(readBlock(handle, -1, buffer.data()), -errorInvalidData);
    EXPECT_EQ(buffer[0], 0xEE) << "a refused count moves nothing";
    EXPECT_EQ(readBlock(handle, largestBlock, buffer.data()), largestBlock);
    // A full block is asked for but only the rest of the file comes back. That is a success with a
    // smaller count; the end itself is reported as 0, not as an error.
    EXPECT_EQ(readBlock(handle, largestBlock, buffer.data() + largestBlock), 40000 - largestBlock);
    EXPECT_EQ(readBlock(handle, 10, buffer.data()), 0);
    buffer.resize(40000);
    // Also shows that the refused reads left the file position alone: the first good read still
    // began at byte 0.
    EXPECT_EQ(buffer, countingBytes(40000));
    EXPECT_EQ(closeFile(handle), 1);
    // closeFile answers 1 or 0 and not a negated error, unlike readBlock on the same closed
    // handle.
    EXPECT_EQ(closeFile(handle), 0) << "closed already";
    EXPECT_EQ(readBlock(handle, 1, buffer.data()), -errorInvalidHandle);
}

TEST_F(FileHandles, CreatingEmptiesOrRefusesAnExistingFile) {
    putFile("old", countingBytes(100));
    std::int16_t handle = createFile("old", 0);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(writeBlock(handle, 3, "abc"), 3);
    EXPECT_EQ(closeFile(handle), 1);
    // Three bytes and not 100: createFile emptied the old file before the write.
    EXPECT_EQ(contents("old"), (Bytes{'a', 'b', 'c'}));

    EXPECT_EQ(createNewFile("old", 0), -errorFileExists);
    EXPECT_EQ(contents("old"), (Bytes{'a', 'b', 'c'}));
    // Creating in a folder that is not there reports the path, while opening "nofolder/there" in
    // the test above reports the file.
    EXPECT_EQ(createFile("nofolder/new", 0), -errorPathNotFound);

    handle = createFile("locked", attributeReadOnly);
    ASSERT_GE(handle, 0);
    closeFile(handle);
    struct stat status {};
    ASSERT_EQ(stat("locked", &status), 0);
    // 0222 covers the write permission of owner, group and others; the read-only attribute must
    // clear all three.
    EXPECT_EQ(status.st_mode & 0222, 0u);
}

TEST_F(FileHandles, SeekingFromEachOrigin) {
    putFile("data", countingBytes(1000));
    const std::int16_t handle = openFile("data", accessReadWrite);
    ASSERT_GE(handle, 0);
    struct Case {
        int method;
        std::int32_t offset;
        std::int16_t result;
        // Where the seek is refused, the error code comes back here in place of a position.
        std::uint32_t position;
    };
    const Case cases[] = {
        {seekFromStart, 100, 1, 100},
        {seekFromCurrent, 50, 1, 150},
        {seekFromCurrent, -150, 1, 0},
        {seekFromEnd, 0, 1, 1000},
        {seekFromEnd, -1, 1, 999},
        {seekFromStart, 5000, 1, 5000}, // past the end, as DOS allows
        {seekFromStart, -1, 0, errorSeek},
        {3, 0, 0, errorInvalidFunction},
    };
    // All cases share one handle, so their order matters: 50 from the current position gives 150
    // only because the case before it went to 100, and -150 then leads back to 0.
    for (const Case &c : cases) {
        // A value no case expects, so a position that was not written is noticed.
        std::uint32_t position = 77777;
        EXPECT_EQ(seekFile(handle, c.method, c.offset, position), c.result)
            << c.method << " " << c.offset;
        EXPECT_EQ(position, c.position) << c.method << " " << c.offset;
    }
    std::uint32_t position = 0;
    ASSERT_EQ(seekFile(handle, seekFromStart, 10, position), 1);
    std::uint8_t byte = 0;
    EXPECT_EQ(readBlock(handle, 1, &byte), 1);
    // Reading goes on from the place sought: offset 10 is the eleventh byte.
    EXPECT_EQ(byte, countingBytes(11)[10]);
    closeFile(handle);
    EXPECT_EQ(seekFile(handle, seekFromStart, 0, position), 0);
    EXPECT_EQ(position, static_cast<std::uint32_t>(errorInvalidHandle));
}

TEST_F(FileHandles, AFullDiskTakesWhatFitsThenRefuses) {
    const std::int16_t handle = createFile("data", 0);
    ASSERT_GE(handle, 0);
    // Room for 10 bytes: the first write takes 8, the second the 2 that are left, and the third
    // finds none.
    host_files::simulatedFileFaults().roomLeft = 10;
    const Bytes bytes = countingBytes(8);
    EXPECT_EQ(writeBlock(handle, 8, bytes.data()), 8);
    EXPECT_EQ(writeBlock(handle, 8, bytes.data()), 2);
    // A short write returns the count it managed, so the reason is found only in lastFileError.
    // The error comes back negated once nothing fits.
    EXPECT_EQ(lastFileError(), errorDiskFull);
    EXPECT_EQ(writeBlock(handle, 8, bytes.data()), -errorDiskFull);
    // The count is checked before the room: with the disk full, a block that is too large still
    // gives errorInvalidData.
    EXPECT_EQ(writeBlock(handle, largestBlock + 1, bytes.data()), -errorInvalidData);
    closeFile(handle);
    EXPECT_EQ(contents("data").size(), 10u);
}

TEST_F(FileHandles, RenamingNeverReplaces) {
    putFile("a", {1});
    putFile("b", {2});
    EXPECT_EQ(renameFile("a", "b"), -errorFileExists);
    // The refused rename must leave the target's contents as they were.
    EXPECT_EQ(contents("b"), Bytes{2});
    EXPECT_EQ(renameFile("a", "c"), 0);
    EXPECT_EQ(listing(), (std::set<std::string>{"b", "c"}));
    EXPECT_EQ(deleteFile("c"), 0);
    EXPECT_EQ(deleteFile("c"), -errorFileNotFound);
    EXPECT_TRUE(nameTaken("b"));
    EXPECT_FALSE(nameTaken("c"));
#ifndef _WIN32
    // The link's target does not exist, yet its name is in use in the folder. A check that follows
    // links would call the name free.
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    EXPECT_TRUE(nameTaken("dangling"));
#endif
}

} // namespace
