// What the window backend needs from Windows: the real clock and time of day, the timer
// tick on a thread of its own, and the end of the program on Ctrl+C, Ctrl+Break or the
// console being closed.
#pragma once

#include "platform/machine.h"

#include <atomic>
#include <cstdint>
#include <thread>

class WindowsHostMachine : public Machine {
  public:
    WindowsHostMachine();
    ~WindowsHostMachine() override;

    std::int64_t nowMicros() override;
    std::int64_t timeOfDayHundredths() override;
    void startTicks() override;
    void stopTicks() override;
    void idle() override;

    // Ends the program (exit code 130 for Ctrl+C and Ctrl+Break, 129 when the console
    // goes away, as for SIGINT and SIGHUP) when the console has asked for it. Backends
    // call it from pollEvents.
    void endOnTerminationSignal();
    // Sleeps until `deadline` (nowMicros) or at most `longest` microseconds.
    static void sleepBriefly(std::int64_t deadline, std::int64_t longest);

  private:
    // Ticks are counted on the thread from its start, so a tick is due every 1/18.2 s
    // however late the thread wakes; they reach tickHandler only while `ticking`.
    std::atomic<bool> ticking{false};
    std::jthread tickThread;
};

// Connects standard output and standard error to the console that started the program,
// when they lead nowhere and there is one (a window program gets no console of its own).
// Returns whether standard output is a console that shows ANSI colours.
bool useStartingConsole();
