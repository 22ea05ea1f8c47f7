// The SDL2 window backend: shows the machine's screen in a resizable window as a VGA
// monitor showed it, and fills the keyboard buffer from the window's key events.
#include "platform/window/window_backend.h"

#include "platform/host/frame_pacer.h"
#include "platform/host/host_machine.h"
#include "platform/host/keytable.h"
#include "platform/host/shown_screen.h"
#include "platform/host/video_output.h"
#include "platform/window/letterbox.h"
#ifndef _WIN32
#include "platform/window/window_icon.h"
#endif
#include "platform/window/x11_foreign_window.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int smallestWidth = 320;
constexpr int smallestHeight = 240;
// The longest a wait lasts, so that a termination signal is seen soon.
constexpr std::int64_t longestWait = 100'000;
// How often the host's events are taken while a program runs without waiting.
constexpr std::int64_t eventInterval = 1'000;
constexpr int interruptExitCode = 128 + SIGINT;

class WindowMachine final : public HostMachine {
  public:
    WindowMachine() = default;
    // In a window that another program owns: SIGTERM ends the process at once from here on.
    explicit WindowMachine(std::uint32_t windowId) : foreignWindow(windowId), foreign(true) {
        pacer.period = screensaverFramePeriod;
        endAtOnceOnSigterm();
    }
    ~WindowMachine() override { closeWindow(); }

    bool open(const WindowName &name, std::string &reason);

    void pollEvents() override;
    void waitForEvent(std::int64_t deadline) override;
    void ending(int exitCode) override;

  private:
    std::uint32_t foreignWindow = 0;
    bool foreign = false;
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *graphicsTexture = nullptr;
    SDL_Texture *textTexture = nullptr;
    bool videoStarted = false;
    std::vector<std::uint32_t> pixels;

    // What the window shows, to tell whether the machine's screen has changed since.
    ShownScreen shown;
    bool cursorShown = false;  // the blink phase last shown
    bool windowChanged = true; // resized, uncovered or switched to or from full screen
    FramePacer pacer;
    std::int64_t lastEvents = 0;

    // The text that the last key press may type, and the scan code that goes with it.
    bool textAllowed = false;
    std::uint8_t textScanCode = 0;

    bool screenChanged(std::int64_t now) const;
    void present(std::int64_t now);
    void presentIfDue(std::int64_t now);
    void takeEvents();
    void handleEvent(const SDL_Event &event);
    void handleWindowEvent(const SDL_WindowEvent &event);
    void handleKeyDown(const SDL_KeyboardEvent &event);
    void handleText(const char *text);
    void toggleFullscreen();
    bool createWindow(const WindowName &name, std::string &reason);
    [[noreturn]] void endProgram(int exitCode);
    void closeWindow();
};

namespace {
// Without a display SDL falls back to drivers that show nothing; a program would then run
// where nobody sees it. They are used only when asked for by name in SDL_VIDEODRIVER.
bool invisibleDriverByDefault(std::string &reason) {
    const char *driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        reason = "no display to show a window on";
        return true;
    }
    return false;
}

// A window of its own made larger than the largest drawn size (by the user, or a tool such
// as xdotool; a window manager heeds the maximum size) is made that size again before the
// renderer hears of the new size and makes its picture as large.
void keepWithinDrawnSize(SDL_Window *window) {
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    const Rectangle drawn = drawnArea(pixelWidth, pixelHeight);
    if (drawn.width < pixelWidth || drawn.height < pixelHeight) {
        SDL_SetWindowSize(window, static_cast<int>(std::int64_t{width} * drawn.width / pixelWidth),
                          static_cast<int>(std::int64_t{height} * drawn.height / pixelHeight));
    }
}

// Added before the renderer is made, so that it runs before the renderer's own watch.
int SDLCALL watchWindowSize(void *window, SDL_Event *event) {
    if (event->type == SDL_WINDOWEVENT &&
        event->window.windowID == SDL_GetWindowID(static_cast<SDL_Window *>(window)) &&
        (event->window.event == SDL_WINDOWEVENT_RESIZED ||
         event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        keepWithinDrawnSize(static_cast<SDL_Window *>(window));
    }
    return 0;
}

bool variableSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The Wayland library names its own failure on standard error when it has no folder to look
// for the compositor's socket in, before the program can say a word: where it cannot connect,
// SDL is given every other driver to try, in its own order.
void leaveOutUnreachableWayland() {
    const char *display = std::getenv("WAYLAND_DISPLAY");
    if (variableSet("SDL_VIDEODRIVER") || variableSet("XDG_RUNTIME_DIR") ||
        variableSet("WAYLAND_SOCKET") || (display != nullptr && display[0] == '/')) {
        return;
    }
    std::string drivers;
    bool wayland = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland") {
            wayland = true;
        } else {
            drivers += (drivers.empty() ? "" : ",") + name;
        }
    }
    if (wayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
}

