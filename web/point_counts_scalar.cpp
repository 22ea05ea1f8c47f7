// The web build has no vector instructions of Highway's: its fast row count is the readable
// scalar one, which gives every point the same count.
#include "generator/engine/point_counts.h"

void countRowFast(const CountRule &rule, std::span<const Fixed28> xs, Fixed28 y,
                  std::uint16_t *counts) {
    countRowScalar(rule, xs, y, counts);
}
