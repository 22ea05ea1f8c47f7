// Keyboard services over the BIOS keyboard buffer.
#include "platform/services.h"

namespace {
// Equal indices mean empty, never full, because pushKey refuses the entry that would make them
// meet.
bool bufferEmpty(const Machine &m) {
    return m.keyHead == m.keyTail;
}
} // namespace

bool keyPressed() {
    Machine &m = machine();
    m.pollEvents();
    return m.pendingScanCode >= 0 || !bufferEmpty(m);
}

void waitForKey() {
    Machine &m = machine();
    // Checked again after each wait, as a wait can end without a key.
    while (!keyPressed()) {
        m.waitForEvent(forever);
    }
}

std::uint8_t readKey() {
    Machine &m = machine();
    // The second half of an extended key goes out before anything else in the buffer. With
    // character 0 and scan code 72, one call returns 0 and the next returns 72.
    if (m.pendingScanCode >= 0) {
        const auto scanCode = static_cast<std::uint8_t>(m.pendingScanCode);
        m.pendingScanCode = -1;
        return scanCode;
    }
    waitForKey();
    const std::uint8_t character = m.keyboardStore[m.keyHead];
    const std::uint8_t scanCode = m.keyboardStore[m.keyHead + 1];
    m.keyHead = (m.keyHead + 2) % keyboardStoreSize;
    if (character == 0 && scanCode == 0) {
        return 3;
    }
    if (character == 0) {
        m.pendingScanCode = scanCode;
    }
    return character;
}

bool peekKey(KeyEntry &key) {
    Machine &m = machine();
    m.pollEvents();
    // A pending scan code is not looked at, so keyPressed can be true while this returns false.
    if (bufferEmpty(m)) {
        return false;
    }
    key.character = m.keyboardStore[m.keyHead];
    key.scanCode = m.keyboardStore[m.keyHead + 1];
    return true;
}

std::uint8_t &keyboardStoreByte(int offset) {
    return machine().keyboardStore[static_cast<std::size_t>(offset) % keyboardStoreSize];
}
