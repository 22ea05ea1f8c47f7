#include "platform/window/x11_foreign_window.h"

#include "platform/window/letterbox.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const char *text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    // Nothing to do if standard error is gone too.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, length);
}

// The window being destroyed under the program is how the daemon often ends it: that ends
// the program quietly. Any other error is named on one line. No teardown is tried in either
// case: the display library's own would wait on a window that is no longer there.
int onXError(Display *, XErrorEvent *error) {
    if (error->error_code != BadWindow && error->error_code != BadDrawable) {
        say("generator: X error in the screensaver window\n");
        _exit(1);
    }
    _exit(0);
}

bool xErrorSeen = false;

int noteXError(Display *, XErrorEvent *) {
    xErrorSeen = true;
    return 0;
}

int onXConnectionLost(Display *) {
    say("generator: the connection to the X server was lost\n");
    _exit(1);
}

// The program draws in a child of the window it is given, which covers the window up to the
// largest drawn size: the daemon may make its window any size, and the picture of a window
// of 32767 x 32767 would not fit in memory. The child's connection stays open while the
// program runs, since closing it destroys the child.
Display *childOwner = nullptr;
Window givenWindow = 0;
Window drawnChild = 0;

// The child in the centre of the given window of this size, as large as is drawn.
void placeDrawnChild(Display *display, int width, int height) {
    const Rectangle area = drawnArea(width, height);
    XMoveResizeWindow(display, drawnChild, area.x, area.y,
                      static_cast<unsigned>(std::max(area.width, 1)),
                      static_cast<unsigned>(std::max(area.height, 1)));
}

Window makeDrawnChild(Display *display, Window parent, const XWindowAttributes &attributes) {
    // No background: every pixel of the child is drawn, in the colours of the parent's visual.
    drawnChild = XCreateWindow(display, parent, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                               CopyFromParent, 0, nullptr);
    placeDrawnChild(display, attributes.width, attributes.height);
    XMapWindow(display, drawnChild);
    return drawnChild;
}

} // namespace

std::uint32_t x11WindowToDrawIn(std::uint32_t requested, std::string &reason) {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        reason = "cannot open the X display";
        return 0;
    }
    auto window = static_cast<std::uint32_t>(DefaultRootWindow(display));
    if (requested != 0) {
        // Asked here, on a connection of its own, so that a wrong id is told as such rather
        // than ending the program through SDL's error handler.
        XErrorHandler previous = XSetErrorHandler(noteXError);
        xErrorSeen = false;
        XWindowAttributes attributes;
        const bool exists = XGetWindowAttributes(display, requested, &attributes) != 0;
        XSync(display, False);
        window = 0;
        if (exists && !xErrorSeen) {
            const Window child = makeDrawnChild(display, requested, attributes);
            XSync(display, False);
            window = xErrorSeen ? 0 : static_cast<std::uint32_t>(child);
        }
        XSetErrorHandler(previous);
        if (window == 0) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(requested));
            reason = std::string("no window ") + id + " on the display";
        } else {
            childOwner = display;
            givenWindow = requested;
            return window;
        }
    }
    XCloseDisplay(display);
    return window;
}

bool watchForeignWindow(SDL_Window *window, std::string &reason) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        reason = "the window is not an X11 window";
        return false;
    }
    Display *display = info.info.x11.display;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
    // This replaces whatever SDL asked for on the window, so that the X server never
    // refuses the program (BadAccess) for events the owner already holds.
    XSelectInput(display, info.info.x11.window, StructureNotifyMask | ExposureMask);
    if (givenWindow != 0) {
        // Its resizes from now on, and any made since the child was placed.
        XSelectInput(display, givenWindow, StructureNotifyMask);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, givenWindow, &attributes) != 0) {
            placeDrawnChild(display, attributes.width, attributes.height);
        }
    }
    XSync(display, False);
    return true;
}

void followForeignWindow(const SDL_Event &event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 || givenWindow == 0) {
        return;
    }
    const XEvent &x = event.syswm.msg->msg.x11.event;
    if (x.type == ConfigureNotify && x.xconfigure.window == givenWindow) {
        placeDrawnChild(x.xconfigure.display, x.xconfigure.width, x.xconfigure.height);
    }
}

bool foreignWindowDestroyed(const SDL_Event &event, std::uint32_t window) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent &x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify &&
           (x.xdestroywindow.window == window || x.xdestroywindow.window == givenWindow);
}
