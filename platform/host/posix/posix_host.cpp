#include "platform/host/host_machine.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/time.h>
#include <time.h>

namespace {

volatile std::sig_atomic_t terminationSignal = 0;
timer_t tickTimer{};
bool tickTimerMade = false;

extern "C" void onTerminationSignal(int signal) {
    terminationSignal = signal;
}

extern "C" void onTickSignal(int) {
    const Machine *m = currentMachine();
    const TickHandler handler = m != nullptr ? m->tickHandler.load() : nullptr;
    if (handler != nullptr) {
        handler();
    }
}

// A POSIX timer where one can be made, else the process's interval timer: both deliver
// SIGALRM, and both calls are safe inside a signal handler.
void armTickTimer(bool on) {
    itimerspec period{};
    if (on) {
        const long tickNanos = static_cast<long>(1e9 / ticksPerSecond);
        period.it_value.tv_nsec = tickNanos;
        period.it_interval.tv_nsec = tickNanos;
    }
    if (tickTimerMade) {
        timer_settime(tickTimer, 0, &period, nullptr);
        return;
    }
    itimerval interval{};
    interval.it_value.tv_usec = period.it_value.tv_nsec / 1000;
    interval.it_interval.tv_usec = period.it_interval.tv_nsec / 1000;
    setitimer(ITIMER_REAL, &interval, nullptr);
}

} // namespace

HostMachine::HostMachine() {
    // The handlers only note the signal: calls it interrupts go on (a terminal's settings
    // being set among them), and the waits, all bounded, end the program soon after.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    struct sigaction tick {};
    tick.sa_handler = onTickSignal;
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &tick, nullptr);
    if (!tickTimerMade) {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        tickTimerMade = timer_create(CLOCK_MONOTONIC, &event, &tickTimer) == 0;
    }
}

HostMachine::~HostMachine() {
    armTickTimer(false);
    signal(SIGALRM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

std::int64_t HostMachine::nowMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

std::int64_t HostMachine::timeOfDayHundredths() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 +
           now.tv_nsec / 10'000'000;
}

// Safe to call from the tick handler: timer_settime is async-signal-safe.
void HostMachine::startTicks() {
    armTickTimer(true);
}

void HostMachine::stopTicks() {
    armTickTimer(false);
}

void HostMachine::idle() {
    const timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
}

void HostMachine::endOnTerminationSignal() {
    if (terminationSignal != 0) {
        const int code = 128 + terminationSignal;
        terminationSignal = 0;
        ending(code);
        throw ProgramEnd{code};
    }
}

void HostMachine::endAtOnceOnSigterm() {
    signal(SIGTERM, SIG_DFL);
    // A parent may have started the program with the signal blocked.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &terminate, nullptr);
}

void HostMachine::sleepBriefly(std::int64_t deadline, std::int64_t longest) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t nowMicros =
        static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    const std::int64_t wait = std::clamp<std::int64_t>(deadline - nowMicros, 0, longest);
    const timespec pause{static_cast<std::time_t>(wait / 1'000'000),
                         static_cast<long>(wait % 1'000'000) * 1000};
    nanosleep(&pause, nullptr);
}
