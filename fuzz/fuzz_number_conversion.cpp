// The number conversion on any text: it must never fault, and it must agree with the rule
// that blanks in front change nothing, that a minus sign negates (32-bit wrap-around), and
// that a plain run of decimal digits reads as its value when that fits, else as 0.
#include "generator/number_conversion.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool allDecimal(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

std::int32_t decimalValue(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || value > 2147483647u) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::int32_t value = convertNumber(text);
    low16(value);

    require(convertNumber(" " + std::string(text)) == value);
    if (!text.empty() && ((text.front() >= '0' && text.front() <= '9') || text.front() == '$')) {
        const auto negated = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
        require(convertNumber("-" + std::string(text)) == negated);
        require(convertNumber("+" + std::string(text)) == value);
    }
    if (allDecimal(text)) {
        require(value == decimalValue(text));
    }
    return 0;
}
