// Files written piece by piece, put in place only when complete.
#include "files/writers.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

using StreamedFiles = ScratchFolder;
using Bytes = std::vector<std::uint8_t>;

// The byte at i is i * 13 + seed modulo 256, so seed 1 gives 1, 14, 27 and, at index 20, 261 - 256
// = 5. Pieces of different seeds differ at every index, which lets a comparison notice pieces
// written in the wrong order.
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
        host_files::FileFaults faults;
        bool existing;
        WhenTaken whenTaken;
        int error;
    };
    // With room for 60000 bytes the first piece of 50000 fits, while the second would end at 80000
    // and fails part of the way.
    const Case cases[] = {
        {"plain", {}, false, WhenTaken::refuse, 0},
        {"replacing", {}, true, WhenTaken::replace, 0},
        {"name taken", {}, true, WhenTaken::refuse, EEXIST},
        {"disk full in the second piece", {0, 60000, {}}, false, WhenTaken::refuse, ENOSPC},
        {"read-only folder", {EACCES, -1, {}}, false, WhenTaken::refuse, EACCES},
    };
    for (const Case &c : cases) {
        std::filesystem::remove("out");
        if (c.existing) {
            putFile("out", {9, 9});
        }
        // Set before the StreamedFile exists, so that opening it meets the faults too, and cleared
        // before the folder is examined.
        host_files::simulatedFileFaults() = c.faults;
        StreamedFile file("out");
        // The results of both appends are left unread: an earlier failure must still come out of
        // place().
        file.append(first);
        file.append(second);
        const FileResult result = file.place(c.whenTaken);
        host_files::simulatedFileFaults() = {};
        EXPECT_EQ(result.error, c.error) << c.what;
        const Bytes expected = c.error == 0 ? whole : Bytes{9, 9};
        if (c.error == 0 || c.existing) {
            EXPECT_EQ(contents("out"), expected) << c.what;
            // `file` is still alive here, so its temporary file must be gone once place() returns,
            // not only after the destructor.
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
    // The inner block has ended, so the destructor has run without any place().
    EXPECT_EQ(listing(), std::set<std::string>{});
}

TEST_F(StreamedFiles, BytesWrittenAgainReplaceThoseAtTheirPlaceAndTheFileGoesOn) {
    StreamedFile file("out");
    ASSERT_TRUE(file.rewritable());
    ASSERT_TRUE(file.append(pieceOf(100, 1)));
    // Offsets 4 to 6 change, yet the next append must land at offset 100, not at 7, giving 101
    // bytes in all.
    ASSERT_TRUE(file.rewrite(4, Bytes{7, 7, 7}));
    ASSERT_TRUE(file.append(Bytes{5}));
    ASSERT_TRUE(file.place().ok());
    Bytes expected = pieceOf(100, 1);
    std::fill_n(expected.begin() + 4, 3, std::uint8_t{7});
    expected.push_back(5);
    EXPECT_EQ(contents("out"), expected);
}

} // namespace
