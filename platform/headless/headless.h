// A machine with no display: everything in memory, keys from a script, a virtual clock
// and a virtual timer tick. Tests run whole programs on it.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Exit codes the headless machine uses to end a run that would otherwise never end.
constexpr int scriptExhausted = -1; // a program waits for a key and the script has none
constexpr int timeLimitReached = -2;

class HeadlessMachine : public Machine {
  public:
    struct ScriptedKey {
        std::int64_t at; // virtual microseconds
        KeyEntry key;
    };

    std::deque<ScriptedKey> script;
    std::int64_t clock = 0;                          // virtual microseconds
    std::int64_t timeOfDayStart = 12LL * 3600 * 100; // hundredths, noon
    std::int64_t timeLimit = 600LL * 1'000'000;      // virtual time after which the run ends
    int unitsPerTick = 1000;                         // busy-wait units that fill one tick
    // Busy-wait units that fill each of the next ticks, ahead of unitsPerTick: a tick that
    // comes after a few units is a machine busy elsewhere, or a clock that stalled.
    std::deque<int> unitsInNextTicks;
    // Called each time a scripted key enters the keyboard buffer.
    std::function<void(HeadlessMachine &, KeyEntry)> onKey;

    // Queue keys that become available at virtual time `at` (default: at once).
    void type(std::string_view characters, std::int64_t at = 0);
    void typeExtended(std::uint8_t scanCode, std::int64_t at = 0);
    void typeKey(KeyEntry key, std::int64_t at = 0);

    // The text on row 0..24, 80 characters.
    std::string textRow(int row) const;
    std::uint8_t attributeAt(int row, int column) const;
    // All rows, trailing blanks removed, joined by newlines.
    std::string screenText() const;

    void pollEvents() override;
    void waitForEvent(std::int64_t deadline) override;
    std::int64_t nowMicros() override { return clock; }
    std::int64_t timeOfDayHundredths() override;
    void startTicks() override;
    void stopTicks() override;
    void idle() override;
    void busyWaitUnit() override;

  private:
    bool ticking = false;
    std::int64_t nextTick = 0;
    int unitsInTick = 0;
    void tick();
    void deliverDueKeys();
};
