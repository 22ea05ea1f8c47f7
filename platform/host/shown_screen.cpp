/*
 * Keeps a copy of the screen last shown and compares the machine with it; take belongs after each
 * drawing, or changedIn goes on reporting the same change.
 */
#include "platform/host/shown_screen.h"

bool ShownScreen::changedIn(const Machine &m) const {
    // A mode switch counts as a change in itself, because take leaves the other mode's fields
    // stale.
    if (!valid || m.mode != mode) {
        return true;
    }
    if (m.mode == DisplayMode::graphics) {
        return m.frameBuffer != frame || m.dac != dac;
    }
    return m.textCells != cells || m.cursorRow != cursorRow || m.cursorColumn != cursorColumn;
}

void ShownScreen::take(const Machine &m) {
    valid = true;
    mode = m.mode;
    if (m.mode == DisplayMode::graphics) {
        frame = m.frameBuffer;
        dac = m.dac;
    } else {
        cells = m.textCells;
        cursorRow = m.cursorRow;
        cursorColumn = m.cursorColumn;
    }
}
