// The pattern kernels vectorized: the points of a row in the lanes of one vector, each lane
// doing exactly what the per-point kernel does to its point, in 32-bit lanes with wrapping
// arithmetic. A lane whose point has failed keeps its count while the others go on; a vector
// is finished when every lane has failed or reached the limit.
//
// This file is compiled once for every instruction set Highway targets (SSE4, AVX2,
// AVX-512, ...); the best one the processor has is chosen when the program runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "generator/engine/many_points/point_counts_simd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "generator/engine/many_points/point_counts.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace point_counts_simd {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<std::int32_t>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// floor(v / 16384).
HWY_INLINE V shiftDown14(V v) {
    return hn::ShiftRight<14>(v);
}

// The low 16 bits as a signed 16-bit number.
HWY_INLINE V low16Signed(V v) {
    return hn::ShiftRight<16>(hn::ShiftLeft<16>(v));
}

// |v| as an unsigned 32-bit number (the magnitude of -2^31 is 2^31).
HWY_INLINE V magnitude(V v) {
    const V sign = hn::ShiftRight<31>(v);
    return hn::Sub(hn::Xor(v, sign), sign);
}

// Lanes that are negative as signed numbers.
HWY_INLINE M negative(D d, V v) {
    return hn::Lt(v, hn::Zero(d));
}

// squareFixed: the square of the low 16 bits of |x|, and in `overflow` the lanes it reports.
// With the filter on a magnitude of 2.0 or more reports, in both modes; with the filter off a
// square of 8.0 or more reports in mode reportAlways only.
template <bool filterOn, bool reportAlways> HWY_INLINE V square(D d, V x, M &overflow) {
    const V m = magnitude(x);
    const V low = hn::And(m, hn::Set(d, 0xFFFF));
    const V p = hn::Mul(low, low);
    if constexpr (filterOn) {
        const M large =
            hn::Ne(hn::And(m, hn::Set(d, static_cast<std::int32_t>(0xFFFF8000u))), hn::Zero(d));
        overflow = hn::Or(overflow, large);
    } else if constexpr (reportAlways) {
        overflow = hn::Or(overflow, negative(d, p));
    }
    return p;
}

// 2 * low16(x) * low16(y), wrapping.
HWY_INLINE V doubledProduct(V x, V y) {
    const V product = hn::Mul(low16Signed(x), low16Signed(y));
    return hn::Add(product, product);
}

// ---- the Julia-based kind (mode reportAlways) ----

