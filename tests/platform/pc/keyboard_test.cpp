/*
 * Checks the keyboard services on a HeadlessMachine whose keys are scripted by type, typeExtended
 * or pushKey, and the table from characters to scan codes. keyPressed and peekKey look without
 * taking; readKey takes a key, in two calls when it is an extended one.
 */
#include "platform/headless/headless.h"
#include "platform/host/keytable.h"
#include "platform/services.h"

#include <gtest/gtest.h>

namespace {

TEST(Keyboard, ExtendedKeysGiveZeroThenTheirScanCode) {
    HeadlessMachine m;
    setMachine(&m);
    m.typeExtended(scan::f1);
    m.type("a");
    EXPECT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 0);
    EXPECT_TRUE(keyPressed()) << "the scan code still waits";
    EXPECT_EQ(readKey(), 59);
    EXPECT_EQ(readKey(), 'a');
    EXPECT_FALSE(keyPressed());
}

TEST(Keyboard, PeekLeavesTheKeyAndAFullBufferDropsKeys) {
    HeadlessMachine m;
    setMachine(&m);
    for (char c : std::string("abcdefghijklmnopqrst")) { // 20 keys, 15 fit
        m.pushKey(
            {static_cast<std::uint8_t>(c), scanCodeForCharacter(static_cast<std::uint8_t>(c))});
    }
    // Peeking must not use the key up: the loop below still reads a first.
    KeyEntry key;
    ASSERT_TRUE(peekKey(key));
    EXPECT_EQ(key.character, 'a');
    EXPECT_EQ(key.scanCode, 30);
    std::string read;
    while (keyPressed()) {
        read.push_back(static_cast<char>(readKey()));
    }
    // The first 15 keys stay and the five typed later, p to t, are lost.
    EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(Keyboard, ReadKeyWithAnEmptyScriptEndsTheRun) {
    HeadlessMachine m;
    // With no key left to come, readKey would wait for ever; the run ends with scriptExhausted
    // instead.
    EXPECT_EQ(runProgram(m, {}, [] { readKey(); }), scriptExhausted);
}

TEST(Keyboard, KeysArriveAtTheirScriptedTime) {
    HeadlessMachine m;
    setMachine(&m);
    m.type("z", 5000);
    EXPECT_FALSE(keyPressed());
    // The key is due at 5000, so readKey moves the machine's clock on to that time.
    EXPECT_EQ(readKey(), 'z');
    EXPECT_EQ(m.clock, 5000);
}

TEST(KeyTable, CharactersToScanCodes) {
    struct Case {
        char c;
        int scan;
    };
    // Codes belong to keys, not characters: P needs the same key as p, and character 3, Ctrl+C,
    // gives 46, the C key.
    for (const Case c :
         {Case{'1', 2}, Case{'0', 11}, Case{'-', 12}, Case{'+', 13}, Case{'q', 16}, Case{'P', 25},
          Case{'a', 30}, Case{'s', 31}, Case{';', 39}, Case{'z', 44}, Case{'m', 50}, Case{'/', 53},
          Case{' ', 57}, Case{'\x1b', 1}, Case{'\r', 28}, Case{'\b', 14}, Case{'\x03', 46}}) {
        EXPECT_EQ(scanCodeForCharacter(static_cast<std::uint8_t>(c.c)), c.scan) << c.c;
    }
}

} // namespace
