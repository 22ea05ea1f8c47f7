// Timer, clock, random numbers, command line and program end.
#include "platform/services.h"

#include <cstdio>

TickHandler getIntVec() {
    return machine().tickHandler;
}

// May run inside the tick handler itself, as the calibration's handler puts the previous
// one back from there.
void setIntVec(TickHandler handler) {
    Machine &m = machine();
    // The exchange yields the old handler in one step, so a tick cannot slip in between reading
    // and replacing it. Ticks start or stop only on a change from or to null; swapping one handler
    // for another leaves them running.
    const TickHandler previous = m.tickHandler.exchange(handler);
    if (handler != nullptr && previous == nullptr) {
        m.startTicks();
    } else if (handler == nullptr && previous != nullptr) {
        m.stopTicks();
    }
}

void waitForInterrupt() {
    machine().idle();
}

void busyWaitUnit() {
    machine().busyWaitUnit();
}

std::int64_t clockMicros() {
    return machine().nowMicros();
}

void sleepUntil(std::int64_t clockTime) {
    Machine &m = machine();
    // A wait may end early, for instance on a key, so the clock is checked again until the time
    // has come.
    for (;;) {
        m.pollEvents();
        if (m.nowMicros() >= clockTime) {
            return;
        }
        m.waitForEvent(clockTime);
    }
}

void sleepUntilEvent(std::int64_t clockTime) {
    Machine &m = machine();
    m.pollEvents();
    if (m.nowMicros() < clockTime) {
        m.waitForEvent(clockTime);
        m.pollEvents();
    }
}

void randomize() {
    machine().randSeed = static_cast<std::uint32_t>(machine().timeOfDayHundredths());
}

void setRandSeed(std::uint32_t seed) {
    machine().randSeed = seed;
}

std::uint32_t randSeed() {
    return machine().randSeed;
}

namespace {
std::uint32_t nextRandom() {
    Machine &m = machine();
    // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus: seed 0 gives 1, then
    // 134775814.
    m.randSeed = m.randSeed * 134775813u + 1u;
    return m.randSeed;
}
} // namespace

std::int32_t random(std::uint16_t n) {
    const std::uint64_t r = nextRandom();
    // Scales the 32-bit value to the range by its high bits: with n = 6, 2147483648 gives 3. The
    // product needs 64 bits, and the result stays below n unless n is 0.
    return static_cast<std::int32_t>((r * n) >> 32);
}

double randomReal() {
    // Dividing by 2 to the 32nd is exact in a double, so the largest value still stays below 1.
    return static_cast<double>(nextRandom()) / 4294967296.0;
}

int paramCount() {
    return static_cast<int>(machine().params.size());
}

std::string paramStr(int index) {
    const auto &params = machine().params;
    if (index < 1 || index > static_cast<int>(params.size())) {
        return {};
    }
    return params[static_cast<std::size_t>(index - 1)];
}

void halt(int exitCode) {
    // The machine gets to tidy up before the stack unwinds; runProgram then catches the exception
    // and returns the exit code.
    machine().ending(exitCode);
    throw ProgramEnd{exitCode};
}

void runtimeError(int code) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %d at 0000:0000.\n", code);
    // The message is collected in the machine, not printed here, and must be added before halt,
    // which does not return.
    machine().errorOutput += line;
    halt(code);
}
