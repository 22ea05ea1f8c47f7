#include "render/windows_names.h"

#include <cstdint>

namespace {

// Ranges of lower-case letters and how far below them their upper case lies; a step of 2
// is a range where upper and lower case alternate, the upper first. The final sigma is a
// sigma, Greek letters keep their accents; the dotless i of Turkish is left alone.
struct CaseRange {
    char32_t first, last;
    char32_t below;
    char32_t step;
};

constexpr CaseRange caseRanges[] = {
    {U'a', U'z', 0x20, 1},   {0xE0, 0xF6, 0x20, 1},   {0xF8, 0xFE, 0x20, 1},
    {0x101, 0x12F, 1, 2},    {0x133, 0x137, 1, 2},    {0x13A, 0x148, 1, 2},
    {0x14B, 0x177, 1, 2},    {0x17A, 0x17E, 1, 2},    {0x3B1, 0x3C1, 0x20, 1},
    {0x3C2, 0x3C2, 0x1F, 1}, {0x3C3, 0x3CB, 0x20, 1}, {0x430, 0x44F, 0x20, 1},
    {0x450, 0x45F, 0x50, 1}, {0x461, 0x481, 1, 2},    {0x48B, 0x4BF, 1, 2},
    {0x4C2, 0x4CE, 1, 2},    {0x4D1, 0x52F, 1, 2},    {0x3AC, 0x3AC, 0x26, 1},
    {0x3AD, 0x3AF, 0x25, 1}, {0x3CC, 0x3CC, 0x40, 1}, {0x3CD, 0x3CE, 0x3F, 1},
};

char32_t upperOf(char32_t c) {
    if (c == 0xFF) {
        return 0x178; // ÿ
    }
    for (const CaseRange &range : caseRanges) {
        if (c >= range.first && c <= range.last && (c - range.first) % range.step == 0) {
            return c - range.below;
        }
    }
    return c;
}

// The character that starts at `at`, and its length in bytes; a byte that does not start a
// well-formed UTF-8 character is returned as a length of 1 and no character.
struct Decoded {
    char32_t character;
    std::size_t length;
    bool valid;
};

Decoded decodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size()) {
        return {0, 1, false};
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {0, 1, false};
        }
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return {c, length, true};
}

void appendUtf8(std::string &text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string upperCase(std::string_view text) {
    std::string upper;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        if (d.valid) {
            appendUtf8(upper, upperOf(d.character));
        } else {
            upper += text[at];
        }
        at += d.length;
    }
    return upper;
}

bool onlyDots(std::string_view name) {
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

// A name as Windows reads it in a path: the last loses every trailing dot and space, a
// folder's a single trailing dot; "." and ".." stay.
std::string_view trimmedName(std::string_view name, bool last) {
    if (name == "." || name == ".." || (!last && onlyDots(name))) {
        return name;
    }
    if (last) {
        const std::size_t kept = name.find_last_not_of(". ");
        return name.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
    }
    return name.ends_with('.') ? name.substr(0, name.size() - 1) : name;
}

} // namespace

std::string windowsNameKey(std::string_view path) {
    std::string key;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find_first_of("/\\", start);
        const bool last = end == std::string_view::npos;
        key += upperCase(trimmedName(path.substr(start, last ? path.npos : end - start), last));
        if (last) {
            return key;
        }
        key += '\\';
        start = end + 1;
    }
}
