/*
 * Drives the program's text screens with keys typed in advance and checks what they store and what
 * they show, cell by cell. A test queues keys on a headless machine, runs a lambda that opens the
 * blue screen and calls one menu, then reads the global settings and the machine's text and
 * attributes. resetSettings has to come before a run, since the menus write straight into settings
 * and print its values in their prompts. The table tests take a new machine for each row, so no
 * key or text reaches the next one. convertReal is checked directly, without a screen.
 */
#include "generator/main_loop.h"
#include "generator/screens/help_and_palette.h"
#include "generator/screens/prompts.h"
#include "generator/screens/real_conversion.h"
#include "generator/screens/screens.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/host/keytable.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Attributes on the blue screen: the cleared background, and the text colours.
constexpr std::uint8_t blankCell = 0x17;
// The high digit is the background, 1 for blue, and the low digit the text colour, as in PC text
// mode: 0x1E is yellow, 14, on blue.
constexpr std::uint8_t cyanText = 0x13, redText = 0x14, lightRedText = 0x1C, yellowText = 0x1E,
                       whiteText = 0x1F;

// Carries a menu's return value out of the run: the lambdas capture nothing, so they hand results
// over through globals.
bool leftWithEscape = false;

// The text written on a row, up to the last cell that was written (trailing blanks
// included), told apart from the cleared screen by the attribute.
std::string writtenRow(const HeadlessMachine &m, int row) {
    // Walks left from the last column and stops at the first cell that is not a blank in the
    // cleared colour. A blank written in a text colour stops it too, so a prompt keeps its closing
    // blank; a row that was not written gives an empty string.
    int end = textColumns;
    while (end > 0 && m.attributeAt(row, end - 1) == blankCell &&
           m.textRow(row)[static_cast<std::size_t>(end - 1)] == ' ') {
        --end;
    }
    return m.textRow(row).substr(0, static_cast<std::size_t>(end));
}

// Every written cell of the row has this attribute.
void expectRowColour(const HeadlessMachine &m, int row, std::uint8_t attribute) {
    // Checks nothing when the row was not written, so it says something only together with a
    // comparison of the text.
    const std::string text = writtenRow(m, row);
    for (int column = 0; column < static_cast<int>(text.size()); ++column) {
        EXPECT_EQ(m.attributeAt(row, column), attribute) << "row " << row << " column " << column;
    }
}

// The typed answers of a menu, each ended with Enter; an answer "\x1b" is Esc as the
// first key of its prompt, after which nothing more is typed.
std::string answers(const std::vector<std::string> &lines) {
    // The answers 0.5, Esc and 7 become 0.5, Enter, Esc, and the 7 is dropped. An empty answer is
    // a bare Enter, which accepts the value shown in the prompt.
    std::string keys;
    for (const std::string &line : lines) {
        if (line == "\x1b") {
            return keys + line;
        }
        keys += line + "\r";
    }
    return keys;
}

void resetSettings() {
    settings = Settings{};
    // Fixed at 600 because the tests expect this number in the delay prompt and as the value kept
    // on Enter.
    settings.delayCount = 600;
    screenSave.assign(frameBufferSize, 0);
    lineBuffer.clear();
    leftWithEscape = false;
}

// Runs one text screen, on the blue screen that the main loop opens, with these keys.
int showScreen(HeadlessMachine &m, const std::string &keys, void (*screen)()) {
    m.type(keys);
    return runProgram(m, {}, screen);
}

struct Screens : ::testing::Test {
    HeadlessMachine m;
    void SetUp() override { resetSettings(); }
    int show(const std::string &keys, void (*screen)()) { return showScreen(m, keys, screen); }
};

