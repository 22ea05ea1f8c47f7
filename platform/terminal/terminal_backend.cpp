#include "platform/terminal/terminal_backend.h"

#include "platform/host/frame_pacer.h"
#include "platform/host/host_machine.h"
#include "platform/host/shown_screen.h"
#include "platform/terminal/terminal_codec.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// ---- the terminal's settings, restored from anywhere, signal handlers included ----

int terminalInput = -1;
int terminalOutput = -1;
termios savedSettings{};
termios rawSettings{};
volatile std::sig_atomic_t terminalTaken = 0;
// Set while the terminal is given back for a stop, until the main loop takes it again.
volatile std::sig_atomic_t terminalWanted = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t hungUp = 0;
volatile std::sig_atomic_t continued = 0;

// Alternate screen, no line wrap (a cell in the last column must not scroll), no cursor.
constexpr char takeSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char giveBackSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Async-signal-safe.
bool writeAll(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                pollfd ready{fd, POLLOUT, 0};
                poll(&ready, 1, 100);
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// SIGTTOU held back while the terminal's settings change: a process that the shell has just
// put in the background is then let through instead of being stopped in the middle.
// Async-signal-safe.
class TtouHeld {
  public:
    TtouHeld() {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        pthread_sigmask(SIG_BLOCK, &ttou, &before);
    }
    ~TtouHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    TtouHeld(const TtouHeld &) = delete;
    TtouHeld &operator=(const TtouHeld &) = delete;

  private:
    sigset_t before{};
};

// tcsetattr, again when a signal interrupts it. Async-signal-safe.
bool setSettings(const termios &settings) {
    while (tcsetattr(terminalInput, TCSANOW, &settings) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Whether this process's group owns the terminal: only then may it read keys, draw or change
// the settings. A terminal that is not the process's controlling one (a pseudo-terminal it
// opened itself) has no foreground to wait for.
bool inForeground() {
    const pid_t owner = tcgetpgrp(terminalInput);
    return owner < 0 || owner == getpgrp();
}

// Raw keys: no echo, no line editing, no signals from keys (Ctrl+C arrives as a byte and ends
// the program here), reads that return at once.
termios rawFrom(const termios &settings) {
    termios raw = settings;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// The terminal's settings as they are now kept to be given back, raw keys set and the
// alternate screen shown; false, with the terminal as it was, when the settings cannot be
// read or set.
bool takeTerminal() {
    const TtouHeld held;
    termios current{};
    if (tcgetattr(terminalInput, &current) != 0) {
        return false;
    }
    savedSettings = current;
    rawSettings = rawFrom(current);
    if (!setSettings(rawSettings)) {
        return false;
    }
    terminalTaken = 1;
    terminalWanted = 0;
    writeAll(terminalOutput, takeSequence, sizeof takeSequence - 1);
    return true;
}

// Async-signal-safe; does nothing when the terminal is already given back.
void giveTerminalBack() {
    if (terminalTaken == 0) {
        return;
    }
    const TtouHeld held;
    terminalTaken = 0;
    writeAll(terminalOutput, giveBackSequence, sizeof giveBackSequence - 1);
    setSettings(savedSettings);
}

extern "C" void onEndingSignal(int signal) {
    const int savedErrno = errno;
    giveTerminalBack();
    errno = savedErrno;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onResize(int) {
    resized = 1;
}

extern "C" void onHangUp(int) {
    hungUp = 1;
}

// A stop (kill -TSTP): the terminal is given back while stopped. Once continued, the main
// loop takes it again when the process is in the foreground (fg), and leaves it to the shell
// while it runs in the background (bg, or kill -CONT), where touching the terminal would stop
// it again.
extern "C" void onStop(int) {
    const int savedErrno = errno;
    if (terminalTaken != 0) {
        terminalWanted = 1;
        giveTerminalBack();
    }
    std::raise(SIGSTOP);
    continued = 1;
    errno = savedErrno;
}

struct HandledSignal {
    int signal;
    void (*handler)(int);
    unsigned flags; // SA_RESETHAND is the sign bit
};

// The signals this backend handles, with the actions it replaced, put back at the end. First
// every signal whose default action ends the program and that nothing else here handles: the
// terminal is given back, then the signal ends the program as it would have. (SIGINT and
// SIGTERM end it through the main loop, SIGHUP too, below; SIGALRM is the timer tick; SIGPIPE
// is ignored, so that a closed output does not end the program.)
constexpr HandledSignal handledSignals[] = {
    {SIGSEGV, onEndingSignal, SA_RESETHAND},
    {SIGBUS, onEndingSignal, SA_RESETHAND},
    {SIGFPE, onEndingSignal, SA_RESETHAND},
    {SIGILL, onEndingSignal, SA_RESETHAND},
    {SIGABRT, onEndingSignal, SA_RESETHAND},
    {SIGQUIT, onEndingSignal, SA_RESETHAND},
    {SIGUSR1, onEndingSignal, SA_RESETHAND},
    {SIGUSR2, onEndingSignal, SA_RESETHAND},
    {SIGPROF, onEndingSignal, SA_RESETHAND},
    {SIGVTALRM, onEndingSignal, SA_RESETHAND},
    {SIGXCPU, onEndingSignal, SA_RESETHAND},
    {SIGXFSZ, onEndingSignal, SA_RESETHAND},
    {SIGPOLL, onEndingSignal, SA_RESETHAND},
    {SIGSYS, onEndingSignal, SA_RESETHAND},
    {SIGTRAP, onEndingSignal, SA_RESETHAND},
    {SIGPWR, onEndingSignal, SA_RESETHAND},
    {SIGSTKFLT, onEndingSignal, SA_RESETHAND},
    {SIGWINCH, onResize, SA_RESTART},
    {SIGHUP, onHangUp, SA_RESTART},
    {SIGTSTP, onStop, SA_RESTART},
};
struct sigaction replacedActions[std::size(handledSignals)];
bool actionsReplaced = false;

void handle(int signal, void (*handler)(int), unsigned flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(flags);
    sigaction(signal, &action, nullptr);
}

void handleSignals() {
    if (!actionsReplaced) {
        for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
            sigaction(handledSignals[i].signal, nullptr, &replacedActions[i]);
        }
        actionsReplaced = true;
    }
    for (const HandledSignal &handled : handledSignals) {
        handle(handled.signal, handled.handler, handled.flags);
    }
}

void restoreSignals() {
    if (actionsReplaced) {
        for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
            sigaction(handledSignals[i].signal, &replacedActions[i], nullptr);
        }
        actionsReplaced = false;
    }
}

constexpr std::int64_t escapeWait = 50'000;   // a lone Esc is Esc after this
constexpr std::int64_t longestWait = 100'000; // waits end to notice signals

class TerminalMachine final : public HostMachine {
  public:
    TerminalMachine(int inputFd, int outputFd, terminal::ColourDepth depth)
        : input(inputFd), output(outputFd), encoder(depth) {}
    ~TerminalMachine() override;
    TerminalMachine(const TerminalMachine &) = delete;
    TerminalMachine &operator=(const TerminalMachine &) = delete;

    bool take(std::string &reason);

    void pollEvents() override;
    void waitForEvent(std::int64_t deadline) override;
    void ending(int exitCode) override;

  private:
    int input;
    int output;
    bool taken = false;
    terminal::KeyDecoder decoder;
    terminal::FrameEncoder encoder;
    std::int64_t lastByteAt = 0;
    FramePacer pacer{terminalFramePeriod}; // the last check for a change counts as a picture

    // What the terminal shows.
    ShownScreen shown;

    void readKeys();
    bool keysWaiting();
    bool takeBackInForeground();
    void followTerminalChanges();
    void measureTerminal();
    void presentIfDue(bool now);
    void endOnHangUp();
};

TerminalMachine::~TerminalMachine() {
    if (taken) {
        giveTerminalBack();
        restoreSignals();
    }
}

bool TerminalMachine::take(std::string &reason) {
    if (isatty(input) == 0) {
        reason = "standard input is not a terminal";
        return false;
    }
    if (isatty(output) == 0) {
        reason = "standard output is not a terminal";
        return false;
    }
    if (tcgetattr(input, &savedSettings) != 0) {
        reason = "cannot read the terminal's settings";
        return false;
    }
    terminalInput = input;
    terminalOutput = output;
    handleSignals();
    resized = 0;
    hungUp = 0;
    continued = 0;
    terminalWanted = 1;
    // Started in the background (generator &), the terminal is taken once the shell brings the
    // program to the foreground.
    if (inForeground() && !takeTerminal()) {
        restoreSignals();
        reason = "cannot set the terminal's settings";
        return false;
    }
    taken = true;
    measureTerminal();
    pacer.dueNow(nowMicros());
    return true;
}

void TerminalMachine::measureTerminal() {
    winsize size{};
    if (ioctl(output, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 24;
    }
    encoder.resize(size.ws_col, size.ws_row);
    shown.forget();
}

// Whether bytes wait: the read that follows never waits, whatever the terminal's settings.
bool TerminalMachine::keysWaiting() {
    pollfd ready{input, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) {
        return false;
    }
    if ((ready.revents & (POLLHUP | POLLERR)) != 0) {
        hungUp = 1;
    }
    return (ready.revents & POLLIN) != 0;
}

void TerminalMachine::readKeys() {
    char bytes[256];
    while (keysWaiting()) {
        const ssize_t count = read(input, bytes, sizeof bytes);
        if (count <= 0) {
            if (count < 0 && errno == EIO) {
                hungUp = 1;
            }
            break;
        }
        decoder.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
        lastByteAt = nowMicros();
        if (static_cast<std::size_t>(count) < sizeof bytes) {
            break;
        }
    }
    std::vector<KeyEntry> keys = decoder.take(false);
    if (decoder.pending() && nowMicros() - lastByteAt >= escapeWait) {
        const std::vector<KeyEntry> rest = decoder.take(true);
        keys.insert(keys.end(), rest.begin(), rest.end());
    }
    for (const KeyEntry key : keys) {
        if (key.character == terminal::interruptKey.character &&
            key.scanCode == terminal::interruptKey.scanCode) {
            std::raise(SIGINT); // Ctrl+C ends the program as SIGINT does
        } else {
            pushKey(key);
        }
    }
}

// After a stop, the terminal as soon as the program is in the foreground again; false while
// it is not the program's. A terminal whose settings cannot be set has gone away.
bool TerminalMachine::takeBackInForeground() {
    if (terminalTaken != 0) {
        return true;
    }
    if (terminalWanted == 0 || !inForeground()) {
        return false;
    }
    if (!takeTerminal()) {
        hungUp = 1;
        return false;
    }
    measureTerminal();
    pacer.dueNow(nowMicros());
    return true;
}

void TerminalMachine::followTerminalChanges() {
    if (resized != 0 || continued != 0) {
        resized = 0;
        continued = 0;
        measureTerminal();
        presentIfDue(true);
    }
}

void TerminalMachine::presentIfDue(bool now) {
    const std::int64_t time = nowMicros();
    if (!now && !pacer.due(time)) {
        return;
    }
    pacer.shown(time);
    if (!shown.changedIn(*this)) {
        return;
    }
    const std::string frame = mode == DisplayMode::graphics
                                  ? encoder.graphics(frameBuffer, dac)
                                  : encoder.text(textCells, cursorRow, cursorColumn);
    shown.take(*this);
    if (!writeAll(output, frame.data(), frame.size()) && errno == EIO) {
        hungUp = 1;
    }
}

void TerminalMachine::endOnHangUp() {
    if (hungUp != 0) {
        hungUp = 0;
        constexpr int code = 128 + SIGHUP;
        ending(code);
        throw ProgramEnd{code};
    }
}

void TerminalMachine::pollEvents() {
    // In the background the program goes on drawing unseen; the terminal is the shell's.
    if (takeBackInForeground()) {
        readKeys();
        followTerminalChanges();
        presentIfDue(false);
    }
    endOnTerminationSignal();
    endOnHangUp();
}

void TerminalMachine::waitForEvent(std::int64_t deadline) {
    if (!takeBackInForeground()) {
        sleepBriefly(deadline, longestWait);
        return;
    }
    presentIfDue(false);
    const std::int64_t now = nowMicros();
    std::int64_t wake = std::min(deadline, now + longestWait);
    if (decoder.pending()) {
        wake = std::min(wake, lastByteAt + escapeWait);
    }
    if (shown.changedIn(*this)) {
        wake = pacer.wakeFor(wake);
    }
    const std::int64_t micros = std::max<std::int64_t>(wake - now, 0);
    pollfd ready{input, POLLIN, 0};
    poll(&ready, 1, static_cast<int>((micros + 999) / 1000));
    if ((ready.revents & (POLLHUP | POLLERR)) != 0) {
        hungUp = 1;
    }
}

void TerminalMachine::ending(int) {
    giveTerminalBack();
}

} // namespace

std::unique_ptr<Machine> openTerminalMachine(int input, int output, const char *colorterm,
                                             std::string &reason) {
    auto machine =
        std::make_unique<TerminalMachine>(input, output, terminal::colourDepthFor(colorterm));
    if (!machine->take(reason)) {
        return nullptr;
    }
    return machine;
}

std::unique_ptr<Machine> openTerminalMachine(std::string &reason) {
    // A terminal that cannot move its cursor (TERM=dumb) would print the sequences as text.
    const char *term = std::getenv("TERM");
    if (term != nullptr && std::string_view(term) == "dumb") {
        reason = "TERM=dumb: the terminal cannot move its cursor";
        return nullptr;
    }
    return openTerminalMachine(STDIN_FILENO, STDOUT_FILENO, std::getenv("COLORTERM"), reason);
}
