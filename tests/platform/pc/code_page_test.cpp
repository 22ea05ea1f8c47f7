/*
 * Checks the conversions between code page 437, Unicode and UTF-8 in both directions. Single
 * characters go through cp437ToUnicode and unicodeToCp437; text goes through appendUtf8 on the way
 * out and nextUtf8Character on the way in, with utf8Length giving the size announced by a lead
 * byte.
 */
#include "platform/pc/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodePage437, RoundTripsThroughUnicode) {
    // The round trip holds for the upper half but not for all codes: code 1 becomes U+263A below,
    // and the typing test expects that character to give 0.
    for (int c = 128; c < 256; ++c) {
        const auto character = static_cast<std::uint8_t>(c);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(character)), character) << c;
    }
    EXPECT_EQ(cp437ToUnicode(0), U' ');
    EXPECT_EQ(cp437ToUnicode(1), U'\u263A');
    EXPECT_EQ(cp437ToUnicode(0xB0), U'\u2591');
    EXPECT_EQ(cp437ToUnicode(0xDB), U'\u2588');
    EXPECT_EQ(cp437ToUnicode('A'), U'A');
    std::string utf8;
    appendUtf8(utf8, U'\u2580');
    appendUtf8(utf8, U'\u00e9');
    appendUtf8(utf8, U'a');
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // "\xa9a" would be read as one escape.
    EXPECT_EQ(utf8, "\xe2\x96\x80\xc3\xa9"
                    "a");
}

TEST(CodePage437, TypedCharactersMapToCodePage437OrAreDropped) {
    struct Case {
        char32_t unicode;
        // 0 means dropped. The no-break space is kept, as 0xFF, while tab and the other control
        // characters listed give 0.
        int code;
    };
    const Case cases[] = {
        {U'A', 'A'},       {U' ', ' '},       {U'~', '~'},       {U'\u00E9', 0x82}, // é
        {U'\u00FC', 0x81}, {U'\u00C7', 0x80}, {U'\u00DF', 0xE1}, {U'\u00A3', 0x9C}, // ü Ç ß £
        {U'\u00B0', 0xF8}, {U'\u00F7', 0xF6}, {U'\u00FF', 0x98}, {U'\u00A0', 0xFF}, // ° ÷ ÿ nbsp
        {U'\u03B1', 0xE0}, {U'\u2591', 0xB0}, {U'\u2554', 0xC9}, {U'\u221E', 0xEC}, // α ░ ╔ ∞
        {U'\u00A7', 0},    {U'\u00B6', 0},    {U'\u00C0', 0},    {U'\u00F8', 0},    // § ¶ À ø
        {U'\u20AC', 0},    {U'\u263A', 0},    {U'\u2302', 0},    {U'\x7F', 0},      // € ☺ ⌂
        {U'\t', 0},        {U'\0', 0},        {U'\u0085', 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(unicodeToCp437(c.unicode), c.code) << static_cast<std::uint32_t>(c.unicode);
    }
}

TEST(Utf8, TextDecodesCharacterByCharacterAndMalformedBytesAreReplaced) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<char32_t> characters;
    };
    const Case cases[] = {
        {"ASCII", "a~", {U'a', U'~'}},
        {"two, three and four bytes",
         "\xc3\xa9\xe2\x96\x80\xf0\x9f\x98\x80",
         {U'\u00e9', U'\u2580', U'\U0001F600'}},
        {"a stray continuation byte", "\x80z", {0xFFFD, U'z'}},
        {"bytes that begin no character", "\xf8\xff", {0xFFFD, 0xFFFD}},
        {"cut short by another character", "\xe2\x96z", {0xFFFD, U'z'}},
        {"cut short by the end", "a\xc3", {U'a', 0xFFFD}},
    };
    for (const Case &c : cases) {
        std::vector<char32_t> characters;
        std::size_t at = 0;
        // nextUtf8Character moves `at` forward itself. It has to do so on malformed bytes too, or
        // this loop would not end. In "\xe2\x96z" the two bytes of the unfinished character give
        // one U+FFFD and z is still read as itself.
        while (at < c.text.size()) {
            characters.push_back(nextUtf8Character(c.text, at));
        }
        EXPECT_EQ(characters, c.characters) << c.name;
    }
    struct Length {
        int lead;
        std::size_t length;
    };
    // Bytes that cannot begin a character, 0x80 and 0xF8 here, count as length 1, so a reader
    // going by the length still moves on.
    for (const Length l : {Length{'a', 1}, Length{0x80, 1}, Length{0xC3, 2}, Length{0xE2, 3},
                           Length{0xF0, 4}, Length{0xF8, 1}}) {
        EXPECT_EQ(utf8Length(static_cast<std::uint8_t>(l.lead)), l.length) << l.lead;
    }
}

} // namespace
