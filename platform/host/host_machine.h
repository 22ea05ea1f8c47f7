// What the window and terminal backends share: the real clock and time of day, the timer
// tick, and the end of the program when the host asks for it. POSIX (posix/posix_host.cpp)
// ticks with a timer signal and ends on SIGINT or SIGTERM; Windows
// (windows/windows_host.cpp) ticks on a thread of its own and ends on the console's Ctrl+C,
// Ctrl+Break or close.
#pragma once

#include "platform/machine.h"

#include <cstdint>

class HostMachine : public Machine {
  public:
    HostMachine();
    ~HostMachine() override;

    std::int64_t nowMicros() override;
    std::int64_t timeOfDayHundredths() override;
    void startTicks() override;
    void stopTicks() override;
    void idle() override;

    // Ends the program when the host has asked for it: exit code 128 + the signal (130 for
    // Ctrl+C; on Windows 129 when the console goes away, as for SIGHUP). Backends call it
    // from pollEvents.
    void endOnTerminationSignal();
    // SIGTERM takes its default action from now on: the process ends at once, wherever it
    // is, with nothing torn down. For a program that must never hang on its way out (the
    // screensaver, which Windows does not have).
    static void endAtOnceOnSigterm();
    // Sleeps until `deadline` (nowMicros) or a signal, at most `longest` microseconds.
    static void sleepBriefly(std::int64_t deadline, std::int64_t longest);
};
