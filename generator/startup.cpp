// The generator's start-up.
#include "generator/startup.h"

#include "generator/number_conversion.h"
#include "generator/settings.h"
#include "platform/services.h"

#include <algorithm>
#include <atomic>
#include <new>

std::vector<std::uint8_t> screenSave;
std::string lineBuffer;
double incrementNanos = 0;

namespace {

// The calibration counts through this many tick intervals and keeps the fastest, so that one
// tick that comes late or early (the device busy elsewhere, a page's timer held back) cannot
// set the delay for the whole run.
constexpr int measuredIntervals = 3;

// The ticks seen since the calibration's handler was installed. Shared with the tick handler,
// which runs in a signal handler on POSIX hosts and on a timer thread on Windows: a lock-free
// atomic is sound in both.
std::atomic<int> ticksSeen = 0;
static_assert(std::atomic<int>::is_always_lock_free);
TickHandler savedTickHandler = nullptr;

// The first tick starts the measurement; the tick that ends the last interval puts the
// previous handler back.
void timerTickHandler() {
    if (++ticksSeen > measuredIntervals) {
        setIntVec(savedTickHandler);
    }
}

// The busy-wait units run until the tick after `interval` ticks.
std::int32_t unitsInInterval(int interval) {
    std::int32_t units = 0;
    while (ticksSeen == interval) {
        busyWaitUnit();
        ++units;
    }
    return units;
}

void allocateScreenSave() {
    try {
        screenSave.assign(frameBufferSize, 0);
    } catch (const std::bad_alloc &) {
        runtimeError(203);
    }
}

void applyOption(char letter, std::int32_t number) {
    switch (letter) {
    case 'D':
        settings.delayCount = number;
        break;
    case 'I':
        settings.iterations = low16(number);
        break;
    case 'P':
        settings.paletteNumber = low16(number);
        settings.autoPalette = false;
        break;
    case 'W':
        settings.wrapFilter = number != 0 ? 1 : 0;
        break;
    case 'N':
        settings.minColorStep = low16(number);
        break;
    case 'X':
        settings.maxColorStep = low16(number);
        break;
    case 'A':
        settings.autoPalette = false;
        break;
    case 'J':
        settings.patternKind = juliaBased;
        break;
    case 'M':
        settings.patternKind = mandelBased;
        break;
    default:
        break;
    }
}

char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

void wipeKeyBuffer() {
    for (int offset = 0; offset < keyboardStoreSize; ++offset) {
        keyboardStoreByte(offset) = 0;
    }
}

void calibrateDelay() {
    settings.delayCount = 0;
    ticksSeen = 0;
    savedTickHandler = getIntVec();
    setIntVec(timerTickHandler);
    while (ticksSeen == 0) {
        waitForInterrupt();
    }
    for (int interval = 1; interval <= measuredIntervals; ++interval) {
        settings.delayCount = std::max(settings.delayCount, unitsInInterval(interval));
    }
    // Each unit is 100 counter increments; the count is that of one tick.
    const double units = settings.delayCount > 0 ? settings.delayCount : 1;
    incrementNanos = 1e9 / ticksPerSecond / (units * 100.0);
}

void scaleDelay() {
    if (settings.delayCount > 200) {
        settings.delayCount =
            static_cast<std::int32_t>((std::int64_t{settings.delayCount} - 200) * 3 / 4);
    } else {
        settings.delayCount = 0;
    }
}

void applyCommandLine() {
    for (int i = 1; i <= paramCount(); ++i) {
        lineBuffer = paramStr(i);
        if (lineBuffer.empty()) {
            continue;
        }
        const std::int32_t number = convertNumber(std::string_view(lineBuffer).substr(1));
        applyOption(upperCase(lineBuffer[0]), number);
    }
}

// Every setting starts at the default that settings.h gives it; the command line changes some.
void startUp() {
    settings = Settings{};
    wipeKeyBuffer();
    allocateScreenSave();
    calibrateDelay();
    randomize();
    scaleDelay();
    applyCommandLine();
    setVideoMode(graphicsMode);
}
