// What the window and the terminal backends share: the real clock and time of day, the
// timer tick as a POSIX timer signal, and the end of the program on SIGINT or SIGTERM.
#pragma once

#include "platform/machine.h"

#include <cstdint>

class PosixHostMachine : public Machine {
  public:
    PosixHostMachine();
    ~PosixHostMachine() override;

    std::int64_t nowMicros() override;
    std::int64_t timeOfDayHundredths() override;
    void startTicks() override;
    void stopTicks() override;
    void idle() override;

    // Ends the program (exit code 128 + signal) when SIGINT or SIGTERM has arrived.
    // Backends call it from pollEvents.
    void endOnTerminationSignal();
    // SIGTERM takes its default action from now on: the process ends at once, wherever it
    // is, with nothing torn down. For a program that must never hang on its way out.
    static void endAtOnceOnSigterm();
    // Sleeps until `deadline` (nowMicros) or a signal, at most `longest` microseconds.
    static void sleepBriefly(std::int64_t deadline, std::int64_t longest);
};
