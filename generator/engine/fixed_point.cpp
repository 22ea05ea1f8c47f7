/*
 * Scales to 2^28 units in double and settles NaN and both range ends before the cast can overflow.
 */
#include "generator/engine/fixed_point.h"

#include <cmath>

Fixed28 toFixed28(double r) {
    const double scaled = std::trunc(fixed28Scale * r);
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= 2147483648.0) {
        return INT32_MAX;
    }
    if (scaled <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<Fixed28>(scaled);
}
