// The whole generator on the headless machine, steered by key scripts.
//
// Keys come in groups, one group a second of virtual time, so that each group is typed
// while the program waits for it (between patterns, at a prompt, or paused). The state
// of the machine and the settings is taken just before each group is typed.
#include "generator/generator.h"
#include "generator/main_loop.h"
#include "generator/palettes/palettes.h"
#include "generator/screens/help_and_palette.h"
#include "generator/screens/screens.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/host/keytable.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<KeyEntry>;
using Hook = std::function<void(HeadlessMachine &)>;

Keys keys(std::string_view characters) {
    Keys result;
    for (char c : characters) {
        const auto character = static_cast<std::uint8_t>(c);
        result.push_back({character, scanCodeForCharacter(character)});
    }
    return result;
}

Keys extended(std::uint8_t scanCode) {
    return {{0, scanCode}};
}

struct Snapshot {
    std::array<TextCell, textColumns * textRows> text;
    FrameBuffer frame;
    Palette dac;
    DisplayMode mode;
    Settings settings;

    std::string row(int r) const {
        std::string line;
        for (int column = 0; column < textColumns; ++column) {
            line.push_back(static_cast<char>(
                text[static_cast<std::size_t>(r * textColumns + column)].character));
        }
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    }
};

constexpr std::int64_t groupSpacing = 1'000'000;

// A run works in a fresh folder of its own, since S writes picture files there.
struct FreshFolder {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder;
    FreshFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "mainloop-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        folder = name;
        std::filesystem::current_path(folder);
    }
    ~FreshFolder() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    FreshFolder(const FreshFolder &) = delete;
    FreshFolder &operator=(const FreshFolder &) = delete;
};

class GeneratorRun {
  public:
    explicit GeneratorRun(std::vector<std::string> commandLine = {"D0"})
        : words(std::move(commandLine)) {}

    // A group of keys typed a second after the previous one; `hook` runs just before.
    GeneratorRun &then(const Keys &group, Hook hook = {}) {
        groups.push_back({group, std::move(hook)});
        return *this;
    }
    GeneratorRun &then(std::string_view characters, Hook hook = {}) {
        return then(keys(characters), std::move(hook));
    }

    // Runs the generator to its end; Esc is typed last.
    int run() {
        then("\x1b");
        std::vector<std::size_t> groupOfKey;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (const KeyEntry &key : groups[g].keys) {
                m.typeKey(key, static_cast<std::int64_t>(g + 1) * groupSpacing);
                groupOfKey.push_back(g);
            }
        }
        std::size_t delivered = 0;
        m.onKey = [&](HeadlessMachine &machine, KeyEntry) {
            const std::size_t g = groupOfKey[delivered];
            if (delivered == 0 || groupOfKey[delivered - 1] != g) {
                before.push_back(
                    {machine.textCells, machine.frameBuffer, machine.dac, machine.mode, settings});
                if (groups[g].hook) {
                    groups[g].hook(machine);
                }
            }
            ++delivered;
        };
        const FreshFolder folder;
        exitCode = runProgram(m, words, runGenerator);
        m.onKey = nullptr;
        return exitCode;
    }

    // Whether every group was typed: the program waited for each of them.
    bool complete() const { return before.size() == groups.size(); }

    // Whether the run ended through the exit banner with exit code 0.
    void expectExitBanner() const {
        EXPECT_EQ(exitCode, 0);
        EXPECT_NE(m.textRow(0).find("A fQOZieware release"), std::string::npos);
    }

    HeadlessMachine m;
    std::vector<Snapshot> before; // the state just before each group was typed
    int exitCode = 1;

  private:
    struct Group {
        Keys keys;
        Hook hook;
    };
    std::vector<std::string> words;
    std::vector<Group> groups;
};

// The palette that the palette code builds for this number.
Palette builtPalette(std::int16_t number) {
    const std::int16_t saved = settings.paletteNumber;
    settings.paletteNumber = number;
    buildPalette(settings.paletteNumber);
    settings.paletteNumber = saved;
    return currentPalette;
}

