/*
 * Turns typed text into a 32-bit number by stripping leading blanks, one sign and a $ in that
 * order, then reading the rest as digits. Only leading blanks are skipped, so "12 " gives 0, the
 * same result as a typed 0.
 */
#include "generator/number_conversion.h"

#include <optional>

#include <cctype>

namespace {

int digitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hexadecimal) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower >= 'a' && lower <= 'f') {
            return lower - 'a' + 10;
        }
    }
    return -1;
}

// The digits of `text` in the given base, or nothing when a character is not a digit or
// the value does not fit: 2147483647 for decimals (the sign applied afterwards), 32 bits
// for hexadecimal.
std::optional<std::uint32_t> parseDigits(std::string_view text, bool hexadecimal) {
    if (text.empty()) {
        return std::nullopt;
    }
    const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : 2147483647u;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = digitValue(c, hexadecimal);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * (hexadecimal ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the 64-bit value from wrapping, however long the text is.
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::int32_t convertNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(start);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign leaves the text empty, where front() would be undefined; parseDigits then
    // rejects it.
    const bool hexadecimal = !text.empty() && text.front() == '$';
    if (hexadecimal) {
        text.remove_prefix(1);
    }
    const std::optional<std::uint32_t> magnitude = parseDigits(text, hexadecimal);
    if (!magnitude) {
        return 0;
    }
    // Unsigned negation wraps: $FFFFFFFF gives -1 and -$FFFFFFFF gives 1. The decimal -2147483648
    // gives 0, as its digits alone exceed the limit.
    const std::uint32_t value = negative ? 0u - *magnitude : *magnitude;
    return static_cast<std::int32_t>(value);
}
