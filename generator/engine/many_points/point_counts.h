// Counting many points at once: the pattern kernels over whole rows of points, in the readable
// scalar form or vectorized, on as many threads as asked. Both forms give every point exactly
// the count of the per-point kernels, so a picture never depends on which form or how many
// threads drew it.
#pragma once

#include "generator/engine/fixed_point.h"
#include "generator/engine/pattern_choices.h"

#include <cstdint>
#include <functional>
#include <span>

// What decides a point's count besides the point itself.
struct CountRule {
    PatternKind kind = juliaBased;
    Fixed28 cR = 0; // the constant c of the Julia-based kind
    Fixed28 cI = 0;
    std::int16_t iterations = 0;
    bool filterOn = true;
};

// The count of one point: for the Julia-based kind the steps the start (x, y) survives
// (0..32767), for the Mandel-based kind the 8-bit counter of the point c = (x, y).
std::uint16_t pointCount(const CountRule &rule, Fixed28 x, Fixed28 y);

// counts[k] = pointCount(rule, xs[k], y) for every k, one point after another.
void countRowScalar(const CountRule &rule, std::span<const Fixed28> xs, Fixed28 y,
                    std::uint16_t *counts);
// The same counts, many points in the lanes of one vector, with the best instruction set the
// processor has.
void countRowFast(const CountRule &rule, std::span<const Fixed28> xs, Fixed28 y,
                  std::uint16_t *counts);

enum class CountKernel { scalar, fast };

struct GridCounting {
    CountKernel kernel = CountKernel::fast;
    unsigned threads = 1;
    // Called now and then on the calling thread with the share of rows done (0..1).
    std::function<void(double)> progress;
    // Called on the thread that counted it with each row's index once it is counted, so that
    // what is made of the counts is made on every thread too.
    std::function<void(std::size_t)> rowCounted;
};

// The counts of the grid of points (xs[i], ys[j]), row by row: counts[j * xs.size() + i].
// The rows are shared out among the threads as they become free.
void countGrid(const CountRule &rule, std::span<const Fixed28> xs, std::span<const Fixed28> ys,
               std::span<std::uint16_t> counts, const GridCounting &how);

// The processor's threads, at least 1.
unsigned availableThreads();
// The machine's memory in bytes; 0 when it does not say.
std::uint64_t machineMemory();
