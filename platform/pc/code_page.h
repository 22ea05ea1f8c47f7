// The PC's character set, code page 437, beside Unicode, and UTF-8 text: what the
// backends read from the host's keyboard and write to a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character that the PC shows for code page 437 character `c` (0 is blank).
char32_t cp437ToUnicode(std::uint8_t c);
// The code page 437 character for a typed Unicode character: ASCII as it is, and the
// letters, signs and drawing characters of 128..255; 0 where code page 437 has none (the
// control characters and their glyphs included).
std::uint8_t unicodeToCp437(char32_t c);

// How many bytes the UTF-8 character that begins with `lead` takes: 1 for ASCII and for a
// byte that begins no character.
std::size_t utf8Length(std::uint8_t lead);
// The next character of UTF-8 text, advancing `at` past it; a malformed or cut-short
// character gives U+FFFD and leaves `at` on the first byte that is no part of it.
char32_t nextUtf8Character(std::string_view text, std::size_t &at);
void appendUtf8(std::string &out, char32_t c);
