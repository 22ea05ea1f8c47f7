// Debian's emscripten (3.1.6) ships a libc++ whose std::from_chars reads integers only, while
// render's option parser reads reals with it. This gives the web build the floating-point
// form with the same grammar: an optional '-', digits with an optional fraction, an optional
// exponent; no blanks, no '+', no hexadecimal. Included before render's sources only.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace std {

inline from_chars_result from_chars(const char *first, const char *last, double &value,
                                    chars_format = chars_format::general) {
    const auto digit = [&](const char *at) { return at < last && *at >= '0' && *at <= '9'; };
    const char *at = first;
    if (at < last && *at == '-') {
        ++at;
    }
    const char *digits = at;
    while (digit(at)) {
        ++at;
    }
    bool any = at > digits;
    if (at < last && *at == '.') {
        const char *fraction = ++at;
        while (digit(at)) {
            ++at;
        }
        any = any || at > fraction;
    }
    if (!any) {
        return {first, errc::invalid_argument};
    }
    if (at < last && (*at == 'e' || *at == 'E')) {
        const char *exponent = at + 1;
        if (exponent < last && (*exponent == '+' || *exponent == '-')) {
            ++exponent;
        }
        const char *exponentDigits = exponent;
        while (digit(exponent)) {
            ++exponent;
        }
        if (exponent > exponentDigits) {
            at = exponent;
        }
    }
    const string text(first, at);
    errno = 0;
    const double read = strtod(text.c_str(), nullptr);
    if (errno == ERANGE) {
        return {at, errc::result_out_of_range};
    }
    value = read;
    return {at, errc{}};
}

} // namespace std
