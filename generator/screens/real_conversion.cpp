// The real conversion for reals typed at prompts.
#include "generator/screens/real_conversion.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the digits at `position` and returns how many there were.
std::size_t skipDigits(std::string_view text, std::size_t &position) {
    const std::size_t start = position;
    while (position < text.size() && isDigit(text[position])) {
        ++position;
    }
    return position - start;
}

// Whether the whole text is one real: an optional sign, digits with an optional point
// (at least one digit in all), and an optional exponent of E or e and an integer.
bool wellFormed(std::string_view text) {
    std::size_t position = 0;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        ++position;
    }
    std::size_t digits = skipDigits(text, position);
    if (position < text.size() && text[position] == '.') {
        ++position;
        digits += skipDigits(text, position);
    }
    if (digits == 0) {
        return false;
    }
    if (position < text.size() && (text[position] == 'E' || text[position] == 'e')) {
        ++position;
        if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
            ++position;
        }
        if (skipDigits(text, position) == 0) {
            return false;
        }
    }
    return position == text.size();
}

} // namespace

double convertReal(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(start);
    if (!wellFormed(text)) {
        return 0;
    }
    // from_chars takes no plus sign; the rest of the checked text is its own syntax.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return 0;
    }
#else
    // Where the library cannot read reals with from_chars (the web build's): the text is
    // already checked to be a plain decimal, which strtod reads alike.
    const std::string copy(text);
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value)) {
        return 0;
    }
#endif
    return value + 0.0; // a typed -0 shows as 0
}