// One row of points at a time, each lane working on its own point. Counts differ a great deal
// between neighbouring points, so a lane whose point has failed or reached the limit hands its
// count out and starts on the next point of the row, instead of idling until the slowest lane
// of its vector is done.
template <bool filterOn> class JuliaRow {
  public:
    JuliaRow(D d, const Fixed28 *xs, std::size_t n, Fixed28 y0, std::uint16_t *counts)
        : d_(d), xs_(xs), n_(n), counts_(counts) {
        yStart_ = ::shiftDown14(y0);
        yOverflow_ = false;
        y2Start_ = squareFixed(yStart_, ReportMode::reportAlways, filterOn, yOverflow_);
    }

    void run(Fixed28 cR, Fixed28 cI, std::int32_t maxIterations) {
        const V cRv = hn::Set(d_, cR);
        const V cIv = hn::Set(d_, cI);
        const V limit = hn::Set(d_, maxIterations);
        const V one = hn::Set(d_, 1);
        for (std::size_t l = 0; l < hn::Lanes(d_); ++l) {
            start(l);
        }
        load();
        for (;;) {
            M done = hn::Or(overflow_, hn::Not(hn::Lt(count_, limit)));
            if constexpr (!filterOn) {
                done = hn::Or(done, negative(d_, hn::Add(x2_, y2_)));
            }
            const M finished = hn::AndNot(idle_, done);
            if (!hn::AllFalse(d_, finished)) {
                if (!handOver(finished)) {
                    return;
                }
                continue; // a new point may fail before its first step
            }
            // Every lane that is not idle takes this step.
            count_ = hn::Add(count_, one);
            const V nextX = shiftDown14(hn::Add(hn::Sub(x2_, y2_), cRv));
            y_ = shiftDown14(hn::Sub(doubledProduct(x_, y_), cIv));
            x_ = nextX;
            x2_ = square<filterOn, true>(d_, x_, overflow_);
            y2_ = square<filterOn, true>(d_, y_, overflow_);
        }
    }

  private:
    static constexpr std::size_t most = HWY_MAX_BYTES / sizeof(std::int32_t);
    static constexpr std::int32_t noPoint = -1;

    // Lane l starts on the next point of the row, or idles when there is none.
    void start(std::size_t l) {
        if (next_ == n_) {
            held_.point[l] = noPoint;
            held_.overflow[l] = -1;
            return;
        }
        bool overflowed = yOverflow_;
        held_.x[l] = ::shiftDown14(xs_[next_]);
        held_.x2[l] = squareFixed(held_.x[l], ReportMode::reportAlways, filterOn, overflowed);
        held_.y[l] = yStart_;
        held_.y2[l] = y2Start_;
        held_.count[l] = 0;
        held_.overflow[l] = overflowed ? -1 : 0;
        held_.point[l] = static_cast<std::int32_t>(next_++);
    }

    // The finished lanes give their counts and start again; false when every lane idles.
    bool handOver(M finished) {
        HWY_ALIGN std::int32_t ended[most];
        hn::Store(hn::VecFromMask(d_, finished), d_, ended);
        store();
        bool working = false;
        for (std::size_t l = 0; l < hn::Lanes(d_); ++l) {
            if (ended[l] != 0) {
                counts_[held_.point[l]] = static_cast<std::uint16_t>(held_.count[l]);
                start(l);
            }
            working = working || held_.point[l] != noPoint;
        }
        load();
        return working;
    }

    void load() {
        x_ = hn::Load(d_, held_.x);
        y_ = hn::Load(d_, held_.y);
        x2_ = hn::Load(d_, held_.x2);
        y2_ = hn::Load(d_, held_.y2);
        count_ = hn::Load(d_, held_.count);
        overflow_ = hn::MaskFromVec(hn::Load(d_, held_.overflow));
        idle_ = hn::Eq(hn::Load(d_, held_.point), hn::Set(d_, noPoint));
    }

    void store() {
        hn::Store(x_, d_, held_.x);
        hn::Store(y_, d_, held_.y);
        hn::Store(x2_, d_, held_.x2);
        hn::Store(y2_, d_, held_.y2);
        hn::Store(count_, d_, held_.count);
        hn::Store(hn::VecFromMask(d_, overflow_), d_, held_.overflow);
    }

    D d_;
    const Fixed28 *xs_;
    std::size_t n_;
    std::uint16_t *counts_;
    std::size_t next_ = 0;
    Fixed14 yStart_ = 0;
    Fixed28 y2Start_ = 0;
    bool yOverflow_ = false;
    V x_, y_, x2_, y2_, count_;
    M overflow_, idle_;
    // The lanes as numbers, while points are handed over; `point` is the index of each lane's
    // point in the row.
    struct Held {
        HWY_ALIGN std::int32_t x[most], y[most], x2[most], y2[most], count[most], overflow[most];
        HWY_ALIGN std::int32_t point[most];
    } held_;
};

// ---- the Mandel-based kind (mode reportWhenFiltered) ----

// shiftDown14(2xy - c). With the filter on, a doubling that leaves the signed range reports and
// skips the subtraction; a subtraction that leaves it reports.
template <bool filterOn> HWY_INLINE V doubleProductMinus(D d, V x, V y, V c, M &overflow) {
    const V doubled = doubledProduct(x, y);
    const V difference = hn::Sub(doubled, c);
    if constexpr (filterOn) {
        // Only (-2.0) * (-2.0) doubles out of range: the product 2^30.
        const M doubledOut = hn::Eq(hn::Mul(low16Signed(x), low16Signed(y)), hn::Set(d, 1 << 30));
        const M subtractedOut =
            negative(d, hn::And(hn::Xor(doubled, c), hn::Xor(doubled, difference)));
        overflow = hn::Or(overflow, hn::Or(doubledOut, subtractedOut));
        return shiftDown14(hn::IfThenElse(doubledOut, doubled, difference));
    } else {
        (void)d;
        (void)overflow;
        return shiftDown14(difference);
    }
}

// shiftDown14(a - b + c). With the filter on, an addition of c that leaves the signed range
// reports.
template <bool filterOn> HWY_INLINE V differencePlus(D d, V a, V b, V c, M &overflow) {
    const V difference = hn::Sub(a, b);
    const V sum = hn::Add(difference, c);
    if constexpr (filterOn) {
        const M out = negative(d, hn::AndNot(hn::Xor(difference, c), hn::Xor(difference, sum)));
        overflow = hn::Or(overflow, out);
    }
    return shiftDown14(sum);
}

