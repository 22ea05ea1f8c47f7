#include "generator/main_loop.h"

#include "generator/escape.h"
#include "generator/generator.h"
#include "generator/settings.h"
#include "platform/services.h"

#include <algorithm>

bool refreshPalette = false;

void openTextScreen() {
    std::copy(frameBuffer().begin(), frameBuffer().end(), screenSave.begin());
    textMode();
    textBackground(1);
    clearScreen();
}

void restoreGraphics() {
    setVideoMode(graphicsModeKeepMemory);
    std::copy(screenSave.begin(), screenSave.end(), frameBuffer().begin());
    refreshPalette = true;
}

void dispatchKey(std::uint8_t key) {
    if (key == 27) {
        textMode();
        exitBanner();
    }
}

void pauseMode() {}

void mainLoop() {
    settings.imageCounter = 0;
    for (;;) {
        refreshPalette = false;
        dispatchKey(readKey());
    }
}

void runGenerator() {
    startUp();
    mainLoop();
}
