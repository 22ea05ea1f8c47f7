// The web page backend. The program runs on the page's one thread; Asyncify turns every
// wait into a return to the browser, which resumes the program when the wait is over, so
// the page stays responsive while the program keeps the form of a blocking loop.
#include "platform/web/web_backend.h"

#include "platform/host/keytable.h"
#include "platform/host/shown_screen.h"
#include "platform/host/video_output.h"
#include "platform/machine.h"
#include "platform/pc/code_page.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t frameInterval = 1'000'000 / 60; // at most 60 pictures a second
// The longest the program runs before it gives the page back: well below the 50 ms after
// which a browser counts a task as long, also on a phone several times slower than this
// device, so that the page answers a tap at once while the program starts or counts.
constexpr std::int64_t longestRun = 5'000;
// The longest single wait, so that a key that arrives in it is never missed for long.
constexpr std::int64_t longestWait = 50'000;
constexpr int interruptExitCode = 130; // as SIGINT ends a program on the desktop

const std::int64_t tickInterval = std::llround(1e6 / ticksPerSecond);

// ---- the page's side ----
// (JavaScript, which clang-format would take for C++.)
// clang-format off

EM_JS(double, pageClockMillis, (), { return performance.now(); });

EM_JS(int, pageTimeOfDayHundredths, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 +
           Math.floor(d.getMilliseconds() / 10);
});

// Gives the page back for `millis` milliseconds, or until a key arrives (Module.wake). A
// wait of none is a task of its own through a message channel: a run of zero-length timers
// is held back a few milliseconds each by the browser.
EM_ASYNC_JS(void, pageWait, (double millis), {
    await new Promise(resolve => {
        let timer = null;
        if (millis > 0) {
            timer = setTimeout(resolve, millis);
        } else {
            Module.yieldChannel = Module.yieldChannel || new MessageChannel();
            Module.yieldChannel.port1.onmessage = () => resolve();
            Module.yieldChannel.port2.postMessage(0);
        }
        Module.wake = () => {
            clearTimeout(timer);
            resolve();
        };
    });
    Module.wake = null;
});

// Shows `width` x `height` RGBA pixels, and the text screen's words when they are given.
EM_JS(void, pageShow, (const void *rgba, int width, int height, const char *text), {
    Module.showScreen(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height,
                      text ? UTF8ToString(text) : null);
});

EM_JS(void, pageProgramEnded, (int exitCode, const char *notes),
      { Module.programEnded(exitCode, UTF8ToString(notes)); });

// The program has given the page back for good: it ended, or was ended to start anew.
EM_JS(void, pageProgramReturned, (), { Module.programReturned(); });

EM_JS(char *, pageProgramName, (), {
    const name = Module.program || "generator";
    const size = lengthBytesUTF8(name) + 1;
    const text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});

// clang-format on

// ---- the machine ----

class WebMachine final : public Machine {
  public:
    WebMachine() { lastRun = nowMicros(); }

    void pollEvents() override;
    void waitForEvent(std::int64_t deadline) override;
    std::int64_t nowMicros() override {
        return static_cast<std::int64_t>(pageClockMillis() * 1000.0);
    }
    std::int64_t timeOfDayHundredths() override { return pageTimeOfDayHundredths(); }
    void startTicks() override;
    void stopTicks() override { ticking = false; }
    void idle() override;
    void busyWaitUnit() override;
    void ending(int exitCode) override;

    // A key pressed on the page; true when it asks for full screen.
    bool keyDown(const HostKeyPress &press, std::string_view text, bool repeat);
    // Keys that the page types for the user (a picture's name for the viewer's prompt):
    // they go into the keyboard buffer as it has room.
    void type(std::string_view utf8);
    // Ends the program at its next look at the keyboard or the clock, with nothing shown,
    // so that the page can start it anew.
    void endSilently() { endAsked = true; }

