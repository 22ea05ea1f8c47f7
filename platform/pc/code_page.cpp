/*
 * Converts single characters between code page 437 and Unicode through two tables, and between
 * Unicode and UTF-8 by shifting bits. The way to the PC's character set is narrower than the way
 * back: control-character glyphs and the glyph of 127 are shown but never accepted as typed input.
 * The functions share no state; a reader of UTF-8 carries its own position from call to call.
 */
#include "platform/pc/code_page.h"

#include "platform/services.h"

namespace {
// Code page 437: the glyphs of the control characters 0..31, then of 127..255.
constexpr char16_t lowGlyphs[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Index 0 is character 127, so character c stands at c - 127 and 255 takes the last place, 128.
constexpr char16_t highGlyphs[129] = {
    0x2302, // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr char32_t replacementCharacter = 0xFFFD;
} // namespace

char32_t cp437ToUnicode(std::uint8_t c) {
    if (c < 32) {
        return lowGlyphs[c];
    }
    if (c < 127) {
        return c;
    }
    return highGlyphs[c - 127];
}

std::uint8_t unicodeToCp437(char32_t c) {
    if (c >= 32 && c < 127) {
        return static_cast<std::uint8_t>(c);
    }
    // The search starts at 1 to pass over the glyph of 127. U+00E9 is found at index 3 and gives
    // 130.
    for (int i = 1; i < 129; ++i) {
        if (highGlyphs[i] == c) {
            return static_cast<std::uint8_t>(127 + i);
        }
    }
    return 0;
}

std::size_t utf8Length(std::uint8_t lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    // Leads 0xF8..0xFF fail the first test and arrive here too, hence the second check that gives
    // them 1.
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// `at` must be below text.size() on entry. Each call moves it by at least one byte, even on
// malformed text, so a loop over the text ends.
char32_t nextUtf8Character(std::string_view text, std::size_t &at) {
    const auto lead = static_cast<std::uint8_t>(text[at++]);
    const std::size_t length = utf8Length(lead);
    if (lead < 0x80) {
        return lead;
    }
    if (length == 1) {
        return replacementCharacter;
    }
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    char32_t character = lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        // The offending byte is not consumed: 0xE2 0x41 gives U+FFFD, then 'A'.
        if (at >= text.size() || (static_cast<std::uint8_t>(text[at]) & 0xC0) != 0x80) {
            return replacementCharacter;
        }
        character = (character << 6) | (static_cast<std::uint8_t>(text[at++]) & 0x3F);
    }
    return character;
}

void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+2588 becomes 0xE2 0x96 0x88: the top 4 bits, then two groups of 6.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Control bytes become glyphs too: 10 comes out as U+25D9, not as a line break, and 0 as a space.
std::string pcTextAsUtf8(std::string_view text) {
    std::string utf8;
    for (const char c : text) {
        appendUtf8(utf8, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    return utf8;
}