// The window's X11 class and Wayland app id: the desktop entry's name, unless the user's
// environment names another. SDL reads them from the environment when its video starts.
void nameTheWindowsProgram(const char *appId) {
    if (appId == nullptr || *appId == '\0') {
        return;
    }
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", appId, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId, 0);
}

// The size to open at: a multiple of 320x240 that suits the display the window opens on.
WindowSize startingSize() {
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(0, &display) != 0) {
        return startingWindowSize(0, 0);
    }
    return startingWindowSize(display.w, display.h);
}
} // namespace

bool WindowMachine::open(const WindowName &name, std::string &reason) {
    // The program's own SIGINT and SIGTERM handling stays in force, and pixels stay sharp.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    nameTheWindowsProgram(name.appId);
    leaveOutUnreachableWayland();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    videoStarted = true;
    if (invisibleDriverByDefault(reason)) {
        closeWindow();
        return false;
    }
    if (!createWindow(name, reason)) {
        closeWindow();
        return false;
    }
    if (renderer != nullptr) {
        graphicsTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
        textTexture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                              textImageWidth, textImageHeight);
    }
    if (graphicsTexture == nullptr || textTexture == nullptr) {
        reason = SDL_GetError();
        closeWindow();
        return false;
    }
    if (foreign) {
        SDL_StopTextInput();
    } else {
        SDL_SetWindowMinimumSize(window, smallestWidth, smallestHeight);
        SDL_StartTextInput();
    }
    pixels.resize(static_cast<std::size_t>(textImageWidth * textImageHeight));
    present(nowMicros());
    return true;
}

// A window of its own, or the one it was given; the renderer for it.
bool WindowMachine::createWindow(const WindowName &name, std::string &reason) {
    if (!foreign) {
        const WindowSize size = startingSize();
        window =
            SDL_CreateWindow(name.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window != nullptr) {
#ifndef _WIN32
            // Windows takes the window's icon from the program's own resources.
            setProgramIcon(window);
#endif
            SDL_SetWindowMaximumSize(window, largestDrawnSide, largestDrawnSide);
            SDL_AddEventWatch(watchWindowSize, window);
            renderer = SDL_CreateRenderer(window, -1, 0);
        }
    } else {
        foreignWindow = x11WindowToDrawIn(foreignWindow, reason);
        if (foreignWindow == 0) {
            return false;
        }
        // The raw X events tell when the window is destroyed.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        window =
            SDL_CreateWindowFrom(reinterpret_cast<const void *>(std::uintptr_t{foreignWindow}));
        if (window != nullptr && !watchForeignWindow(window, reason)) {
            return false;
        }
    }
    // The software renderer draws in any window, whatever visual its owner chose, and
    // a 320x200 picture needs no more.
    if (window != nullptr && renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return true;
}

void WindowMachine::pollEvents() {
    endOnTerminationSignal();
    if (window == nullptr) {
        return;
    }
    // Programs call this after every small step of their work, so the events and the
    // comparison with what the window shows are taken at most once a millisecond.
    const std::int64_t now = nowMicros();
    if (now - lastEvents >= eventInterval) {
        lastEvents = now;
        takeEvents();
        presentIfDue(now);
    }
}

void WindowMachine::waitForEvent(std::int64_t deadline) {
    const std::int64_t now = nowMicros();
    std::int64_t wake = std::min(deadline, now + longestWait);
    if (window == nullptr) {
        sleepBriefly(wake, longestWait);
        return;
    }
    presentIfDue(now);
    if (screenChanged(now)) {
        wake = pacer.wakeFor(wake);
    }
    if (mode == DisplayMode::text) {
        wake = std::min(wake, nextCursorChange(now));
    }
    if (wake <= now) {
        return;
    }
    // Whole milliseconds, rounded up, so that the wait never ends just short of `wake`.
    const int timeout = static_cast<int>((wake - now + 999) / 1000);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
        handleEvent(event);
    }
}

void WindowMachine::ending(int) {
    closeWindow();
}

bool WindowMachine::screenChanged(std::int64_t now) const {
    return windowChanged || shown.changedIn(*this) ||
           (mode == DisplayMode::text && cursorShownAt(now) != cursorShown);
}

