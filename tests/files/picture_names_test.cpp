// The one rule for the names of a saved pair: a name is cut to 255 bytes when read, never
// inside a UTF-8 character, and a pair is written only under a name that reads back whole.
#include "files/picture_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// `start`, then `piece` so many times.
std::string repeated(std::string start, const std::string &piece, std::size_t times) {
    std::string text = std::move(start);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(PictureNames, ALongNameIsCutBetweenCharacters) {
    const std::string e = "\xC3\xA9";            // é, two bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // a four-byte character
    const struct {
        std::string name;
        std::string read;
    } cases[] = {
        {"", ""},
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(256, 'a'), std::string(255, 'a')},
        {repeated("a", e, 127), repeated("a", e, 127)},        // 255 bytes: whole
        {repeated("aa", e, 127), repeated("aa", e, 126)},      // é at 254..255 left out
        {std::string(253, 'a') + clef, std::string(253, 'a')}, // cut at its second byte
        {std::string(251, 'a') + clef + "b", std::string(251, 'a') + clef},
        {std::string(252, 'a') + clef + "b", std::string(252, 'a')}, // cut at its last byte
    };
    for (const auto &c : cases) {
        EXPECT_EQ(withinLongestName(c.name), c.read) << c.name.size() << " bytes";
    }
    EXPECT_EQ(pairFileName(repeated("aa", e, 125), ".plt"), repeated("aa", e, 125).append(".pl"));
    EXPECT_EQ(pairFileName(std::string(300, 'a'), ".bld"), std::string(255, 'a'));
}

// A base name of 251 bytes makes files of 255 bytes, read back as they are; one byte more and
// the files would be looked for under other names.
TEST(PictureNames, APairIsWrittenOnlyUnderANameThatReadsBackWhole) {
    for (std::size_t size : {1, 200, 251, 252, 255, 400}) {
        const std::string base(size, 'n');
        const bool fits = pairNameFits(base);
        EXPECT_EQ(fits, size <= 251) << size;
        if (fits) {
            EXPECT_EQ(pairFileName(base, ".bld"), base + ".bld") << size;
        } else {
            EXPECT_NE(pairFileName(base, ".plt"), base + ".plt") << size;
        }
    }
}

} // namespace
