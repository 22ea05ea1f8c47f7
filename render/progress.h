// The progress line of long work: the share done and the time left, redrawn in place on
// standard error while it is a terminal, and cleared at the end.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// The columns of the terminal on standard error, asked afresh each time since it may be
// resized while the work goes on; 0 when it does not say.
int standardErrorColumns();

class ProgressLine {
  public:
    // `shown`: whether the stream is a terminal; nothing is ever written when it is not.
    // Work shorter than `firstShown` shows no line at all. `columns` gives the terminal's
    // width, which the line never reaches, so that it never wraps.
    ProgressLine(std::ostream &err, bool shown,
                 std::chrono::milliseconds firstShown = std::chrono::seconds(1),
                 std::function<int()> columns = standardErrorColumns);
    ~ProgressLine();

    // A new stage of the work ("drawing", "writing"), timed from now.
    void stage(std::string_view what);
    // The share of the stage done, 0..1. The line appears once the work has taken about a
    // second, and is redrawn a few times a second.
    void update(double done);
    // Removes the line.
    void clear();

  private:
    using Clock = std::chrono::steady_clock;
    std::ostream &err_;
    bool shown_;
    std::chrono::milliseconds firstShown_;
    std::function<int()> columns_;
    bool showing_ = false;
    std::string stage_;
    Clock::time_point start_ = Clock::now();      // of the whole work
    Clock::time_point stageStart_ = Clock::now(); // of this stage
    Clock::time_point lastDrawn_{};
};

// The text of the line: "render: drawing 42%, 7 s left".
std::string progressText(std::string_view stage, double done, double secondsLeft);

// The longest of "render: drawing 42%, 7 s left", "render: drawing 42%" and "42%" that
// leaves the last of `columns` free (a character there makes some terminals wrap); empty when
// none does. A terminal that gives no width (0) is taken as 80 columns.
std::string fittedProgressText(std::string_view stage, double done, double secondsLeft,
                               int columns);
