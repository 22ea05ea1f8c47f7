/*
 * Drives the text console services against a HeadlessMachine and reads the result back from its 25
 * rows of 80 cells, its attributes and its cursor. Keys are queued with type or typeExtended
 * before readLine is called, which then edits and echoes them on the same screen. The last test
 * turns such a screen into plain or coloured text.
 */
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

namespace {

struct Console : ::testing::Test {
    HeadlessMachine m;
    void SetUp() override {
        // The services take no machine argument and work on the one set here, so this comes before
        // textMode.
        setMachine(&m);
        textMode();
    }
};

TEST_F(Console, WritesNumbersRealsAndBooleans) {
    writeText(30);
    writeText(" ");
    writeText(-1);
    writeText(" ");
    writeText(-1.5, 6);
    writeText(" ");
    writeText(0.3, 6);
    writeText(" ");
    writeBool(true);
    writeBool(false);
    EXPECT_EQ(m.textRow(0).substr(0, 37), "30 -1 -1.500000 0.300000 TRUEFALSE   ");
}

TEST_F(Console, ColoursAndBackground) {
    textBackground(1);
    clearScreen();
    // The attribute holds the background in the high four bits and the foreground in the low four:
    // background 1 with foreground 7 is 0x17, and colour 14 then makes it 0x1E.
    EXPECT_EQ(m.attributeAt(24, 79), 0x17);
    textColor(14);
    writeText("A");
    EXPECT_EQ(m.attributeAt(0, 0), 0x1E);
}

TEST_F(Console, ScrollsWhenTextPassesTheLastLine) {
    // 26 lines, each ending with a line break, need 27 rows with the cursor's own. The screen has
    // 25, so it scrolls twice: 0 and 1 are gone, 25 stands on row 23 and row 24 is empty.
    for (int i = 0; i < 26; ++i) {
        writeLine(i);
    }
    EXPECT_EQ(m.textRow(0).substr(0, 2), "2 ");
    EXPECT_EQ(m.textRow(23).substr(0, 2), "25");
    EXPECT_EQ(m.cursorRow, 24);
    writeText(std::string(81, 'x'));
    EXPECT_EQ(m.textRow(23), std::string(80, 'x'));
    EXPECT_EQ(m.textRow(24).substr(0, 2), "x ");
}

TEST_F(Console, ReadLineEditing) {
    struct Case {
        std::string keys;
        std::string line;
    };
    const Case cases[] = {
        {"12\r", "12"},
        {"5\x1b\r", ""},
        {"123\b4\r", "124"},
        {"\b\bab\r", "ab"},
        // Control characters without an editing meaning are ignored: 127 is what Ctrl+Backspace
        // types.
        {"a\x01\x7f"
         "b\r",
         "ab"},
        {"50\x7f"
         "40\r",
         "5040"},
        {"\x81\xff\r", "\x81\xff"}, // letters of code page 437 are typed
        {std::string(200, '7') + "\r", std::string(126, '7')},
    };
    for (const Case &c : cases) {
        textMode();
        m.type(c.keys);
        EXPECT_EQ(readLine(), c.line);
        // Enter moves down one row from where the answer ends. The 200 sevens are cut to 126,
        // which fill row 0 and go on in row 1, so the cursor ends on 1 + 126 / 80 = 2.
        EXPECT_EQ(m.cursorRow, 1 + static_cast<int>(c.line.size()) / 80);
        EXPECT_EQ(m.textRow(0).substr(0, std::min<std::size_t>(c.line.size(), 80)),
                  c.line.substr(0, 80));
    }
}

TEST_F(Console, ReadLineErasesAcrossTheRightEdge) {
    // An answer that runs past the right edge: Backspace and Esc take back the characters
    // on the row above too.
    struct Case {
        std::string keys;
        std::string line;
        std::string row0End; // columns 76..79
        std::string row1Start;
        int rowAfter;
    };
    const Case cases[] = {
        {"abcd\b\b\r", "ab", "??ab", "  ", 2},
        {"abcd\x1b"
         "x\r",
         "x", "??x ", "  ", 1},
        {"abcdef\b\r", "abcde", "??ab", "cd", 2},
    };
    for (const Case &c : cases) {
        textMode();
        // 78 question marks leave two free cells on row 0. Of "abcd", a and b go there and c and d
        // start row 1. Two Backspaces bring the answer back to the edge, and Enter then ends on
        // row 2; after Esc and x the answer fits on row 0 and Enter ends on row 1.
        writeText(std::string(78, '?'));
        m.type(c.keys);
        EXPECT_EQ(readLine(), c.line) << c.keys;
        EXPECT_EQ(m.textRow(0).substr(76), c.row0End) << c.keys;
        EXPECT_EQ(m.textRow(1).substr(0, 2), c.row1Start) << c.keys;
        EXPECT_EQ(m.cursorRow, c.rowAfter) << c.keys;
    }
}

TEST_F(Console, ReadLineAtTheBottomScrollsAndStillErases) {
    // gotoXY counts from 1, so this is column 78 of row 24 in the machine's count. a and b fill
    // the last row and c forces a scroll; the second Backspace must then find b on row 23, not
    // where it was typed.
    gotoXY(79, 25);
    m.type("abc\b\b\r");
    EXPECT_EQ(readLine(), "a");
    EXPECT_EQ(m.textRow(23).substr(78), "a ") << "the answer's row scrolled up once";
    EXPECT_EQ(m.textRow(24).substr(0, 1), " ");
    EXPECT_EQ(m.cursorRow, 24);
}

TEST_F(Console, ReadLineIgnoresExtendedKeys) {
    // An extended key arrives as 0 and then its scan code. Both must be swallowed: 72 taken alone
    // is the letter H and would land in the answer.
    m.typeExtended(72);
    m.type("9\r");
    EXPECT_EQ(readLine(), "9");
}

TEST(TextScreenImage, TrimsAndColours) {
    HeadlessMachine m;
    setMachine(&m);
    textMode();
    textColor(12);
    writeText("Hi");
    textColor(7);
    writeLine(" there");
    EXPECT_EQ(textScreenImage(m, false), "Hi there\n");
    // Colours 12 and 7 become the terminal codes 91 and 37, on background 40. The blank cells to
    // the right and the empty rows below are left out in both forms.
    EXPECT_EQ(textScreenImage(m, true), "\x1b[0;91;40mHi\x1b[0;37;40m there\x1b[0m\n");
}

} // namespace