// A picture with every byte value in it, as a pattern would leave.
FrameBuffer testPicture() {
    FrameBuffer picture;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 251 + 1);
    }
    return picture;
}

// Sets the delay at the moment a group is typed, so that the patterns before it run
// without delay.
Hook delayOf(std::int32_t delay) {
    return [delay](HeadlessMachine &) { settings.delayCount = delay; };
}

struct KeyCase {
    const char *name;
    std::vector<std::string> words;
    std::vector<std::pair<Keys, Hook>> groups;
    std::function<void(const GeneratorRun &)> check;
};

void runCases(const std::vector<KeyCase> &cases) {
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorRun run(c.words);
        for (const auto &[group, hook] : c.groups) {
            run.then(group, hook);
        }
        run.run();
        run.expectExitBanner();
        if (!run.complete()) {
            ADD_FAILURE() << "the run ended before every group was typed";
            continue;
        }
        c.check(run);
    }
}

std::pair<Keys, Hook> group(std::string_view characters, Hook hook = {}) {
    return {keys(characters), std::move(hook)};
}

std::pair<Keys, Hook> group(const Keys &k, Hook hook = {}) {
    return {k, std::move(hook)};
}

Keys operator+(Keys a, const Keys &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MainLoop, StartsWithTheBuiltPaletteAndEndsWithEsc) {
    GeneratorRun run({"D0", "A"});
    run.run();
    run.expectExitBanner();
    ASSERT_EQ(run.before.size(), 1u);
    EXPECT_EQ(run.before[0].mode, DisplayMode::graphics);
    EXPECT_EQ(run.before[0].dac, builtPalette(11)) << "palette 11 built and uploaded";
    EXPECT_EQ(run.before[0].settings.imageCounter, 0);
    EXPECT_FALSE(keyPressed()) << "the banner leaves no keys waiting";
}

TEST(MainLoop, SettingKeys) {
    const std::vector<KeyCase> cases = {
        {"digits set the minimum colour step",
         {"D0"},
         {group("7")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.minColorStep, 7); }},
        {"digit 1",
         {"D0"},
         {group("1")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.minColorStep, 1); }},
        {"digit 9",
         {"D0"},
         {group("9")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.minColorStep, 9); }},
        {"A toggles the automatic palette change",
         {"D0"},
         {group("A")},
         [](const GeneratorRun &) { EXPECT_FALSE(settings.autoPalette); }},
        {"a twice",
         {"D0"},
         {group("a"), group("a")},
         [](const GeneratorRun &) { EXPECT_TRUE(settings.autoPalette); }},
        {"S saves",
         {"D0"},
         {group("S"), group("s")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.imageCounter, 2); }},
        {"M selects the Mandel-based kind",
         {"D0"},
         {group("m")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.patternKind, mandelBased); }},
        {"J selects the Julia-based kind",
         {"D0", "M"},
         {group("J")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.patternKind, juliaBased); }},
        {"W flips the filter",
         {"D0"},
         {group("W")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.wrapFilter, 0); }},
        {"W flips only bit 0",
         {"D0"},
         {group("w", [](HeadlessMachine &) { settings.wrapFilter = 2; })},
         [](const GeneratorRun &) { EXPECT_EQ(settings.wrapFilter, 3); }},
        {"W flips 3 back to 2",
         {"D0"},
         {group("w", [](HeadlessMachine &) { settings.wrapFilter = 2; }), group("w")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.wrapFilter, 2); }},
        {"F leaves 30 alone",
         {"D0"},
         {group("F")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.iterations, 30); }},
        {"F from 12",
         {"D0", "I12"},
         {group("f")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.iterations, 24); }},
        {"F from 24 and back",
         {"D0", "I24"},
         {group("F"), group("F")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.iterations, 24); }},
        {"F from 24",
         {"D0", "I24"},
         {group("F")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.iterations, 12); }},
    };
    runCases(cases);
}

