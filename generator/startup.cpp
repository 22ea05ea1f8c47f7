// The generator's start-up.
#include "generator/startup.h"

#include "generator/number_conversion.h"
#include "generator/settings.h"
#include "platform/services.h"

#include <atomic>
#include <new>

std::vector<std::uint8_t> screenSave;
std::string lineBuffer;
double incrementNanos = 0;

namespace {

// Shared with the tick handler, which runs in a signal handler on POSIX hosts and on a
// timer thread on Windows: a lock-free atomic is sound in both.
std::atomic<int> tickFlag = 0;
static_assert(std::atomic<int>::is_always_lock_free);
TickHandler savedTickHandler = nullptr;

void timerTickHandler() {
    if (tickFlag == 0) {
        tickFlag = 1;
    } else {
        tickFlag = 0;
        setIntVec(savedTickHandler);
    }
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
    tickFlag = 0;
    savedTickHandler = getIntVec();
    setIntVec(timerTickHandler);
    while (tickFlag == 0) {
        waitForInterrupt();
    }
    while (tickFlag != 0) {
        busyWaitUnit();
        settings.delayCount = settings.delayCount + 1;
    }
    // Each unit is 100 counter increments; the measurement spans one tick.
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
