#include "platform/headless/headless.h"
#include "platform/host/frame_pacer.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A backend's loop on the virtual clock: the screen changes at the given times, counted from a
// moment long after the last picture; a changed screen is shown when a picture is due, and the
// loop sleeps until the pacer's wake-up or the next change. The times of the pictures shown.
std::vector<std::int64_t> picturesShown(FramePacer pacer, const std::vector<std::int64_t> &changes,
                                        std::int64_t end) {
    constexpr std::int64_t start = 1'000'000;
    HeadlessMachine m;
    m.clock = start;
    setMachine(&m);
    std::vector<std::int64_t> shown;
    bool changed = false;
    std::size_t next = 0;
    while (clockMicros() - start < end) {
        const std::int64_t clock = clockMicros();
        const std::int64_t now = clock - start;
        for (; next < changes.size() && changes[next] <= now; ++next) {
            changed = true;
        }
        if (changed && pacer.due(clock)) {
            pacer.shown(clock);
            shown.push_back(now);
            changed = false;
        }
        const std::int64_t wake = start + (next < changes.size() ? changes[next] : end);
        sleepUntil(changed ? pacer.wakeFor(wake) : wake);
    }
    return shown;
}

// Changes every millisecond, from the first moment to the end.
std::vector<std::int64_t> everyMillisecond(std::int64_t end) {
    std::vector<std::int64_t> times;
    for (std::int64_t t = 0; t < end; t += 1000) {
        times.push_back(t);
    }
    return times;
}

TEST(FramePacer, ShowsAChangedScreenOnceAPeriodAndNoLater) {
    const std::int64_t w = windowFramePeriod;
    const std::int64_t t = terminalFramePeriod;
    const struct {
        const char *what;
        std::int64_t period;
        std::vector<std::int64_t> changes;
        std::vector<std::int64_t> shown;
    } cases[] = {
        {"a screen that never rests: one picture a period",
         w,
         everyMillisecond(100'000),
         {0, w, 2 * w, 3 * w, 4 * w, 5 * w, 6 * w}},
        {"the terminal's longer period", t, everyMillisecond(100'000), {0, t, 2 * t, 3 * t}},
        {"a change after a long rest is shown at once", w, {500'000}, {500'000}},
        {"a change just after a picture waits for the period's end", w, {0, 1000}, {0, w}},
        {"several changes within a period make one picture", w, {0, 1000, 2000, 3000}, {0, w}},
        {"nothing changed: nothing shown", w, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picturesShown(FramePacer{c.period}, c.changes, 100'000 + 500'000), c.shown);
    }
}

TEST(FramePacer, APictureMadeDueNowIsDueAtOnce) {
    FramePacer pacer{terminalFramePeriod};
    pacer.shown(1000);
    EXPECT_FALSE(pacer.due(1001));
    pacer.dueNow(1001);
    EXPECT_TRUE(pacer.due(1001));
    EXPECT_EQ(pacer.wakeFor(1'000'000), 1001);
}

} // namespace