TEST(MainLoop, SpeedKeys) {
    struct Case {
        char key;
        std::int32_t from, to;
    };
    const Case cases[] = {
        {'-', 0, 0},
        {'-', 1, 1},
        {'-', 3, 3},
        {'-', 4, 5},
        {'-', 1000, 1250},
        {'-', -5, -6},
        {'-', INT32_MAX, 21474835}, // 32-bit wrap-around
        {'+', 19, 0},
        {'+', 20, 16},
        {'+', 1000, 800},
        {'+', 0, 0},
        {'+', -5, 0},
        {'+', INT32_MAX, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " from " + std::to_string(c.from));
        GeneratorRun run;
        run.then(std::string(1, c.key), delayOf(c.from));
        run.run();
        run.expectExitBanner();
        ASSERT_TRUE(run.complete());
        EXPECT_EQ(settings.delayCount, c.to);
    }
}

TEST(MainLoop, PaletteKeyWithASecondKey) {
    struct Case {
        std::string typed;
        std::int16_t palette;
    };
    const Case cases[] = {
        {"P5", 5},  {"p5", 5},  {"P0", 0},  {"Pa", 42}, {"Pz", 67},
        {"P{", 68}, {"P~", 71}, {"PA", 11}, {"PB", 11}, {"P!", 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        GeneratorRun run({"D0", "A"});
        // The colours on the display are spoilt as the keys come; the palette must be built
        // and uploaded again, also when the palette number stays.
        run.then(c.typed, [](HeadlessMachine &m) { m.dac.fill(9); });
        run.run();
        run.expectExitBanner();
        ASSERT_TRUE(run.complete());
        EXPECT_EQ(settings.paletteNumber, c.palette);
        EXPECT_FALSE(settings.autoPalette) << "P leaves the automatic change alone";
        EXPECT_EQ(run.before[1].dac, builtPalette(c.palette));
        EXPECT_EQ(run.before[1].mode, DisplayMode::graphics) << "no menu";
    }
}

TEST(MainLoop, PaletteKeyAloneOpensThePaletteMenu) {
    GeneratorRun run({"D0", "A"});
    run.then("P").then("42\r");
    run.run();
    run.expectExitBanner();
    ASSERT_TRUE(run.complete());
    EXPECT_EQ(run.before[1].mode, DisplayMode::text);
    EXPECT_EQ(run.before[1].row(0), "CHOOSE PALETTE (0-89)");
    EXPECT_EQ(run.before[1].row(1), "CURRENT=11");
    EXPECT_EQ(settings.paletteNumber, 42);
    EXPECT_EQ(run.before[2].dac, builtPalette(42));
}

TEST(MainLoop, PaletteKeyWithAnExtendedSecondKey) {
    // The second key gives 0; its scan code (F1, 59) waits and is read later as ';',
    // which opens the general options menu.
    GeneratorRun run({"D0", "A"});
    run.then(keys("P") + extended(scan::f1)).then("\x1b");
    run.run();
    run.expectExitBanner();
    ASSERT_TRUE(run.complete());
    EXPECT_EQ(settings.paletteNumber, 11);
    EXPECT_EQ(run.before[1].row(0), "Press <cr> to accept current value");
}

void (*screenToDraw)() = nullptr;

// The text cells that a text screen shows on the blue screen of the main loop while it
// waits for its first key, drawn on a machine of its own.
std::array<TextCell, textColumns * textRows> drawnAlone(void (*screen)(), const Settings &current) {
    HeadlessMachine alone;
    settings = current;
    screenToDraw = screen;
    runProgram(alone, {}, [] {
        screenSave.assign(frameBufferSize, 0);
        openTextScreen();
        screenToDraw();
    });
    return alone.textCells;
}

void menuAlone() {
    optionsMenu();
}
void colorMenuAlone() {
    colorMenu();
}

// Each key without a command of its own shows its screen, exactly as that screen draws
// itself (the screens' own tests check every line and colour of them).
TEST(MainLoop, TextScreenKeys) {
    struct Case {
        Keys key;
        void (*screen)();
        const char *close;
    };
    const Case cases[] = {
        {keys("H"), showHelp, "\x1b"},       {keys("h"), showHelp, " "},
        {keys("C"), colorMenuAlone, "\x1b"}, {keys("c"), colorMenuAlone, "\x1b"},
        {keys("I"), iterationsPrompt, "\r"}, {keys("i"), iterationsPrompt, "\r"},
        {keys("0"), menuAlone, "\x1b"},      {keys("x"), menuAlone, "\x1b"},
        {keys("?"), menuAlone, "\x1b"},      {{{3, 0}}, menuAlone, "\x1b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key[0].character));
        GeneratorRun run;
        run.then(c.key).then(c.close);
        run.run();
        run.expectExitBanner();
        ASSERT_TRUE(run.complete());
        const Snapshot &shown = run.before[1];
        EXPECT_EQ(shown.mode, DisplayMode::text);
        EXPECT_TRUE(shown.text == drawnAlone(c.screen, shown.settings)) << shown.row(0);
        EXPECT_EQ(shown.text[0].attribute & 0xF0, 0x10) << "on blue";
    }
}

TEST(MainLoop, ExtendedKeysActThroughTheirScanCode) {
    const std::string help = "                             HELP!!!!!!!";
    const std::string options = "Press <cr> to accept current value";
    const auto shows = [](std::string first) {
        return [first](const GeneratorRun &run) {
            EXPECT_EQ(run.before[1].mode, DisplayMode::text);
            EXPECT_EQ(run.before[1].row(0), first);
        };
    };
    const std::vector<KeyCase> cases = {
        {"F1", {"D0"}, {group(extended(scan::f1)), group("\x1b")}, shows(help)},
        {"Up", {"D0"}, {group(extended(scan::up)), group("\x1b")}, shows(help)},
        {"F9", {"D0"}, {group(extended(67)), group("\x1b")}, shows("COLOR PARAMETERS")},
        {"Page Up",
         {"D0"},
         {group(extended(scan::pageUp)), group("\r")},
         [](const GeneratorRun &run) {
             EXPECT_EQ(run.before[1].row(2), "ITERATIONS (CURRENT=30)");
         }},
        {"Down acts as P",
         {"D0"},
         {group(extended(scan::down)), group("\x1b")},
         shows("CHOOSE PALETTE (0-89)")},
        {"Left", {"D0"}, {group(extended(scan::left)), group("\x1b")}, shows(options)},
        {"Alt+F1", {"D0"}, {group(extended(scan::altF1)), group("\x1b")}, shows(options)},
        {"Del saves",
         {"D0"},
         {group(extended(scan::del))},
         [](const GeneratorRun &) { EXPECT_EQ(settings.imageCounter, 1); }},
        {"Right selects the Mandel-based kind",
         {"D0"},
         {group(extended(scan::right))},
         [](const GeneratorRun &) { EXPECT_EQ(settings.patternKind, mandelBased); }},
        {"F7 toggles the automatic palette change",
         {"D0"},
         {group(extended(65))},
         [](const GeneratorRun &) { EXPECT_FALSE(settings.autoPalette); }},
        {"Alt+X acts as -",
         {"D0"},
         {group(extended(45), delayOf(1000))},
         [](const GeneratorRun &) { EXPECT_EQ(settings.delayCount, 1250); }},
        {"Alt+N",
         {"D0", "N5"},
         {group(extended(49))},
         [](const GeneratorRun &) { EXPECT_EQ(settings.minColorStep, 1); }},
        {"Alt+M",
         {"D0", "N5"},
         {group(extended(50))},
         [](const GeneratorRun &) { EXPECT_EQ(settings.minColorStep, 2); }},
        {"Alt+D pauses",
         {"D0"},
         {group(extended(32)), group("S"), group("7")},
         [](const GeneratorRun &) {
             EXPECT_EQ(settings.imageCounter, 1);
             EXPECT_EQ(settings.minColorStep, 2) << "7 ended the pause";
         }},
    };
    runCases(cases);
}

TEST(MainLoop, PauseWithSaveAndRotation) {
    // R rotates until a key; R as that key is consumed by the rotation, or starts another
    // one: either way the pause goes on, and S saves while paused.
    GeneratorRun run;
    run.then(" ").then("S").then("R").then("R").then("s").then("7").then("4");
    run.run();
    run.expectExitBanner();
    ASSERT_TRUE(run.complete());
    for (std::size_t g = 1; g <= 6; ++g) {
        EXPECT_EQ(run.before[g].mode, DisplayMode::graphics) << g;
    }
    EXPECT_EQ(run.before[2].settings.imageCounter, 1);
    EXPECT_EQ(run.before[5].settings.imageCounter, 2);
    EXPECT_EQ(run.before[6].settings.minColorStep, 2) << "7 ended the pause and nothing else";
    EXPECT_EQ(settings.minColorStep, 4) << "drawing resumed and keys act again";
}

TEST(MainLoop, PauseEnds) {
    const std::vector<KeyCase> cases = {
        {"Esc only ends the pause",
         {"D0"},
         {group(" "), group("\x1b"), group("5")},
         [](const GeneratorRun &run) {
             EXPECT_EQ(run.before[2].mode, DisplayMode::graphics);
             EXPECT_EQ(settings.minColorStep, 5);
         }},
        {"a key waiting behind the one that ends the pause is thrown away",
         {"D0"},
         {group(" "), group("q5")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.minColorStep, 2); }},
        {"an extended key ends the pause with its scan code",
         {"D0"},
         {group(" "), group(extended(scan::up)), group("6")},
         [](const GeneratorRun &run) {
             EXPECT_EQ(run.before[2].mode, DisplayMode::graphics) << "no help screen";
             EXPECT_EQ(settings.minColorStep, 6);
         }},
    };
    runCases(cases);
}

// Every text screen gives the picture back byte for byte and the palette built anew,
// whether it ends by its last prompt or by Esc. The text mode of a real display would
// overwrite the picture's memory; the test spoils it while the text screen is shown. The
// pattern kind 2 draws nothing, so the picture stays on the screen afterwards.
TEST(MainLoop, PictureRestoredAfterEveryTextScreen) {
    struct Case {
        const char *name;
        std::vector<std::string> groups; // the screen's key, then the answers
    };
    const std::vector<Case> cases = {
        {"help", {"H", "z"}},
        {"help closed with Esc", {"H", "\x1b"}},
        {"colour menu", {"C", "5\r", "\r"}},
        {"colour menu left with Esc", {"C", "\x1b"}},
        {"iterations prompt", {"I", "\r"}},
        {"iterations prompt with Esc", {"I", "\x1b", "\r"}},
        {"palette menu", {"P", "3\r"}},
        {"palette menu left with Esc", {"P", "\x1b"}},
        {"options menu", {"x", std::string(14, '\r')}},
        {"options menu left with Esc", {"x", "\r", "\x1b"}},
    };
    const FrameBuffer picture = testPicture();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorRun run({"D0", "A"});
        run.then("5", [](HeadlessMachine &) { settings.patternKind = 2; });
        run.then(c.groups[0], [&](HeadlessMachine &m) { m.frameBuffer = picture; });
        for (std::size_t g = 1; g < c.groups.size(); ++g) {
            run.then(c.groups[g], [](HeadlessMachine &m) {
                m.frameBuffer.fill(0xAA);
                currentPalette.fill(9);
            });
        }
        run.run();
        run.expectExitBanner();
        ASSERT_TRUE(run.complete());
        const std::size_t after = c.groups.size() + 1;
        for (std::size_t g = 2; g < after; ++g) {
            EXPECT_EQ(run.before[g].mode, DisplayMode::text) << "still on the text screen " << g;
        }
        const Snapshot &restored = run.before[after];
        EXPECT_EQ(restored.mode, DisplayMode::graphics);
        EXPECT_TRUE(restored.frame == picture) << "picture not restored";
        EXPECT_EQ(restored.dac, builtPalette(restored.settings.paletteNumber));
    }
}

