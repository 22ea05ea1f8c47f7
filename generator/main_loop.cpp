// The generator's main loop: patterns of the current kind until a key waits, then that
// key's command, for ever. Esc is the only way out.
#include "generator/main_loop.h"

#include "generator/engine/patterns.h"
#include "generator/escape.h"
#include "generator/generator.h"
#include "generator/number_conversion.h"
#include "generator/palettes/palettes.h"
#include "generator/save_image.h"
#include "generator/screens/help_and_palette.h"
#include "generator/screens/screens.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/services.h"

#include <algorithm>
#include <string_view>

bool refreshPalette = false;

namespace {

constexpr std::uint8_t escapeKey = 27;
constexpr std::uint8_t spaceKey = 32;
constexpr std::uint8_t f1ScanCode = 59;
constexpr int blue = 1;

std::uint8_t upperCase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The key's one-character text through the number conversion: 1..9 for the digits 1 to
// 9, 0 for everything else.
std::int32_t keyValue(std::uint8_t key) {
    const char text = static_cast<char>(key);
    return convertNumber(std::string_view(&text, 1));
}

// delayCount × numerator div denominator with 32-bit wrap-around, as a long integer
// multiplication followed by a division that truncates towards zero.
std::int32_t scaleDelayCount(std::int32_t delay, std::uint32_t numerator,
                             std::int32_t denominator) {
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(delay) * numerator);
    return product / denominator;
}

void slower() {
    settings.delayCount = scaleDelayCount(settings.delayCount, 125, 100);
}

void faster() {
    settings.delayCount =
        settings.delayCount > 19 ? scaleDelayCount(settings.delayCount, 8, 10) : 0;
}

void toggleFastIterations() {
    if (settings.iterations == 24) {
        settings.iterations = 12;
    } else if (settings.iterations == 12) {
        settings.iterations = 24;
    }
}

// Any key without a command of its own: help, colour menu, iterations prompt or the
// general options menu, on the text screen.
void showTextScreen(std::uint8_t key) {
    openTextScreen();
    switch (key) {
    case 'H':
        showHelp();
        break;
    case 'C':
        colorMenu();
        break;
    case 'I':
        iterationsPrompt();
        break;
    default:
        optionsMenu();
        break;
    }
    restoreGraphics();
}

void runPatterns() {
    if (settings.patternKind == juliaBased) {
        runJuliaPatterns(generatorPatterns());
    } else if (settings.patternKind == mandelBased) {
        runMandelPatterns(generatorPatterns());
    }
}

void rebuildPalette() {
    buildPalette(settings.paletteNumber);
    uploadPalette(currentPalette);
}

} // namespace

void autoChangePalette() {
    if (settings.autoPalette) {
        settings.paletteNumber = changePaletteAtRandom();
    }
    wipeKeyBuffer();
}

PatternRun generatorPatterns() {
    return {patternChoicesOf(settings),
            {settings.delayCount, incrementNanos},
            autoChangePalette,
            checkEscape};
}

void openTextScreen() {
    std::copy(frameBuffer().begin(), frameBuffer().end(), screenSave.begin());
    textMode();
    textBackground(blue);
    clearScreen();
}

void restoreGraphics() {
    setVideoMode(graphicsModeKeepMemory);
    std::copy(screenSave.begin(), screenSave.end(), frameBuffer().begin());
    refreshPalette = true;
}

// P: the palette menu, or the palette named by a second key typed before the pattern
// ended. The second key is taken as typed, not upper-cased.
void choosePalette() {
    if (!keyPressed()) {
        openTextScreen();
        paletteMenu();
        restoreGraphics();
        return;
    }
    const std::uint8_t second = readKey();
    const std::int32_t value = keyValue(second);
    if (value > 0) {
        settings.paletteNumber = low16(value);
    } else if (second == '0') {
        settings.paletteNumber = 0;
    } else if (second >= 97 && second <= 126) {
        settings.paletteNumber = static_cast<std::int16_t>(second - 55);
    }
}

void dispatchKey(std::uint8_t key) {
    if (key == escapeKey) {
        textMode();
        exitBanner();
    } else if (const std::int32_t value = keyValue(key); value != 0) {
        settings.minColorStep = low16(value);
    } else if (key == '-') {
        slower();
    } else if (key == '+') {
        faster();
    } else if (key == 'P') {
        choosePalette();
        refreshPalette = true;
    } else if (key == 'A') {
        settings.autoPalette = !settings.autoPalette;
    } else if (key == 'S') {
        saveImage();
    } else if (key == 'M') {
        settings.patternKind = mandelBased;
    } else if (key == 'J') {
        settings.patternKind = juliaBased;
    } else if (key == 'W') {
        settings.wrapFilter = static_cast<std::uint8_t>(settings.wrapFilter ^ 1);
    } else if (key == 'F') {
        toggleFastIterations();
    } else if (key == spaceKey) {
        pauseMode();
    } else {
        showTextScreen(key);
    }
}

// Space: the picture stays until a key other than S (save) or R (rotate the colours).
// The palette is not built again, so rotated colours stay in use.
void pauseMode() {
    for (;;) {
        const std::uint8_t key = upperCase(readKey());
        if (key == 'S') {
            saveImage();
        } else if (key == 'R') {
            rotatePalette();
        } else {
            if (keyPressed()) {
                readKey();
            }
            return;
        }
    }
}

std::uint8_t readCommandKey() {
    std::uint8_t key = upperCase(readKey());
    if (key == 0) {
        key = readKey();
        if (key == f1ScanCode) {
            key = 'H';
        }
    }
    return key;
}

void handleNextKey() {
    refreshPalette = false;
    dispatchKey(readCommandKey());
    if (refreshPalette) {
        rebuildPalette();
        refreshPalette = false;
    }
}

void mainLoop() {
    rebuildPalette();
    settings.imageCounter = 0;
    forgetFailedSaves();
    for (;;) {
        runPatterns();
        handleNextKey();
    }
}

void runGenerator() {
    startUp();
    mainLoop();
}