  private:
    ShownScreen shown;
    // Cleared at once rather than pixel by pixel, which costs a phone tens of milliseconds of
    // the program's start.
    static constexpr std::size_t pixelCount = std::size_t{textImageWidth} * textImageHeight;
    std::unique_ptr<std::uint32_t[]> pixelStore = std::make_unique<std::uint32_t[]>(pixelCount);
    std::span<std::uint32_t> pixels{pixelStore.get(), pixelCount};
    std::string shownText;
    bool cursorShown = false;
    std::int64_t lastPresent = -frameInterval;
    std::int64_t lastRun = 0; // when the program last got the page back
    bool interruptAsked = false;
    bool endAsked = false;
    std::deque<KeyEntry> typed;

    // There are no timer signals in a page: the tick is delivered from the clock by the
    // waits and the busy-wait unit, whichever sees it due first.
    bool ticking = false;
    std::int64_t nextTick = 0;

    void deliverTickIfDue(std::int64_t now);
    bool screenChanged(std::int64_t now) const;
    void present(std::int64_t now);
    // Gives the page back for `micros`; the time spent away.
    std::int64_t giveBack(std::int64_t micros);
};

void WebMachine::startTicks() {
    ticking = true;
    nextTick = nowMicros() + tickInterval;
}

void WebMachine::deliverTickIfDue(std::int64_t now) {
    if (!ticking || now < nextTick) {
        return;
    }
    nextTick = std::max(nextTick + tickInterval, now);
    const TickHandler handler = tickHandler.load();
    if (handler != nullptr) {
        handler();
    }
}

std::int64_t WebMachine::giveBack(std::int64_t micros) {
    const std::int64_t before = nowMicros();
    pageWait(static_cast<double>(micros) / 1000.0);
    lastRun = nowMicros();
    return lastRun - before;
}

void WebMachine::pollEvents() {
    if (endAsked) {
        throw ProgramEnd{0};
    }
    if (interruptAsked) {
        interruptAsked = false;
        ending(interruptExitCode);
        throw ProgramEnd{interruptExitCode};
    }
    while (!typed.empty() && pushKey(typed.front())) {
        typed.pop_front();
    }
    std::int64_t now = nowMicros();
    deliverTickIfDue(now);
    if (now - lastPresent >= frameInterval && screenChanged(now)) {
        present(now);
    }
    // A program that never waits (no delay) still lets the page draw and take keys.
    if (now - lastRun >= longestRun) {
        giveBack(0);
        now = nowMicros();
        deliverTickIfDue(now);
    }
}

void WebMachine::waitForEvent(std::int64_t deadline) {
    const std::int64_t now = nowMicros();
    // Before a wait of a frame or more the screen is shown at once, even if the last picture
    // was shown less than a frame ago: waking in the middle of the wait to show it would
    // cost a second timer, and each of a browser's timers ends late.
    if (screenChanged(now) &&
        (now - lastPresent >= frameInterval || deadline - now >= frameInterval)) {
        present(now);
    }
    std::int64_t wake = std::min(deadline, now + longestWait);
    if (screenChanged(now)) {
        wake = std::min(wake, lastPresent + frameInterval);
    }
    if (mode == DisplayMode::text) {
        wake = std::min(wake, nextCursorChange(now));
    }
    if (ticking) {
        wake = std::min(wake, nextTick);
    }
    if (wake > now || now - lastRun >= longestRun) {
        giveBack(std::max<std::int64_t>(wake - now, 0));
    }
    deliverTickIfDue(nowMicros());
}

void WebMachine::idle() {
    const std::int64_t now = nowMicros();
    deliverTickIfDue(now);
    const std::int64_t until = ticking ? std::min(nextTick, now + longestWait) : now + 1000;
    giveBack(std::max<std::int64_t>(until - now, 0));
    deliverTickIfDue(nowMicros());
}

// Counts as on any machine, but gives the page back now and then; the time away is added
// to the tick, so that a tick still spans a tick's worth of counting.
void WebMachine::busyWaitUnit() {
    countUpTo(100);
    const std::int64_t now = nowMicros();
    deliverTickIfDue(now);
    if (now - lastRun >= longestRun) {
        const std::int64_t away = giveBack(0);
        nextTick += away;
    }
}

void WebMachine::ending(int exitCode) {
    present(nowMicros());
    pageProgramEnded(exitCode, errorOutput.c_str());
}

bool WebMachine::screenChanged(std::int64_t now) const {
    return shown.changedIn(*this) ||
           (mode == DisplayMode::text && cursorShownAt(now) != cursorShown);
}