TEST(MainLoop, MenusChangeSettingsThroughTheWholeProgram) {
    const std::vector<KeyCase> cases = {
        {"a bad number is stored as 0",
         {"D0"},
         {group("I"), group("abc\r")},
         [](const GeneratorRun &) { EXPECT_EQ(settings.iterations, 0); }},
        {"an empty answer keeps the value",
         {"D0"},
         {group("C"), group("\r"), group("\r")},
         [](const GeneratorRun &) {
             EXPECT_EQ(settings.maxColorStep, 4);
             EXPECT_EQ(settings.minColorStep, 2);
         }},
        {"Esc at the iterations prompt only erases the line",
         {"D0"},
         {group("I"), group("5\x1b"), group("\r"), group("8")},
         [](const GeneratorRun &run) {
             EXPECT_EQ(run.before[2].mode, DisplayMode::text);
             EXPECT_EQ(settings.iterations, 30);
             EXPECT_EQ(settings.minColorStep, 8);
         }},
        {"Esc at a menu leaves it and drawing resumes",
         {"D0"},
         {group("C"), group("\x1b"), group("8")},
         [](const GeneratorRun &run) {
             EXPECT_EQ(run.before[2].mode, DisplayMode::graphics);
             EXPECT_EQ(settings.maxColorStep, 4);
             EXPECT_EQ(settings.minColorStep, 8);
         }},
        {"pattern kind 2 from the options menu draws nothing until J",
         {"D0"},
         {group("x"), group(std::string(13, '\r') + "2\r"), group("j")},
         [](const GeneratorRun &run) {
             EXPECT_EQ(run.before[2].settings.patternKind, 2);
             EXPECT_EQ(settings.patternKind, juliaBased);
         }},
    };
    runCases(cases);
}

