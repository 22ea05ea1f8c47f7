// The real conversion on any text: it must never fault, never give an infinity or a NaN,
// ignore blanks in front, and every value it does give must be the one the C library reads
// from the same text.
#include "generator/screens/real_conversion.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const double value = convertReal(text);
    require(std::isfinite(value));

    const double withBlanks = convertReal("  " + text);
    require(withBlanks == value);

    if (value != 0 && text.find('\0') == std::string::npos) {
        char *end = nullptr;
        require(std::strtod(text.c_str(), &end) == value);
        require(*end == '\0');
    }
    return 0;
}