// The rows of a screen that has scrolled: the scroll fills new rows in the colour of the
// moment, so only the text up to its last non-blank character can be compared.
std::string trimmedRow(const HeadlessMachine &m, int row) {
    std::string text = m.textRow(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(RealConversion, AcceptsOnlyWholeRealsThatFit) {
    struct Case {
        std::string text;
        // A refused text gives 0 as well, so the table cannot tell a refusal from a number too
        // small for a double, such as 1e-400.
        double value;
    };
    // Blanks are accepted before the number but not after it. The size is judged on the value, not
    // on the exponent: 0., 399 zeros and 1e400 is 10^-400 times 10^400, which is 1, while 1e400
    // alone overflows and gives 0.
    const Case cases[] = {
        {"2", 2},
        {"-1.5", -1.5},
        {".5", 0.5},
        {"5.", 5},
        {"+2", 2},
        {"3E-1", 0.3},
        {"3e-1", 0.3},
        {"1e+2", 100},
        {"  12.5", 12.5},
        {"12.5 ", 0},
        {"1,5", 0},
        {"", 0},
        {"   ", 0},
        {".", 0},
        {"-", 0},
        {"e5", 0},
        {".e5", 0},
        {"1e", 0},
        {"1e+", 0},
        {"1.5.2", 0},
        {"1e5.0", 0},
        {"- 1", 0},
        {"--1", 0},
        {"$10", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {"1" + std::string(400, '0'), 0},
        {"0." + std::string(399, '0') + "1e400", 1},
        {"1e-400", 0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const Case &c : cases) {
        // The comparison is exact: the conversion must reach the same double as the literal, so
        // 3E-1 has to equal 0.3 to the last bit.
        EXPECT_EQ(convertReal(c.text), c.value) << '"' << c.text << '"';
    }
    // -0 and 0 compare equal, so only the sign bit shows the difference.
    EXPECT_FALSE(std::signbit(convertReal("-0"))) << "a typed -0 shows as 0.000000";
}

TEST(ScreenAnswers, ColorMenu) {
    struct Case {
        std::string keys;
        std::int16_t maximum, minimum;
        bool escape;
    };
    // Enter alone keeps the value, and text that is no whole number stores 0, as with the blank
    // after 12. A leading $ marks hexadecimal, so $10 is 16, and 70000 keeps its low 16 bits,
    // 70000 - 65536 = 4464. Where a digit follows Esc the literal is split, since C++ would read
    // \x1b9 as a single escape.
    const Case cases[] = {
        {"\r\r", 4, 2, false},
        {"7\r3\r", 7, 3, false},
        {"\x1b", 4, 2, true},
        {"7\r\x1b", 7, 2, true},
        {"\x1b"
         "9\r9\r",
         4, 2, true},               // the keys typed after the Esc are thrown away with it
        {"5\x1b\r\r", 4, 2, false}, // Esc inside the line only erases it
        {"5\b6\r\r", 6, 2, false},
        {" 12\r12 \r", 12, 0, false},
        {"$10\rabc\r", 16, 0, false},
        {"70000\r-1\r", 4464, -1, false},
    };
    for (const Case &c : cases) {
        resetSettings();
        HeadlessMachine m;
        ASSERT_EQ(showScreen(m, c.keys,
                             [] {
                                 openTextScreen();
                                 leftWithEscape = colorMenu();
                             }),
                  0)
            << c.keys;
        // An answer given before Esc stays: 7, Enter, Esc leaves the maximum at 7 and the minimum
        // at 2.
        EXPECT_EQ(settings.maxColorStep, c.maximum) << c.keys;
        EXPECT_EQ(settings.minColorStep, c.minimum) << c.keys;
        EXPECT_EQ(leftWithEscape, c.escape) << c.keys;
        EXPECT_FALSE(keyPressed()) << c.keys;
    }
}

TEST_F(Screens, ColorMenuTextAndColours) {
    settings.minColorStep = -3;
    ASSERT_EQ(show("\r\r",
                   [] {
                       openTextScreen();
                       colorMenu();
                   }),
              0);
    EXPECT_EQ(writtenRow(m, 0), "COLOR PARAMETERS");
    EXPECT_EQ(writtenRow(m, 1), "     Maximum color step (def 4,current=4) ");
    EXPECT_EQ(writtenRow(m, 2), "     Minimum color step (def 2,current=-3) ");
    for (int row = 0; row < 3; ++row) {
        expectRowColour(m, row, lightRedText);
    }
    EXPECT_EQ(m.cursorRow, 3);
    EXPECT_EQ(m.attributeAt(24, 79), blankCell) << "the whole screen is blue";
}

TEST_F(Screens, FirstKeyTestWaitsAndLeavesOtherKeys) {
    // No runProgram here, so the functions that read keys are pointed at this machine by hand.
    setMachine(&m);
    // The second number is the clock time at which the key arrives; the wait has to move the clock
    // that far before it returns.
    m.type("7", 5'000'000);
    EXPECT_FALSE(waitKeyOrEscape());
    EXPECT_GE(m.clock, 5'000'000);
    EXPECT_EQ(readKey(), '7') << "the first key of the answer stays waiting";

    m.typeExtended(scan::up);
    EXPECT_FALSE(waitKeyOrEscape()) << "an extended key is not Esc";
    // An extended key is read in two parts, so two reads clear it away before the next key is
    // tried.
    readKey();
    readKey();
    m.typeKey({0, 0});
    EXPECT_FALSE(waitKeyOrEscape()) << "a wiped entry is not Esc";
}

TEST(ScreenAnswers, IterationsPromptHasNoFirstKeyTest) {
    struct Case {
        std::string keys;
        std::int16_t iterations;
    };
    // Here Esc is handled by the line input, which erases what was typed: after 5, Esc, Enter the
    // line is empty and 30 stays. Esc before 45 has nothing to erase, and 45 is stored. That
    // literal is split to keep the digits out of the escape.
    const Case cases[] = {
        {"\x1b\r", 30},
        {"\x1b"
         "45\r",
         45},
        {"5\x1b\r", 30},
        {"abc\r", 0},
        {"$10\r", 16},
        {"-7\r", -7},
    };
    for (const Case &c : cases) {
        resetSettings();
        HeadlessMachine m;
        ASSERT_EQ(showScreen(m, c.keys,
                             [] {
                                 openTextScreen();
                                 iterationsPrompt();
                             }),
                  0)
            << c.keys;
        EXPECT_EQ(settings.iterations, c.iterations) << c.keys;
        EXPECT_EQ(writtenRow(m, 0), "");
        EXPECT_EQ(writtenRow(m, 1), "");
        // Only the 24 characters of the prompt are compared, since the typed text differs from
        // case to case.
        EXPECT_EQ(writtenRow(m, 2).substr(0, 24), "ITERATIONS (CURRENT=30) ");
        expectRowColour(m, 2, cyanText);
    }
}

TEST_F(Screens, HelpScreenTextAndColours) {
    const std::vector<std::string> lines = {
        "                             HELP!!!!!!!",
        "",
        "",
        R"( OPTIONS "ON THE FLY"- do NOT use <enter>)",
        "",
        "  + or -: Speeds up or slows down execution.",
        "  1-9:    Sets minimum colorstep (step=min + random(max)).",
        "  P{n}:   Sets palette to n where n=0 to 9, A(10), or B(11).",
        "          If {n} not included, enters palette menu.",
        "  M:      Mandel based pattern.",
        "  J:      Julia based pattern.",
        "  W:      Toggles wraparound filter-",
        R"(                 On produces "clean" images,)",
        R"(                 Off produces patterns in "quiet" zones.)",
        "  I:      Sets Maximum iterations.  Higher # = slower program",
        "  S:      Saves image to disk when completed.",
        "  C:      Enters color menu.",
        "  A:      Toggles automatic palette change",
        "  <space>: pauses program",
        R"(           "R" when paused will rotate palette)",
        "           + or - will determine direction of rotation",
        "  <esc>:  Exit program",
        "",
        "     Any other key enters general options menu.",
    };
    // Two keys are typed so that the one left over shows how many the screen took: x closes it and
    // y remains.
    ASSERT_EQ(show("xy",
                   [] {
                       openTextScreen();
                       showHelp();
                   }),
              0);
    for (int row = 0; row < textRows; ++row) {
        const std::string expected = row < 24 ? lines[static_cast<std::size_t>(row)] : "";
        EXPECT_EQ(writtenRow(m, row), expected) << "row " << row;
        expectRowColour(m, row, row == 0 ? lightRedText : yellowText);
    }
    EXPECT_EQ(m.cursorRow, 24) << "24 lines, no scrolling";
    EXPECT_EQ(readKey(), 'y') << "the help screen consumes one key";
}

TEST_F(Screens, HelpClosedWithAnExtendedKeyLeavesItsScanCode) {
    // The help screen takes only the first part of an extended key; the second part, the scan
    // code, stays for the next read.
    m.typeExtended(scan::f1);
    ASSERT_EQ(show("",
                   [] {
                       openTextScreen();
                       showHelp();
                   }),
              0);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), ';') << "F1's scan code 59 is read later as a character";
}

TEST_F(Screens, PaletteMenuTextAndColours) {
    settings.paletteNumber = 37;
    ASSERT_EQ(show("\r",
                   [] {
                       openTextScreen();
                       paletteMenu();
                   }),
              0);
    // One entry for each of the 25 rows, since the loop below indexes the list up to textRows - 1.
    // Blanks at the end, as after pastel, are part of the text and are compared.
    const std::vector<std::string> lines = {
        "CHOOSE PALETTE (0-89) ",
        "CURRENT=37",
        "      0: basic",
        "      1: red/blue/yellow/green",
        "      2: purple/orange/yellow/green",
        "      3: pal001",
        "      4: red/blue",
        "      5: pastel ",
        "      6: random ",
        "      7: step one",
        "      8: step two",
        "      9: purple/orange/red/blue",
        "     10: double step",
        "     11: eightcolor ",
        "     12: neon",
        "     13: chroma",
        "     14: blues",
        "     15: firestrm",
        "     16: green",
        "     17: royal",
        "     18: topo",
        "     19: volcano",
        "     20: landscape",
        "     21-89: many more     ",
        "",
    };
    for (int row = 0; row < textRows; ++row) {
        EXPECT_EQ(writtenRow(m, row), lines[static_cast<std::size_t>(row)]) << "row " << row;
        expectRowColour(m, row, redText);
    }
    EXPECT_EQ(settings.paletteNumber, 37);
}

TEST(ScreenAnswers, PaletteMenu) {
    struct Case {
        std::string keys;
        std::int16_t palette;
        bool escape;
    };
    // Numbers outside the printed range of 0 to 89 are stored too, so 93 and -5 stay. 70000 is cut
    // to 16 bits, 4464, and letters give 0. Esc as the first key leaves the menu, while after a
    // digit it only erases the line, and the Enter that follows keeps 11.
    const Case cases[] = {
        {"93\r", 93, false}, {"abc\r", 0, false},      {"\r", 11, false},      {"\x1b", 11, true},
        {"-5\r", -5, false}, {"70000\r", 4464, false}, {"5\x1b\r", 11, false},
    };
    for (const Case &c : cases) {
        resetSettings();
        HeadlessMachine m;
        ASSERT_EQ(showScreen(m, c.keys,
                             [] {
                                 openTextScreen();
                                 leftWithEscape = paletteMenu();
                             }),
                  0)
            << c.keys;
        EXPECT_EQ(settings.paletteNumber, c.palette) << c.keys;
        EXPECT_EQ(leftWithEscape, c.escape) << c.keys;
    }
}

TEST_F(Screens, OptionsMenuWithEnterEverywhereScrollsAndKeepsEverything) {
    // Fourteen prompts: six for the axes, two for the colour steps, then palette, filter,
    // automatic palette, iterations, delay and pattern kind. One Enter fewer would leave the last
    // prompt without an answer.
    ASSERT_EQ(show(answers(std::vector<std::string>(14, "")),
                   [] {
                       openTextScreen();
                       optionsMenu();
                   }),
              0);
    // A new Settings with the delay that resetSettings sets, so the comparison follows the
    // defaults in the struct instead of repeating them.
    const Settings defaults = [] {
        Settings s;
        s.delayCount = 600;
        return s;
    }();
    EXPECT_EQ(settings.iterations, defaults.iterations);
    EXPECT_EQ(settings.patternKind, defaults.patternKind);
    EXPECT_EQ(settings.minColorStep, defaults.minColorStep);
    EXPECT_EQ(settings.maxColorStep, defaults.maxColorStep);
    EXPECT_EQ(settings.paletteNumber, defaults.paletteNumber);
    EXPECT_EQ(settings.autoPalette, defaults.autoPalette);
    EXPECT_EQ(settings.wrapFilter, defaults.wrapFilter);
    EXPECT_EQ(settings.delayCount, defaults.delayCount);
    for (const auto &[axis, original] : {std::pair{settings.realAxis, defaults.realAxis},
                                         std::pair{settings.imagAxis, defaults.imagAxis}}) {
        EXPECT_EQ(axis.minimum, original.minimum);
        EXPECT_EQ(axis.maxStep, original.maxStep);
        EXPECT_EQ(axis.minStep, original.minStep);
    }

    // The menu runs to 50 lines; the last 24 stay on the screen above the cursor's line.
    struct Line {
        std::string text;
        std::uint8_t attribute;
    };
    // Of the 50 lines the first 26 have scrolled away, so the tail begins within the palette list.
    const std::vector<Line> tail = {
        {"      8: step two", redText},
        {"      9: purple/orange/red/blue", redText},
        {"     10: double step", redText},
        {"     11: eightcolor ", redText},
        {"     12: neon", redText},
        {"     13: chroma", redText},
        {"     14: blues", redText},
        {"     15: firestrm", redText},
        {"     16: green", redText},
        {"     17: royal", redText},
        {"     18: topo", redText},
        {"     19: volcano", redText},
        {"     20: landscape", redText},
        {"     21-89: many more     ", redText},
        {"", redText},
        {"WRAPAROUND FILTER (0-OFF,1-ON; CURRENT= 1)", whiteText},
        {"", whiteText},
        {"AUTO PALETTE CHANGE(Y/N)?  CURRENT= TRUE)", whiteText},
        {"", whiteText},
        {"ITERATIONS (CURRENT=30) ", cyanText},
        {"", cyanText},
        {"DELAY (CURRENT=600) ", cyanText},
        {"", cyanText},
        {"JULIA(0) OR MANDEL(1) ", whiteText},
    };
    for (int row = 0; row < 24; ++row) {
        const Line &line = tail[static_cast<std::size_t>(row)];
        std::string text = line.text;
        // trimmedRow drops closing blanks, so the expected text must lose them too; the entry for
        // eightcolor would not match otherwise.
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(trimmedRow(m, row), text) << "row " << row;
        // Colours are checked under the text only, because the blanks beyond it may have the fill
        // colour of the scroll.
        for (int column = 0; column < static_cast<int>(text.size()); ++column) {
            EXPECT_EQ(m.attributeAt(row, column), line.attribute) << row << ' ' << column;
        }
    }
    EXPECT_EQ(m.cursorRow, 24);
    EXPECT_EQ(trimmedRow(m, 24), "");
}

TEST_F(Screens, OptionsMenuHeadAndColours) {
    // Esc at the colour menu's first prompt: everything before it is on the screen.
    ASSERT_EQ(show(answers({"", "", "", "", "", "", "\x1b"}),
                   [] {
                       openTextScreen();
                       optionsMenu();
                   }),
              0);
    struct Line {
        std::string text;
        std::uint8_t attribute;
    };
    // The last entry checks that row 14 is empty: after Esc the prompt for the minimum step must
    // not appear.
    const std::vector<Line> head = {
        {"Press <cr> to accept current value", whiteText},
        {"", whiteText},
        {"REAL PARAMETERS:", yellowText},
        {"     minimum (def -1.5,current=-1.500000) ", yellowText},
        {"     maxstep (def 2,current=2.000000) ", yellowText},
        {"     minstep (def 0.3,current=0.300000) ", yellowText},
        {"", yellowText},
        {"IMAGINARY PARAMETERS:", yellowText},
        {"     minimum (def -1.5,current=-1.500000) ", yellowText},
        {"     maxstep (def 2,current=2.000000) ", yellowText},
        {"     minstep (def 0.3,current=0.300000) ", yellowText},
        {"", yellowText},
        {"COLOR PARAMETERS", lightRedText},
        {"     Maximum color step (def 4,current=4) ", lightRedText},
        {"", lightRedText},
    };
    for (int row = 0; row < static_cast<int>(head.size()); ++row) {
        const Line &line = head[static_cast<std::size_t>(row)];
        EXPECT_EQ(writtenRow(m, row), line.text) << "row " << row;
        expectRowColour(m, row, line.attribute);
    }
    EXPECT_EQ(m.cursorRow, 13) << "the cursor stays behind the prompt that Esc left";
}

TEST(ScreenAnswers, OptionsMenu) {
    struct Case {
        const char *name;
        std::vector<std::string> typed; // in prompt order, see the menu
        std::function<void()> check;
    };
    // Prompt order: real minimum, maxstep, minstep; imaginary minimum, maxstep, minstep;
    // maximum and minimum colour step; palette; filter; auto palette; iterations; delay;
    // pattern kind.
    const Case cases[] = {
        {"every field",
         {"0.25", "3E-1", "1,5", "-2", ".5", "5.", "9", "8", "93", "300", "Y", "-40", "$FFFF", "2"},
         [] {
             EXPECT_EQ(settings.realAxis.minimum, 0.25);
             EXPECT_EQ(settings.realAxis.maxStep, 0.3);
             // The comma makes 1,5 no real number, so 0 is stored in place of the default 0.3.
             EXPECT_EQ(settings.realAxis.minStep, 0.0);
             EXPECT_EQ(settings.imagAxis.minimum, -2.0);
             EXPECT_EQ(settings.imagAxis.maxStep, 0.5);
             EXPECT_EQ(settings.imagAxis.minStep, 5.0);
             EXPECT_EQ(settings.maxColorStep, 9);
             EXPECT_EQ(settings.minColorStep, 8);
             EXPECT_EQ(settings.paletteNumber, 93);
             // The filter is stored in one byte: 300 - 256 = 44.
             EXPECT_EQ(settings.wrapFilter, 44);
             EXPECT_TRUE(settings.autoPalette);
             EXPECT_EQ(settings.iterations, -40);
             // $FFFF is hexadecimal for 65535, which a signed 16-bit field like the one for
             // iterations could not hold.
             EXPECT_EQ(settings.delayCount, 65535);
             EXPECT_EQ(settings.patternKind, 2);
         }},
        {"Esc at maxstep keeps the minimum typed before it",
         {"0.5", "\x1b"},
         [] {
             // Each answer is stored at its own prompt, so Esc takes back nothing that was entered
             // before it.
             EXPECT_EQ(settings.realAxis.minimum, 0.5);
             EXPECT_EQ(settings.realAxis.maxStep, 2.0);
             EXPECT_EQ(settings.maxColorStep, 4);
             EXPECT_EQ(settings.delayCount, 600);
         }},
        {"Esc at the colour menu ends the whole menu",
         {"", "", "", "", "", "", "\x1b", "7", "7"},
         [] {
             EXPECT_EQ(settings.maxColorStep, 4);
             // The two 7s are not typed at all, because answers() stops at the Esc; 11 is the
             // default.
             EXPECT_EQ(settings.paletteNumber, 11);
         }},
        {"Esc at the palette menu ends the whole menu",
         {"", "", "", "", "", "", "", "6", "\x1b", "0"},
         [] {
             // The eighth answer, the minimum step, is stored before the palette menu sees Esc.
             // That menu's Esc also ends the options menu, so the filter prompt is not reached.
             EXPECT_EQ(settings.minColorStep, 6);
             EXPECT_EQ(settings.paletteNumber, 11);
             EXPECT_EQ(settings.wrapFilter, 1);
         }},
        {"Esc at the last prompt",
         {"", "", "", "", "", "", "", "", "", "0", "N", "", "12345678", "\x1b"},
         [] {
             EXPECT_EQ(settings.wrapFilter, 0);
             EXPECT_FALSE(settings.autoPalette);
             EXPECT_EQ(settings.delayCount, 12345678);
             EXPECT_EQ(settings.patternKind, 0);
         }},
        {"lower-case y switches the automatic change off, 256 stores 0",
         {"", "", "", "", "", "", "", "", "", "256", "y", "", "", ""},
         [] {
             // 256 has a low byte of 0. The automatic change starts as TRUE, so the false below
             // shows that y was taken as an answer and not as a bare Enter.
             EXPECT_EQ(settings.wrapFilter, 0);
             EXPECT_FALSE(settings.autoPalette);
         }},
        {"YES is not Y",
         {"", "", "", "", "", "", "", "", "", "", "YES", "", "", "7"},
         [] {
             // A longer answer that begins with Y counts as no.
             EXPECT_FALSE(settings.autoPalette);
             EXPECT_EQ(settings.patternKind, 7);
         }},
    };
    for (const Case &c : cases) {
        resetSettings();
        HeadlessMachine m;
        ASSERT_EQ(showScreen(m, answers(c.typed),
                             [] {
                                 openTextScreen();
                                 optionsMenu();
                             }),
                  0)
            << c.name;
        // The checks inside the function do not say which case they belong to; the trace adds its
        // name to their messages.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST_F(Screens, OptionsMenuShowsChangedValues) {
    settings.realAxis.minimum = 0.3;
    settings.wrapFilter = 200;
    settings.autoPalette = false;
    settings.iterations = -1;
    settings.delayCount = -5;
    ASSERT_EQ(show(answers({"", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
                   [] {
                       openTextScreen();
                       optionsMenu();
                   }),
              0);
    // The whole screen is searched because the menu has scrolled; these four prompts are among its
    // last 24 lines and so still visible.
    const std::string screen = m.screenText();
    for (const char *text : {"WRAPAROUND FILTER (0-OFF,1-ON; CURRENT= 200)",
                             "AUTO PALETTE CHANGE(Y/N)?  CURRENT= FALSE)",
                             "ITERATIONS (CURRENT=-1)", "DELAY (CURRENT=-5)"}) {
        EXPECT_NE(screen.find(text), std::string::npos) << text;
    }
}

} // namespace