// The turn of the loop that follows a pattern start: keys typed ahead behind the one
// that ended the pattern were turned into character 3 and open the options menu, so an
// Esc typed behind another key does not end the program.
TEST(TypedAhead, WipedKeysOpenTheOptionsMenu) {
    static bool returned;
    returned = false;
    HeadlessMachine m;
    m.type("5\x1b", groupSpacing);
    m.type("\x1b", 2 * groupSpacing); // leaves the menu at its first prompt
    std::string shown;
    m.onKey = [&](HeadlessMachine &machine, KeyEntry) {
        if (machine.clock >= 2 * groupSpacing) {
            shown = machine.textRow(0);
        }
    };
    const int exitCode = runProgram(m, {"D0", "A"}, [] {
        startUp();
        handleNextKey();
        wipeKeyBuffer(); // what the start of the next pattern does
        handleNextKey();
        returned = true;
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(returned) << "the Esc typed ahead ended the program";
    EXPECT_EQ(settings.minColorStep, 5);
    EXPECT_EQ(shown.substr(0, 34), "Press <cr> to accept current value");
    EXPECT_EQ(m.mode, DisplayMode::graphics);
}

TEST(MainLoop, KeysTypedAheadAreWipedAtTheNextPattern) {
    GeneratorRun run({"D0", "A"});
    run.then("5\x1b").then("\x1b");
    run.run();
    ASSERT_FALSE(run.before.empty());
    ASSERT_FALSE(std::all_of(run.before[0].frame.begin(), run.before[0].frame.end(),
                             [](std::uint8_t pixel) { return pixel == 0; }))
        << "no pattern drawn before the keys";
    run.expectExitBanner();
    ASSERT_TRUE(run.complete());
    EXPECT_EQ(settings.minColorStep, 5);
    EXPECT_EQ(run.before[1].row(0), "Press <cr> to accept current value");
}

} // namespace
