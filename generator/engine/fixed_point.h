// Fixed-point arithmetic of the pattern kernels.
//
// Fixed28 holds n / 2^28 and Fixed14 holds n / 2^14, both in a signed 32-bit integer. The
// product of two Fixed14 values is a Fixed28 value, so squares and constants add without
// rescaling. Per cell and per iteration only 16 x 16 -> 32-bit products, 32-bit additions and
// arithmetic shifts are used; the 32-bit wrap-around is done in unsigned arithmetic.
//
// Range problems are reported through the cell's overflow flag, which the operations only
// ever set. Whether a detected overflow is reported depends on the reporting mode and on the
// wraparound filter (on when `filterOn`).
#pragma once

#include <cstdint>

using Fixed28 = std::int32_t;
using Fixed14 = std::int32_t;

constexpr double fixed28Scale = 268435456.0; // 2^28

enum class ReportMode {
    reportAlways,       // Julia-based kernel: an overflow is reported, filter on or off
    reportWhenFiltered, // Mandel-based kernel: reported only with the filter on
};

// The real r in Fixed28, truncated toward zero. A value beyond the Fixed28 range, an
// infinity included, is held at the nearest end of the range; NaN gives 0.
Fixed28 toFixed28(double r);

namespace fixed_detail {

constexpr std::uint32_t bits(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}

// The 32 bits as a signed number (two's complement).
constexpr std::int32_t signedValue(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// Whether a signed 32-bit sum or difference computed exactly in 64 bits left the range.
constexpr bool outsideInt32(std::int64_t v) {
    return v < INT32_MIN || v > INT32_MAX;
}

} // namespace fixed_detail

// The low 16 bits as a signed 16-bit number: what every 16-bit setting keeps of a value.
constexpr std::int16_t low16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

namespace fixed_detail {

constexpr std::int32_t low16Signed(std::int32_t v) {
    return low16(v);
}

} // namespace fixed_detail

// floor(v / 16384): an arithmetic shift that copies the sign into the vacated bits.
constexpr std::int32_t shiftDown14(std::int32_t v) {
    return v >> 14;
}

// x squared. With the filter on, |x| >= 2.0 sets overflow and the result means nothing.
// Otherwise the low 16 bits of |x| are squared as an unsigned number (magnitudes wrap modulo
// 4.0); a square of 8.0 or more (top bit set) sets overflow in mode reportAlways. The result is
// the unsigned 32-bit square held in the bits of a Fixed28.
constexpr Fixed28 squareFixed(Fixed14 x, ReportMode mode, bool filterOn, bool &overflow) {
    using namespace fixed_detail;
    const std::uint32_t magnitude = x < 0 ? 0u - bits(x) : bits(x);
    if (filterOn && magnitude >= 32768u) {
        overflow = true;
        return 0;
    }
    const std::uint32_t low = magnitude & 0xFFFFu;
    const std::uint32_t square = low * low;
    if (square >= 0x80000000u && mode == ReportMode::reportAlways) {
        overflow = true;
    }
    return signedValue(square);
}

// shiftDown14(2xy - c), from the low 16 bits of x and y as signed numbers.
// reportAlways: the doubling and the subtraction wrap without a test.
// reportWhenFiltered: a doubling that leaves the signed 32-bit range reports (filter on) and
// the subtraction is skipped; a subtraction that leaves it reports (filter on) and wraps.
constexpr Fixed14 doubleProductMinus(Fixed14 x, Fixed14 y, Fixed28 c, ReportMode mode,
                                     bool filterOn, bool &overflow) {
    using namespace fixed_detail;
    const std::int32_t product = low16Signed(x) * low16Signed(y);
    const std::uint32_t doubled = bits(product) * 2u;
    if (mode == ReportMode::reportWhenFiltered) {
        if (outsideInt32(std::int64_t{product} * 2)) {
            if (filterOn) {
                overflow = true;
            }
            return shiftDown14(signedValue(doubled));
        }
        if (outsideInt32(std::int64_t{signedValue(doubled)} - c) && filterOn) {
            overflow = true;
        }
    }
    return shiftDown14(signedValue(doubled - bits(c)));
}

// shiftDown14(a - b + c). a - b wraps without a test; in mode reportWhenFiltered an addition
// of c that leaves the signed 32-bit range reports (filter on). The result wraps.
constexpr Fixed14 differencePlus(Fixed28 a, Fixed28 b, Fixed28 c, ReportMode mode, bool filterOn,
                                 bool &overflow) {
    using namespace fixed_detail;
    const std::uint32_t difference = bits(a) - bits(b);
    if (mode == ReportMode::reportWhenFiltered && filterOn &&
        outsideInt32(std::int64_t{signedValue(difference)} + c)) {
        overflow = true;
    }
    return shiftDown14(signedValue(difference + bits(c)));
}
