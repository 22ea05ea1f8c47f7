// Palettes 12..93: constant tables, each evaluated at compile time from what it is made of
// (key colours with straight runs between them, a rule, or another table with its colour
// channels exchanged), so that selecting one is a single copy of 768 bytes.
#include "generator/palettes/generated_palettes.h"
#include "generator/palettes/palette_colours.h"
#include "generator/palettes/palettes.h"

#include <array>

namespace {

constexpr int firstStored = 12;
constexpr int lastStored = 93;
constexpr int fallbackStored = 91;

// ---- the named tables of the palette menu ----

// "neon": three glowing bands on black, each rising by about 2 a step to its peak and back.
constexpr Palette neon() {
    Palette p{};
    sweep(p, {{0, black},
              {32, {63, 20, 30}},
              {64, black},
              {80, black},
              {112, {0, 63, 0}},
              {144, black},
              {160, black},
              {192, {63, 63, 0}},
              {224, black}});
    return p;
}

// "chroma": every component between about 12 and 56, changing one, two or three at a time.
constexpr Palette chroma() {
    constexpr Rgb magenta{56, 12, 56};
    constexpr Rgb blue{12, 14, 56};
    constexpr Rgb cyan{12, 56, 54};
    Palette p{};
    sweep(p, {{0, {12, 12, 12}},
              {1, {14, 12, 14}},
              {22, magenta},
              {45, blue},
              {67, cyan},
              {88, {12, 56, 12}},
              {110, {56, 56, 56}},
              {133, {56, 54, 12}},
              {155, {54, 12, 12}},
              {177, {10, 12, 12}},
              {200, magenta},
              {223, blue},
              {245, cyan},
              {255, {12, 56, 34}}});
    return p;
}

// "blues": from black through blue, sky blue, white and cyan to deep blue and back to black.
constexpr Palette blues() {
    Palette p{};
    sweep(p, {{1, black},
              {33, {0, 1, 50}},
              {65, {1, 50, 63}},
              {96, white},
              {145, {0, 62, 63}},
              {193, {0, 0, 62}},
              {255, black}});
    return p;
}

// "firestrm": a saturated colour circle from violet through red, yellow, green and blue.
constexpr Palette firestorm() {
    Palette p{};
    sweep(p, {{1, {36, 2, 57}},
              {34, {57, 2, 35}},
              {58, {63, 15, 17}},
              {82, {59, 32, 3}},
              {111, {41, 53, 0}},
              {138, {20, 63, 11}},
              {164, {5, 60, 30}},
              {187, {0, 47, 47}},
              {212, {5, 29, 60}},
              {236, {20, 11, 63}},
              {253, {33, 3, 58}},
              {254, black}});
    return p;
}

// "green": green alone, 63 at entries 1 and 2 and one lower every fourth entry, 0 from 251.
constexpr Palette green() {
    Palette p{};
    for (int e = 0; e < 256; ++e) {
        const int level = 63 - (e + 1) / 4;
        setEntry(p, e, {0, level > 0 ? level : 0, 0});
    }
    return p;
}

// "royal": dark purple through purple to white, yellow, and back to dark purple.
constexpr Palette royal() {
    constexpr Rgb darkPurple{15, 0, 20};
    Palette p{};
    sweep(p, {{1, darkPurple},
              {65, {31, 2, 41}},
              {128, {63, 63, 62}},
              {192, {62, 61, 0}},
              {254, darkPurple}});
    return p;
}

// "topo": a relief map: water, lowland green to light green, tan and brown, then grey rock
// and white snow.
constexpr Palette topo() {
    constexpr Rgb rock{32, 32, 32};
    constexpr Rgb lightRock{48, 48, 48};
    Palette p{};
    sweep(p, {{1, {0, 0, 42}},
              {47, {21, 44, 62}},
              {48, {10, 31, 0}},
              {149, {39, 57, 27}},
              {183, {58, 57, 26}},
              {236, {54, 29, 2}},
              {237, rock},
              {238, rock},
              {239, white},
              {246, white},
              {247, lightRock},
              {248, lightRock},
              {249, white}});
    return p;
}

// "volcano": from ash grey through glowing red, yellow and white, back down through orange
// and red to dark red and ash.
constexpr Palette volcano() {
    constexpr Rgb ash{15, 15, 15};
    Palette p{};
    sweep(p, {{1, ash},
              {33, {63, 1, 0}},
              {65, {63, 63, 1}},
              {97, white},
              {162, {63, 29, 0}},
              {194, {62, 0, 0}},
              {229, {36, 2, 2}},
              {255, ash}});
    return p;
}

// "landscape": flat blue sea, brown land turning red, and a pale sky rising to white.
constexpr Palette landscape() {
    constexpr Rgb sea{0, 0, 42};
    Palette p{};
    sweep(p, {{1, sea},
              {99, sea},
              {100, {16, 22, 0}},
              {210, {16, 0, 0}},
              {211, {50, 50, 63}},
              {255, white}});
    return p;
}

// ---- grey ramps ----

// 63 at entries 1 to 4, one lower every fourth entry, 0 from entry 253 on.
constexpr int fallingGrey(int e) {
    const int level = 63 - (e - 1) / 4;
    return e == 0 ? 63 : (level > 0 ? level : 0);
}

// A grey ramp from white to black whose components drift apart by at most 2.
constexpr Palette tintedGrey() {
    Palette p{};
    for (int e = 0; e < 256; ++e) {
        const int level = fallingGrey(e);
        const int greenTint = level < 63 ? (e / 8) % 2 : 0;
        const int blueTint = level < 63 ? (e / 16) % 3 : 0;
        setEntry(p, e,
                 {level, level > greenTint ? level - greenTint : 0,
                  level > blueTint ? level - blueTint : 0});
    }
    return p;
}

constexpr Palette pureGrey() {
    Palette p{};
    for (int e = 0; e < 256; ++e) {
        const int level = fallingGrey(e);
        setEntry(p, e, {level, level, level});
    }
    return p;
}

// A grey ramp rising from black to white, the components again at most 2 apart.
constexpr Palette risingGrey() {
    Palette p{};
    for (int e = 0; e < 256; ++e) {
        const int level = e * 63 / 255;
        const int redTint = level < 63 ? (e / 12) % 2 : 0;
        const int greenTint = level < 63 ? (e / 20) % 3 : 0;
        setEntry(p, e,
                 {level > redTint ? level - redTint : 0, level > greenTint ? level - greenTint : 0,
                  level});
    }
    return p;
}

// ---- the other tables ----

// Two ramps interleaved: even entries from green to blue, odd entries from red to yellow.
constexpr Palette interleaved() {
    Palette p{};
    setEntry(p, 0, {0, 63, 0});
    for (int e = 2; e <= 252; e += 2) {
        setEntry(p, e, {0, 63 - (e - 2) / 4, (e - 2) / 4});
    }
    for (int e = 1; e <= 253; e += 2) {
        setEntry(p, e, {60 + 3 * (e - 1) / 252, (e - 1) / 4, 0});
    }
    setEntry(p, 254, {63, 32, 0});
    setEntry(p, 255, {0, 32, 32});
    return p;
}

// Eight colours twice, at entries 0 to 15; the rest black.
constexpr Palette eightTwice() {
    constexpr Rgb colours[8] = {{6, 5, 3},    {61, 60, 58}, {49, 17, 18}, {12, 33, 23},
                                {60, 58, 18}, {13, 12, 29}, {47, 12, 27}, {10, 29, 49}};
    Palette p{};
    for (int e = 0; e < 16; ++e) {
        setEntry(p, e, colours[e % 8]);
    }
    return p;
}

constexpr Palette purpleBlueGreenRed() {
    Palette p{};
    sweep(p, {{1, {38, 0, 25}},
              {53, {0, 0, 63}},
              {138, {0, 63, 0}},
              {223, {63, 0, 0}},
              {255, {39, 0, 24}}});
    return p;
}

constexpr Palette tealToPurple() {
    Palette p{};
    sweep(p, {{1, {0, 32, 46}},
              {129, {25, 63, 16}},
              {181, {58, 36, 1}},
              {204, {62, 12, 5}},
              {238, {39, 5, 28}},
              {255, {19, 23, 44}}});
    return p;
}

constexpr Palette cyanToYellow() {
    Palette p{};
    sweep(p, {{1, {0, 57, 58}},
              {76, {26, 8, 34}},
              {104, {33, 0, 24}},
              {166, {47, 28, 5}},
              {208, {55, 56, 0}},
              {255, {63, 58, 4}}});
    return p;
}

constexpr Palette waves() {
    Palette p{};
    sweep(p, {{1, {57, 0, 3}},
              {59, {19, 15, 62}},
              {113, {0, 28, 0}},
              {161, {24, 40, 62}},
              {215, {59, 53, 0}},
              {255, {58, 63, 58}}});
    return p;
}

constexpr Palette purpleToGreen() {
    Palette p{};
    sweep(p, {{1, {33, 0, 46}},
              {66, {63, 25, 16}},
              {132, {33, 59, 1}},
              {164, {12, 62, 5}},
              {217, {3, 42, 25}},
              {255, {23, 19, 44}}});
    return p;
}

// Three closed colour circles: entry 255 comes back close to entry 1.
constexpr Palette magentaCircle() {
    Palette p{};
    sweep(p, {{1, {33, 58, 5}},
              {54, {62, 23, 62}},
              {111, {44, 1, 1}},
              {178, {3, 38, 62}},
              {231, {15, 63, 6}},
              {255, {32, 59, 4}}});
    return p;
}

constexpr Palette violetCircle() {
    Palette p{};
    sweep(p, {{1, {33, 58, 29}},
              {35, {56, 38, 0}},
              {93, {55, 3, 62}},
              {146, {18, 15, 6}},
              {226, {12, 62, 62}},
              {255, {32, 59, 31}}});
    return p;
}

constexpr Palette pinkCircle() {
    Palette p{};
    sweep(p, {{1, {33, 58, 7}},
              {44, {59, 31, 45}},
              {122, {36, 3, 30}},
              {177, {3, 37, 49}},
              {231, {15, 63, 7}},
              {255, {32, 59, 6}}});
    return p;
}

constexpr Palette tealToRed() {
    Palette p{};
    sweep(p, {{1, {0, 33, 46}},
              {68, {3, 63, 38}},
              {129, {25, 35, 16}},
              {198, {62, 1, 3}},
              {255, {19, 23, 44}}});
    return p;
}

constexpr Palette darkRedToGreen() {
    Palette p{};
    sweep(p, {{1, {32, 0, 1}},
              {137, {63, 30, 44}},
              {182, {35, 58, 61}},
              {232, {2, 45, 5}},
              {255, {23, 19, 8}}});
    return p;
}

// A fast wave of green, its crests ever further apart, over slow sweeps of red and blue.
constexpr Palette greenWave() {
    Palette p{};
    sweepChannel(p, redChannel, {{1, 0}, {204, 62}, {255, 19}});
    sweepChannel(p, greenChannel,
                 {{1, 63},
                  {5, 1},
                  {11, 63},
                  {17, 0},
                  {25, 63},
                  {36, 2},
                  {49, 63},
                  {68, 0},
                  {95, 63},
                  {137, 1},
                  {214, 63},
                  {255, 24}});
    sweepChannel(p, blueChannel, {{1, 33}, {74, 63}, {207, 1}, {255, 23}});
    return p;
}

// Table 67 with its green turned over.
constexpr Palette greenTurnedOver(const Palette &wave) {
    Palette p = wave;
    for (int e = 0; e < 256; ++e) {
        p[3 * e + greenChannel] = static_cast<std::uint8_t>(63 - wave[3 * e + greenChannel]);
    }
    return p;
}

// A member of the family of 78 in the entries outside first..last, and between them a sweep
// of its own that starts and ends on the member's colours at the edges of the range.
constexpr Palette partialMember(const Palette &root, Channels channels, int first, int last,
                                std::initializer_list<KeyColour> ownKeys) {
    Palette p = exchanged(root, channels);
    const KeyColour *key = ownKeys.begin();
    KeyColour previous{first - 1, entryOf(p, first - 1)};
    for (; key != ownKeys.end(); ++key) {
        sweepWithin(p, {previous, *key});
        previous = *key;
    }
    sweepWithin(p, {previous, {last + 1, entryOf(p, last + 1)}});
    return p;
}

// Stripes: red in entries 1 to 15, blue at every multiple of 16, magenta elsewhere.
constexpr Palette stripes() {
    Palette p{};
    for (int e = 0; e < 256; ++e) {
        if (e % 16 == 0) {
            setEntry(p, e, {0, 0, 63});
        } else if (e < 16) {
            setEntry(p, e, {63, 0, 0});
        } else {
            setEntry(p, e, {63, 0, 63});
        }
    }
    return p;
}

constexpr Palette lavender() {
    Palette p{};
    sweep(p, {{1, {0, 57, 32}},
              {47, {17, 28, 62}},
              {115, {36, 1, 3}},
              {198, {53, 51, 58}},
              {217, {56, 59, 62}},
              {255, {63, 58, 31}}});
    return p;
}

// Red rising evenly; blue swinging with a period of 102 entries, flat at its crests and
// troughs; green rising, falling and rising once.
constexpr Palette evenRedSwingingBlue() {
    Palette p{};
    sweepChannel(p, redChannel, {{1, 0}, {255, 63}});
    sweepChannel(p, greenChannel, {{1, 32}, {71, 62}, {198, 0}, {255, 31}});
    sweepChannel(p, blueChannel,
                 {{1, 26},
                  {28, 62},
                  {32, 62},
                  {79, 0},
                  {83, 0},
                  {130, 62},
                  {134, 62},
                  {181, 0},
                  {185, 0},
                  {232, 62},
                  {236, 62},
                  {255, 37}});
    return p;
}

// Red rising unevenly; green swinging with sharp crests and troughs; blue in slow waves.
constexpr Palette unevenRedSwingingGreen() {
    Palette p{};
    sweepChannel(p, redChannel, {{1, 0}, {60, 8}, {140, 40}, {200, 51}, {255, 63}});
    sweepChannel(p, greenChannel,
                 {{1, 30}, {28, 63}, {79, 1}, {130, 63}, {181, 1}, {232, 63}, {255, 35}});
    sweepChannel(p, blueChannel, {{1, 33}, {47, 59}, {131, 13}, {208, 41}, {255, 32}});
    return p;
}

// Entry 16j + b: red 4b, blue 4j.
constexpr Palette redBlueSquares() {
    Palette p{};
    for (int e = 0; e < 256; ++e) {
        setEntry(p, e, {4 * (e % 16), 0, 4 * (e / 16)});
    }
    return p;
}

// A table that repeats a generated palette (which is black at entry 0 itself).
constexpr Palette repeated(int formula) {
    return formulaPalette(formula);
}

// Members of the families: each is its root with the channels exchanged.
struct Member {
    int number;
    int root;
    Channels channels;
};

constexpr Member familyMembers[] = {
    {55, 27, grb}, {56, 27, rbg}, {57, 27, gbr}, {58, 27, bgr}, {59, 27, brg}, {84, 28, rgb},
    {85, 28, brg}, {86, 28, bgr}, {87, 29, grb}, {31, 30, grb}, {32, 30, gbr}, {33, 30, rbg},
    {34, 30, brg}, {35, 30, bgr}, {36, 30, rgb}, {38, 37, grb}, {39, 37, gbr}, {40, 37, rbg},
    {41, 37, brg}, {42, 37, bgr}, {44, 43, grb}, {45, 43, gbr}, {46, 43, rbg}, {47, 43, brg},
    {48, 43, bgr}, {50, 49, grb}, {51, 49, gbr}, {52, 49, rbg}, {53, 49, brg}, {54, 49, bgr},
    {61, 60, rbg}, {62, 60, gbr}, {63, 60, bgr}, {64, 60, brg}, {82, 60, grb}, {66, 65, grb},
    {68, 65, rbg}, {69, 65, brg}, {70, 65, bgr}, {71, 67, brg}, {72, 67, rbg}, {73, 67, bgr},
    {74, 67, gbr}, {75, 67, grb}, {79, 78, bgr}, {80, 78, gbr}, {93, 89, brg},
};

using StoredTables = std::array<Palette, lastStored - firstStored + 1>;

constexpr StoredTables makeStoredPalettes() {
    StoredTables tables{};
    auto table = [&tables](int number) -> Palette & { return tables[number - firstStored]; };
    table(12) = neon();
    table(13) = chroma();
    table(14) = blues();
    table(15) = firestorm();
    table(16) = green();
    table(17) = royal();
    table(18) = topo();
    table(19) = volcano();
    table(20) = landscape();
    table(21) = tintedGrey();
    table(22) = repeated(0);
    table(23) = pureGrey();
    table(24) = interleaved();
    table(25) = eightTwice();
    table(26) = purpleBlueGreenRed();
    table(27) = tealToPurple();
    table(28) = cyanToYellow();
    table(29) = waves();
    table(30) = purpleToGreen();
    table(37) = magentaCircle();
    table(43) = violetCircle();
    table(49) = pinkCircle();
    table(60) = tealToRed();
    table(65) = darkRedToGreen();
    table(67) = greenWave();
    table(78) = greenTurnedOver(table(67));
    table(76) = partialMember(table(78), brg, 93, 230, {{140, {63, 12, 40}}, {190, {20, 40, 63}}});
    table(77) = partialMember(table(78), rbg, 24, 145, {{60, {50, 2, 58}}, {110, {60, 48, 10}}});
    table(81) = stripes();
    table(83) = lavender();
    table(88) = evenRedSwingingBlue();
    table(89) = unevenRedSwingingGreen();
    table(90) = risingGrey();
    table(91) = repeated(4);
    table(92) = redBlueSquares();
    for (const Member &member : familyMembers) {
        table(member.number) = exchanged(table(member.root), member.channels);
    }
    return tables;
}

constexpr StoredTables storedPalettes = makeStoredPalettes();

} // namespace

void copyStoredPalette(std::int16_t number, Palette &palette) {
    const int n = number >= firstStored && number <= lastStored ? number : fallbackStored;
    palette = storedPalettes[static_cast<std::size_t>(n - firstStored)];
}
