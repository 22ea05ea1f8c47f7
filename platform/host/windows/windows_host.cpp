#include "platform/host/windows/windows_host.h"

#include "platform/host/host_machine.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Set by the console's control thread, read by the program's thread.
std::atomic<int> requestedExit{0};

constexpr int interruptExitCode = 130; // 128 + SIGINT
constexpr int hangUpExitCode = 129;    // 128 + SIGHUP
// Windows ends the process about five seconds after a close request arrives.
constexpr DWORD longestCloseWait = 4000;

BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        requestedExit = interruptExitCode;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process as soon as this returns: the program gets the time to
        // end on its own, which ends this thread with it.
        requestedExit = hangUpExitCode;
        Sleep(longestCloseWait);
        return TRUE;
    default:
        return FALSE;
    }
}

// Ticks are counted on the thread from its start, so a tick is due every 1/18.2 s however
// late the thread wakes; they reach the tick handler only while `ticking`.
std::atomic<bool> ticking{false};
std::jthread tickThread;

const auto tickPeriod = std::chrono::nanoseconds(static_cast<long long>(1e9 / ticksPerSecond));

} // namespace

HostMachine::HostMachine() {
    // Sleeps end within a millisecond rather than a 15.6 ms scheduler slice.
    timeBeginPeriod(1);
    requestedExit = 0;
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    tickThread = std::jthread([](std::stop_token stop) {
        auto due = std::chrono::steady_clock::now() + tickPeriod;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_until(due);
            due += tickPeriod;
            if (!ticking) {
                continue;
            }
            const Machine *m = currentMachine();
            const TickHandler handler = m != nullptr ? m->tickHandler.load() : nullptr;
            if (handler != nullptr) {
                handler();
            }
        }
    });
}

HostMachine::~HostMachine() {
    ticking = false;
    tickThread.request_stop();
    if (tickThread.joinable()) {
        tickThread.join();
    }
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    timeEndPeriod(1);
}

std::int64_t HostMachine::nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t HostMachine::timeOfDayHundredths() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return ((local.wHour * 60LL + local.wMinute) * 60 + local.wSecond) * 100 +
           local.wMilliseconds / 10;
}

// Safe to call from the tick handler: it only changes what the tick thread does next.
void HostMachine::startTicks() {
    ticking = true;
}

void HostMachine::stopTicks() {
    ticking = false;
}

void HostMachine::idle() {
    Sleep(1);
}

void HostMachine::endOnTerminationSignal() {
    const int code = requestedExit.exchange(0);
    if (code != 0) {
        ending(code);
        throw ProgramEnd{code};
    }
}

void HostMachine::endAtOnceOnSigterm() {}

void HostMachine::sleepBriefly(std::int64_t deadline, std::int64_t longest) {
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const std::int64_t wait = std::clamp<std::int64_t>(deadline - now, 0, longest);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

bool useStartingConsole() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    DWORD consoleMode = 0;
    const auto shown = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    if (!GetConsoleMode(shown, &consoleMode)) {
        return false; // a file or a pipe
    }
    return SetConsoleMode(shown, consoleMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
