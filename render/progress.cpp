/*
 * Keeps one terminal line telling how far a long job has come. The job calls stage when a part
 * begins and update as it goes on; update returns at once until the first delay and the redraw
 * interval have passed, then estimates the time left from the stage's pace and fits the text to
 * the terminal's present width. The flag showing_ is shared with clear, so an erase is written
 * only when a line is there.
 */
#include "render/progress.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

constexpr auto redrawn = std::chrono::milliseconds(250);

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string percentText(double done) {
    // Rounded down, so 0.999 shows 99%, and 100% waits until the share is complete.
    return std::to_string(static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100))) + "%";
}

} // namespace

int standardErrorColumns() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &console) == 0) {
        return 0;
    }
    // Both edges belong to the window: 0 to 79 are 80 columns.
    return console.srWindow.Right - console.srWindow.Left + 1;
#else
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

std::string progressText(std::string_view stage, double done, double secondsLeft) {
    std::string text = "render: " + std::string(stage) + " " + percentText(done);
    // A negative time means unknown and is left out; 0.2 s is rounded up to 1.
    if (secondsLeft >= 0) {
        text += ", " + std::to_string(static_cast<long>(std::ceil(secondsLeft))) + " s left";
    }
    return text;
}

std::string fittedProgressText(std::string_view stage, double done, double secondsLeft,
                               int columns) {
    // 80 columns leave room for 79 characters; 1 column leaves 0, too little even for the
    // percentage.
    const std::size_t room = static_cast<std::size_t>(std::max(columns > 0 ? columns : 80, 1) - 1);
    for (std::string text : {progressText(stage, done, secondsLeft), progressText(stage, done, -1),
                             percentText(done)}) {
        if (text.size() <= room) {
            return text;
        }
    }
    return "";
}

ProgressLine::ProgressLine(std::ostream &err, bool shown, std::chrono::milliseconds firstShown,
                           std::function<int()> columns)
    : err_(err), shown_(shown), firstShown_(firstShown), columns_(std::move(columns)) {}

ProgressLine::~ProgressLine() {
    // A job that returns early still leaves no line behind.
    clear();
}

void ProgressLine::stage(std::string_view what) {
    stage_ = what;
    stageStart_ = Clock::now();
}

void ProgressLine::update(double done) {
    const Clock::time_point now = Clock::now();
    if (!shown_ || now - start_ < firstShown_ || now - lastDrawn_ < redrawn) {
        return;
    }
    lastDrawn_ = now;
    // With 3 s spent and 0.25 done, the time left is 3 * 0.75 / 0.25 = 9 s.
    const double spent = seconds(now - stageStart_);
    // The time left at the pace of the stage so far; unknown before anything is done.
    const double left = done > 0 ? spent * (1 - done) / done : -1;
    const std::string text = fittedProgressText(stage_, done, left, columns_());
    if (text.empty()) {
        clear(); // the terminal became too narrow for any line
        return;
    }
    // Carriage return, the line, then the rest of the terminal line erased.
    err_ << '\r' << text << "\x1b[K" << std::flush;
    showing_ = true;
}

void ProgressLine::clear() {
    if (showing_) {
        err_ << "\r\x1b[K" << std::flush;
        showing_ = false;
    }
}
