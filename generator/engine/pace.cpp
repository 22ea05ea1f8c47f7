#include "generator/engine/pace.h"

#include "platform/services.h"

namespace {

PaceRecord pace;
constexpr std::uint8_t escapeKey = 27;

bool escapeWaits() {
    KeyEntry key;
    return peekKey(key) && key.character == escapeKey;
}

} // namespace

void cellWait(const CellDelay &delay) {
    if (delay.count > 0) {
        pace.waitDebtNanos += static_cast<double>(delay.count) * delay.incrementNanos;
    }
}

void payWaitDebt() {
    if (pace.waitDebtNanos < 1000.0) {
        return;
    }
    const auto micros = static_cast<std::int64_t>(pace.waitDebtNanos / 1000.0);
    pace.waitDebtNanos -= static_cast<double>(micros) * 1000.0;
    const std::int64_t now = clockMicros();
    // A clock behind the waits' end belongs to a new machine, or to a wait that Esc ended.
    if (!pace.waitsCounted || now < pace.waitsEnd || now - pace.waitsEnd > longestCatchUp) {
        pace.waitsCounted = true;
        pace.waitsEnd = now;
    }
    pace.waitsEnd += micros;
    // Esc as the next key ends the wait, so that the escape check after the column ends the
    // program at once even with a delay of minutes; any other key waits for the pattern's end.
    const std::int64_t end = pace.waitsEnd;
    while (clockMicros() < end && !escapeWaits()) {
        sleepUntilEvent(end);
    }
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
    // The next pattern's waits count from here: the start of a pattern is computed in them.
    pace.waitsCounted = true;
    pace.waitsEnd = pace.lastCompletion;
}

const PaceRecord &paceRecord() {
    return pace;
}

void resetPace() {
    pace = PaceRecord{};
}