// The high 16 bits of x^2 and y^2 added as 16-bit numbers, top bit set.
HWY_INLINE M escapes(D d, V x2, V y2) {
    const hn::RebindToUnsigned<D> du;
    const V high = hn::BitCast(d, hn::Add(hn::ShiftRight<16>(hn::BitCast(du, x2)),
                                          hn::ShiftRight<16>(hn::BitCast(du, y2))));
    return hn::Ne(hn::And(high, hn::Set(d, 0x8000)), hn::Zero(d));
}

template <bool filterOn> HWY_INLINE V mandelCounters(D d, V cR, V cI, std::int32_t limit) {
    M overflow = hn::FirstN(d, 0);
    M done = overflow;
    V x = hn::Zero(d);
    V y = x;
    V x2 = x;
    V y2 = x;
    V counter = hn::Set(d, 1);
    // The counter is 8 bits wide: it comes back to its limit within 256 steps.
    for (int step = 0; step < 256; ++step) {
        const V nextY = doubleProductMinus<filterOn>(d, x, y, cI, overflow);
        x = differencePlus<filterOn>(d, x2, y2, cR, overflow);
        y = nextY;
        x2 = square<filterOn, false>(d, x, overflow);
        y2 = square<filterOn, false>(d, y, overflow);
        if constexpr (filterOn) {
            done = hn::Or(done, overflow);
        } else {
            done = hn::Or(done, escapes(d, x2, y2));
        }
        counter = hn::IfThenElse(done, counter,
                                 hn::And(hn::Add(counter, hn::Set(d, 1)), hn::Set(d, 0xFF)));
        // Every lane still going holds the same counter, so they reach the limit together.
        done = hn::Or(done, hn::Eq(counter, hn::Set(d, limit)));
        if (hn::AllTrue(d, done)) {
            break;
        }
    }
    return counter;
}

template <bool filterOn>
void mandelRow(const CountRule &rule, const Fixed28 *xs, std::size_t n, Fixed28 y,
               std::uint16_t *counts) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    HWY_ALIGN std::int32_t points[HWY_MAX_BYTES / sizeof(std::int32_t)] = {};
    HWY_ALIGN std::int32_t results[HWY_MAX_BYTES / sizeof(std::int32_t)] = {};
    const V row = hn::Set(d, y);
    const auto limit = static_cast<std::int32_t>(rule.iterations & 0xFF);
    for (std::size_t k = 0; k < n; k += lanes) {
        const std::size_t here = std::min(lanes, n - k);
        std::copy(xs + k, xs + k + here, points);
        std::fill(points + here, points + lanes, xs[k]); // spare lanes repeat a real point
        hn::Store(mandelCounters<filterOn>(d, hn::Load(d, points), row, limit), d, results);
        for (std::size_t l = 0; l < here; ++l) {
            counts[k + l] = static_cast<std::uint16_t>(results[l]);
        }
    }
}

template <bool filterOn>
void countRowAs(const CountRule &rule, const Fixed28 *xs, std::size_t n, Fixed28 y,
                std::uint16_t *counts) {
    if (rule.kind != juliaBased) {
        mandelRow<filterOn>(rule, xs, n, y, counts);
    } else if (rule.iterations <= 0) {
        std::fill(counts, counts + n, 0);
    } else if (n > 0) {
        JuliaRow<filterOn>(D(), xs, n, y, counts).run(rule.cR, rule.cI, rule.iterations);
    }
}

void CountRow(const CountRule &rule, const Fixed28 *xs, std::size_t n, Fixed28 y,
              std::uint16_t *counts) {
    if (rule.filterOn) {
        countRowAs<true>(rule, xs, n, y, counts);
    } else {
        countRowAs<false>(rule, xs, n, y, counts);
    }
}

} // namespace HWY_NAMESPACE
} // namespace point_counts_simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace point_counts_simd {
HWY_EXPORT(CountRow);
} // namespace point_counts_simd

void countRowFast(const CountRule &rule, std::span<const Fixed28> xs, Fixed28 y,
                  std::uint16_t *counts) {
    HWY_DYNAMIC_DISPATCH(point_counts_simd::CountRow)(rule, xs.data(), xs.size(), y, counts);
}
#endif
