#include "render/progress.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

constexpr auto redrawn = std::chrono::milliseconds(250);

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

std::string progressText(std::string_view stage, double done, double secondsLeft) {
    const int percent = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100));
    std::string text = "render: " + std::string(stage) + " " + std::to_string(percent) + "%";
    if (secondsLeft >= 0) {
        text += ", " + std::to_string(static_cast<long>(std::ceil(secondsLeft))) + " s left";
    }
    return text;
}

ProgressLine::ProgressLine(std::ostream &err, bool shown, std::chrono::milliseconds firstShown)
    : err_(err), shown_(shown), firstShown_(firstShown) {}

ProgressLine::~ProgressLine() {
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
    const double spent = seconds(now - stageStart_);
    // The time left at the pace of the stage so far; unknown before anything is done.
    const double left = done > 0 ? spent * (1 - done) / done : -1;
    // Carriage return, the line, then the rest of the terminal line erased.
    err_ << '\r' << progressText(stage_, done, left) << "\x1b[K" << std::flush;
    showing_ = true;
}

void ProgressLine::clear() {
    if (showing_) {
        err_ << "\r\x1b[K" << std::flush;
        showing_ = false;
    }
}