void WebMachine::present(std::int64_t now) {
    shown.take(*this);
    int width = screenWidth;
    int height = screenHeight;
    const char *text = nullptr;
    if (mode == DisplayMode::graphics) {
        renderGraphics(frameBuffer, dac, pixels);
        shownText.clear();
    } else {
        cursorShown = cursorShownAt(now);
        renderText({textCells, cursorRow, cursorColumn, cursorShown}, pixels);
        width = textImageWidth;
        height = textImageHeight;
        // The words of the text screen, for screen readers, in the characters that the
        // screen shows.
        std::string words;
        for (const char c : textScreenImage(*this, false)) {
            appendUtf8(words, c == '\n' ? U'\n' : cp437ToUnicode(static_cast<std::uint8_t>(c)));
        }
        if (words != shownText) {
            shownText = words;
            text = shownText.c_str();
        }
    }
    // 0x00RRGGBB to the canvas's bytes red, green, blue, opaque.
    const std::size_t count = static_cast<std::size_t>(width * height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        pixels[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    pageShow(pixels.data(), width, height, text);
    lastPresent = now;
}

bool WebMachine::keyDown(const HostKeyPress &press, std::string_view text, bool repeat) {
    const KeyResult result = translateKeyPress(press);
    // Behind characters that the page typed and that still wait for room, so that a key
    // pressed after them is read after them.
    const auto toBuffer = [this](const KeyEntry &entry) {
        if (typed.empty()) {
            pushKey(entry);
        } else {
            typed.push_back(entry);
        }
    };
    switch (result.outcome) {
    case KeyOutcome::entry:
        toBuffer(result.entry);
        break;
    case KeyOutcome::typesText:
        for (const KeyEntry &entry : keyTextEntries(text, pcScanCode(press.usageCode))) {
            toBuffer(entry);
        }
        break;
    case KeyOutcome::toggleFullscreen:
        return !repeat;
    case KeyOutcome::interrupt:
        interruptAsked = true;
        break;
    case KeyOutcome::nothing:
        break;
    }
    return false;
}

void WebMachine::type(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = nextUtf8Character(utf8, at);
        if (c == U'\x1b') {
            typed.push_back({27, scan::escape});
        } else if (c == U'\r') {
            typed.push_back({13, scan::enter});
        } else if (const KeyEntry entry = typedCharacterEntry(c); entry.character != 0) {
            typed.push_back(entry);
        }
    }
}

WebMachine *pageMachine = nullptr;

} // namespace

std::string pageProgram() {
    char *name = pageProgramName();
    std::string program(name);
    free(name);
    return program;
}

int runOnWebPage(int argc, char **argv, void (*program)()) {
    chdir(pictureFolder);
    WebMachine machine;
    pageMachine = &machine;
    // The page gets a turn between what called the program and the program's own start-up.
    pageWait(0);
    const int exitCode =
        runProgram(machine, std::vector<std::string>(argv + 1, argv + argc), program);
    pageMachine = nullptr;
    setMachine(nullptr);
    pageProgramReturned();
    return exitCode;
}

// Called by the page for every key pressed on the screen, while the program waits or runs:
// 1 when the key asks for full screen (which only the page's own key handler may do).
extern "C" EMSCRIPTEN_KEEPALIVE int webKeyDown(const char *code, const char *text, int flags) {
    if (pageMachine == nullptr) {
        return 0;
    }
    HostKeyPress press;
    press.usageCode = usageCodeForDomCode(code);
    const std::string_view typed(text);
    if (typed.size() == 1 && std::isalpha(static_cast<unsigned char>(typed[0])) != 0) {
        press.layoutLetter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
    }
    press.shift = (flags & 1) != 0;
    press.ctrl = (flags & 2) != 0;
    press.alt = (flags & 4) != 0;
    press.numLock = (flags & 8) != 0;
    const bool repeat = (flags & 16) != 0;
    return pageMachine->keyDown(press, typed, repeat) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void webType(const char *utf8) {
    if (pageMachine != nullptr) {
        pageMachine->type(utf8);
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void webEndProgram() {
    if (pageMachine != nullptr) {
        pageMachine->endSilently();
    }
}
