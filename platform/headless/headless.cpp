/*
 * Runs a program on virtual time: the methods here advance the clock when the program waits, idles
 * or fills a tick with busy-wait units, and never read a real clock. Scripted keys wait in a queue
 * until polling finds them due and moves them into the keyboard buffer. Polling also ends a run
 * past its time limit, by throwing ProgramEnd.
 */
#include "platform/headless/headless.h"

#include <cmath>

namespace {
constexpr std::int64_t tickMicros = static_cast<std::int64_t>(1'000'000 / ticksPerSecond);
}

void HeadlessMachine::typeExtended(std::uint8_t scanCode, std::int64_t at) {
    typeKey({0, scanCode}, at);
}

void HeadlessMachine::typeKey(KeyEntry key, std::int64_t at) {
    script.push_back({at, key});
}

std::string HeadlessMachine::textRow(int row) const {
    std::string text;
    for (int column = 0; column < textColumns; ++column) {
        text.push_back(static_cast<char>(textCells[row * textColumns + column].character));
    }
    return text;
}

std::uint8_t HeadlessMachine::attributeAt(int row, int column) const {
    return textCells[row * textColumns + column].attribute;
}

std::string HeadlessMachine::screenText() const {
    std::string text;
    for (int row = 0; row < textRows; ++row) {
        std::string line = textRow(row);
        // On a blank row the search gives npos, and adding 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line;
        text += '\n';
    }
    return text;
}

void HeadlessMachine::deliverDueKeys() {
    // Keys come as a typist gives them: each waits until the buffer has room.
    while (!script.empty() && script.front().at <= clock &&
           (keyTail + 2) % keyboardStoreSize != keyHead) {
        const KeyEntry key = script.front().key;
        script.pop_front();
        if (onKey) {
            onKey(*this, key);
        }
        pushKey(key);
    }
}

void HeadlessMachine::pollEvents() {
    if (clock > timeLimit) {
        ending(timeLimitReached);
        throw ProgramEnd{timeLimitReached};
    }
    deliverDueKeys();
}

void HeadlessMachine::waitForEvent(std::int64_t deadline) {
    // A key already due that the full buffer cannot take waits with the typist; time goes on.
    if (!script.empty() && script.front().at > clock && script.front().at < deadline) {
        clock = script.front().at;
    } else if (deadline == forever) {
        ending(scriptExhausted);
        throw ProgramEnd{scriptExhausted};
    } else {
        clock = std::max(clock, deadline);
    }
    pollEvents();
}

std::int64_t HeadlessMachine::timeOfDayHundredths() {
    // One hundredth is 10,000 microseconds; the remainder wraps at midnight.
    return (timeOfDayStart + clock / 10'000) % (24LL * 3600 * 100);
}

void HeadlessMachine::startTicks() {
    ticking = true;
    // The first tick falls on the next whole multiple of tickMicros, a full tick away when the
    // clock is exactly on one.
    nextTick = (clock / tickMicros + 1) * tickMicros;
    unitsInTick = 0;
}

void HeadlessMachine::stopTicks() {
    ticking = false;
}

void HeadlessMachine::tick() {
    // The clock may already have passed nextTick, and must not run backwards.
    clock = std::max(clock, nextTick);
    nextTick += tickMicros;
    unitsInTick = 0;
    if (const TickHandler handler = tickHandler.load(); handler != nullptr) {
        handler();
    }
}

void HeadlessMachine::idle() {
    if (ticking) {
        tick();
    } else {
        // Without ticks, time must still pass, or a loop watching the clock would never end.
        clock += 1000;
    }
}

void HeadlessMachine::busyWaitUnit() {
    if (!ticking) {
        return;
    }
    // With 3 queued, the third call ticks; once the queue is empty, unitsPerTick applies again.
    const int filling = unitsInNextTicks.empty() ? unitsPerTick : unitsInNextTicks.front();
    if (++unitsInTick >= filling) {
        if (!unitsInNextTicks.empty()) {
            unitsInNextTicks.pop_front();
        }
        tick();
    }
}
