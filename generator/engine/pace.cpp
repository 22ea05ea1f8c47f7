#include "generator/engine/pace.h"

#include "generator/settings.h"
#include "platform/services.h"

namespace {
PaceRecord pace;
} // namespace

void cellWait() {
    const std::int32_t count = settings.delayCount;
    if (count > 0) {
        pace.waitDebtNanos += static_cast<double>(count) * incrementNanos;
    }
}

void payWaitDebt() {
    if (pace.waitDebtNanos < 1000.0) {
        return;
    }
    const auto micros = static_cast<std::int64_t>(pace.waitDebtNanos / 1000.0);
    pace.waitDebtNanos -= static_cast<double>(micros) * 1000.0;
    sleepMicros(micros);
}

void holdForFlashLimit() {
    const std::int64_t now = clockMicros();
    // A clock behind the last completion belongs to a new machine: nothing to hold.
    if (pace.anyCompleted && now >= pace.lastCompletion) {
        const std::int64_t earliest = pace.lastCompletion + shortestPatternMicros;
        if (now < earliest) {
            sleepUntil(earliest);
        }
    }
    pace.anyCompleted = true;
    pace.lastCompletion = clockMicros();
    ++pace.completedPatterns;
}

const PaceRecord &paceRecord() {
    return pace;
}

void resetPace() {
    pace = PaceRecord{};
}
