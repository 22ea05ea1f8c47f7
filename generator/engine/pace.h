// The pace of the patterns: the wait after each cell and the limit of three full-screen
// changes a second.
#pragma once

#include <cstdint>

// The wait after each cell: as long as `count` increments of the busy-wait counter take on
// this machine, each `incrementNanos` long (all 32 bits; a count of 0 or less waits nothing).
struct CellDelay {
    std::int32_t count = 0;
    double incrementNanos = 0;
};

// Adds the wait after a cell to a debt that the end of the column sleeps off, so the process
// is idle while it waits.
void cellWait(const CellDelay &delay);
// Sleeps off the whole microseconds of the wait debt; the remainder (below a microsecond)
// stays for the next column. The waits are kept by the clock: each ends where the waits since
// the last completed pattern add up to, so that the time the columns take to compute comes out
// of the waits, and a device that computes slowly keeps the same pace as long as it can. A
// device behind by more than `longestCatchUp` (a stall, a text screen between patterns) starts
// counting anew. Esc waiting as the next key ends the sleep at once.
void payWaitDebt();
constexpr std::int64_t longestCatchUp = 500'000;

// The shortest time between the completions of two patterns: a little more than a third of
// a second, so that no more than three full-screen changes fall into any second.
constexpr std::int64_t shortestPatternMicros = 333'334;

// Called when a pattern is complete: holds it on the screen until the shortest time since the
// previous completion has passed, then notes the completion.
void holdForFlashLimit();

struct PaceRecord {
    bool anyCompleted = false;
    std::int64_t lastCompletion = 0; // clock time of the last completion
    std::int64_t completedPatterns = 0;
    double waitDebtNanos = 0;
    bool waitsCounted = false; // whether waitsEnd counts from this pattern's start
    std::int64_t waitsEnd = 0; // clock time at which the waits paid so far end
};
const PaceRecord &paceRecord();
// Forgets the previous completion and the wait debt (a new run, or a new machine).
void resetPace();