void WindowMachine::presentIfDue(std::int64_t now) {
    if (pacer.due(now) && screenChanged(now)) {
        present(now);
    }
}

void WindowMachine::present(std::int64_t now) {
    shown.take(*this);
    SDL_Texture *texture = graphicsTexture;
    int width = screenWidth;
    if (mode == DisplayMode::graphics) {
        renderGraphics(frameBuffer, dac, pixels);
    } else {
        cursorShown = cursorShownAt(now);
        renderText({textCells, cursorRow, cursorColumn, cursorShown}, pixels);
        texture = textTexture;
        width = textImageWidth;
    }
    presentLetterboxed(renderer, texture, pixels.data(), width);
    windowChanged = false;
    pacer.shown(now);
}

void WindowMachine::takeEvents() {
    SDL_Event event;
    while (window != nullptr && SDL_PollEvent(&event) != 0) {
        handleEvent(event);
    }
}

void WindowMachine::handleEvent(const SDL_Event &event) {
    if (foreign) {
        followForeignWindow(event);
        if (foreignWindowDestroyed(event, foreignWindow)) {
            // Nothing left to draw in, and SDL's teardown of a vanished window may hang.
            std::_Exit(0);
        }
        // The owner of the window takes the keys.
        if (event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT) {
            return;
        }
    }
    switch (event.type) {
    case SDL_QUIT:
        endProgram(0);
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
        handleKeyDown(event.key);
        break;
    case SDL_TEXTINPUT:
        handleText(event.text.text);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        windowChanged = true;
        break;
    default:
        break;
    }
}

void WindowMachine::handleWindowEvent(const SDL_WindowEvent &event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        endProgram(0);
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        windowChanged = true;
        break;
    default:
        break;
    }
}

void WindowMachine::handleKeyDown(const SDL_KeyboardEvent &event) {
    const SDL_Keycode symbol = event.keysym.sym;
    const Uint16 modifiers = event.keysym.mod;
    HostKeyPress press;
    press.usageCode = event.keysym.scancode;
    press.layoutLetter = symbol >= 'a' && symbol <= 'z' ? static_cast<char>(symbol) : 0;
    press.shift = (modifiers & KMOD_SHIFT) != 0;
    press.ctrl = (modifiers & KMOD_CTRL) != 0;
    // Only the left Alt key: the right one is AltGr on many layouts and types characters.
    press.alt = (modifiers & KMOD_LALT) != 0;
    press.numLock = (modifiers & KMOD_NUM) != 0;

    const KeyResult result = translateKeyPress(press);
    textAllowed = result.outcome == KeyOutcome::typesText;
    textScanCode = pcScanCode(press.usageCode);
    switch (result.outcome) {
    case KeyOutcome::entry:
        pushKey(result.entry);
        break;
    case KeyOutcome::toggleFullscreen:
        if (event.repeat == 0) {
            toggleFullscreen();
        }
        break;
    case KeyOutcome::interrupt:
        endProgram(interruptExitCode);
    case KeyOutcome::typesText:
    case KeyOutcome::nothing:
        break;
    }
}

void WindowMachine::handleText(const char *text) {
    if (!textAllowed) {
        return;
    }
    for (const KeyEntry &entry : keyTextEntries(text, textScanCode)) {
        pushKey(entry);
    }
}

void WindowMachine::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowChanged = true;
}

void WindowMachine::endProgram(int exitCode) {
    ending(exitCode);
    throw ProgramEnd{exitCode};
}

void WindowMachine::closeWindow() {
    if (textTexture != nullptr) {
        SDL_DestroyTexture(textTexture);
        textTexture = nullptr;
    }
    if (graphicsTexture != nullptr) {
        SDL_DestroyTexture(graphicsTexture);
        graphicsTexture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window != nullptr) {
        SDL_DelEventWatch(watchWindowSize, window);
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoStarted) {
        SDL_Quit();
        videoStarted = false;
    }
}

} // namespace

std::unique_ptr<Machine> openWindowMachine(const WindowName &name, std::string &reason) {
    auto opened = std::make_unique<WindowMachine>();
    if (!opened->open(name, reason)) {
        return nullptr;
    }
    return opened;
}

std::unique_ptr<Machine> openScreensaverMachine(std::uint32_t windowId, std::string &reason) {
    auto opened = std::make_unique<WindowMachine>(windowId);
    if (!opened->open({"generator", ""}, reason)) {
        return nullptr;
    }
    return opened;
}
