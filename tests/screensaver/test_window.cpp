// A window for the screensaver test to hand to the generator, as the daemon would: it holds
// the window's button events (as the daemon does), and on standard input takes one command a
// line, answering each on standard output:
//   create W H           a new mapped window W x H at the top left; answers its id (0x...)
//   resize ID W H        answers "ok" once the server has done it
//   destroy ID           answers "ok" once the server has done it
//   drawn ID SECONDS     waits until the window shows a pixel that is not black: "yes" or "no"
//   mapped               the ids of the root's mapped children other than its own windows
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

Display *display = nullptr;
std::set<Window> created;

Window create(unsigned width, unsigned height) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    // Button events can be selected by one client only: holding them here shows that the
    // program drawing in the window never asks for them.
    attributes.event_mask = ButtonPressMask | StructureNotifyMask;
    attributes.override_redirect = True; // placed where asked, with no window manager
    const Window window = XCreateWindow(
        display, DefaultRootWindow(display), 0, 0, width, height, 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XEvent event;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    created.insert(window);
    return window;
}

bool drawn(Window window, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        bool any = false;
        for (int y = 0; image != nullptr && y < image->height && !any; y += 2) {
            for (int x = 0; x < image->width && !any; x += 2) {
                any = XGetPixel(image, x, y) != 0;
            }
        }
        if (image != nullptr) {
            XDestroyImage(image);
        }
        if (any) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

std::string mappedOthers() {
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    std::ostringstream out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (created.count(children[i]) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state != IsUnmapped) {
            out << " 0x" << std::hex << children[i];
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return out.str();
}

} // namespace

int main() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "test_window: cannot open the display\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        unsigned long id = 0;
        unsigned width = 0;
        unsigned height = 0;
        if (command == "create" && words >> width >> height) {
            std::cout << "0x" << std::hex << create(width, height) << std::dec << std::endl;
        } else if (command == "resize" && words >> std::hex >> id >> std::dec >> width >> height) {
            XResizeWindow(display, id, width, height);
            XSync(display, False);
            std::cout << "ok" << std::endl;
        } else if (command == "destroy" && words >> std::hex >> id) {
            XDestroyWindow(display, id);
            created.erase(id);
            XSync(display, False);
            std::cout << "ok" << std::endl;
        } else if (double seconds = 0; command == "drawn" && words >> std::hex >> id >> seconds) {
            std::cout << (drawn(id, seconds) ? "yes" : "no") << std::endl;
        } else if (command == "mapped") {
            std::cout << "mapped:" << mappedOthers() << std::endl;
        } else {
            std::cout << "unknown command: " << line << std::endl;
        }
    }
    XCloseDisplay(display);
    return 0;
}
