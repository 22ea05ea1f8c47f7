/*
 * Checks the stored palette tables against the rules their colours follow and against colours
 * listed entry by entry. The tests fetch their tables through storedPalette and compare them with
 * a formula palette, with another table or with values worked out in a loop. Tables that are a
 * root with its channels exchanged are compared with that root in full, so a colour sampled from
 * the root holds for them too. Many rules begin at entry 1, and entry 0 is then left out of the
 * comparison. The tests keep their palettes local, so none depends on another having run first.
 */
#include "generator/palettes/palettes.h"
#include "palette_test_support.h"
#include "platform/headless/headless.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The palette starts as zeros, so an entry that the formula does not write reads as black here,
// not as leftover memory.
Palette generated(int number) {
    Palette palette{};
    generatePalette(number, palette);
    return palette;
}

// Entry 0 is not compared. A failed ASSERT_EQ leaves only this helper, at the first differing
// entry; the calling test goes on with its next statement.
void expectSameFromEntryOne(const Palette &actual, const Palette &expected, const char *what) {
    for (int e = 1; e < 256; ++e) {
        ASSERT_EQ(entryOf(actual, e), entryOf(expected, e)) << what << ", entry " << e;
    }
}

// Tables 12 to 93 are the ones the other tests read, so 94 is the first number past the end. Table
// 91 is first tied to formula 4 from entry 1 on; after that the outside numbers must match table
// 91 itself.
TEST(StoredPalettes, NumbersOutsideTheTablesGiveTableNinetyOne) {
    const Palette fallback = storedPalette(91);
    expectSameFromEntryOne(fallback, generated(4), "table 91 against formula 4");
    // The list reaches both ends of the 16-bit range. storedPalette narrows its argument to
    // std::int16_t, so a number beyond these ends would wrap and test a different table: 65536
    // would become 0.
    for (int number : {-1, -32768, 94, 95, 1000, 32767}) {
        // This compares whole palettes, entry 0 included, unlike the check against the formula
        // above.
        EXPECT_EQ(storedPalette(number), fallback) << "number " << number;
    }
}

// Only entries 1 to 255 have to agree; a difference in entry 0 would not be reported.
TEST(StoredPalettes, TableTwentyTwoRepeatsFormulaZero) {
    expectSameFromEntryOne(storedPalette(22), generated(0), "table 22 against formula 0");
}

// A member written (g, b, r) takes as its red the root's green, as its green the root's
// blue and as its blue the root's red, in all 256 entries.
TEST(StoredPalettes, FamilyMembersAreTheirRootWithChannelsExchanged) {
    // The position in channels is the member's channel and the letter there is the root's channel.
    // Only r, g and b may appear, and three of them are needed.
    struct Member {
        int number;
        int root;
        std::string channels;
    };
    // No root is listed as a member of another root, so a mismatch points at one pair of tables
    // and not at a chain of them. Root 78 is itself tied to table 67 in the next test.
    const Member members[] = {
        {55, 27, "grb"}, {56, 27, "rbg"}, {57, 27, "gbr"}, {58, 27, "bgr"}, {59, 27, "brg"},
        {84, 28, "rgb"}, {85, 28, "brg"}, {86, 28, "bgr"}, {87, 29, "grb"}, {31, 30, "grb"},
        {32, 30, "gbr"}, {33, 30, "rbg"}, {34, 30, "brg"}, {35, 30, "bgr"}, {36, 30, "rgb"},
        {38, 37, "grb"}, {39, 37, "gbr"}, {40, 37, "rbg"}, {41, 37, "brg"}, {42, 37, "bgr"},
        {44, 43, "grb"}, {45, 43, "gbr"}, {46, 43, "rbg"}, {47, 43, "brg"}, {48, 43, "bgr"},
        {50, 49, "grb"}, {51, 49, "gbr"}, {52, 49, "rbg"}, {53, 49, "brg"}, {54, 49, "bgr"},
        {61, 60, "rbg"}, {62, 60, "gbr"}, {63, 60, "bgr"}, {64, 60, "brg"}, {82, 60, "grb"},
        {66, 65, "grb"}, {68, 65, "rbg"}, {69, 65, "brg"}, {70, 65, "bgr"}, {71, 67, "brg"},
        {72, 67, "rbg"}, {73, 67, "bgr"}, {74, 67, "gbr"}, {75, 67, "grb"}, {79, 78, "bgr"},
        {80, 78, "gbr"}, {93, 89, "brg"},
    };
    const std::string letters = "rgb";
    for (const Member &m : members) {
        const Palette member = storedPalette(m.number);
        const Palette root = storedPalette(m.root);
        for (int e = 0; e < 256; ++e) {
            for (int channel = 0; channel < 3; ++channel) {
                // The index in "rgb" is the channel's offset inside an entry. For table 55, "grb"
                // has g in front, find gives 1, and the member's red is compared with the green of
                // table 27.
                const int from = static_cast<int>(letters.find(m.channels[channel]));
                ASSERT_EQ(channelOf(member, e, channel), channelOf(root, e, from))
                    << "table " << m.number << " entry " << e << " channel " << channel;
            }
        }
    }
    // Tables 36 and 84 are the two rows spelt "rgb", which exchange nothing, so they must equal
    // their roots as whole palettes.
    EXPECT_EQ(storedPalette(36), storedPalette(30));
    EXPECT_EQ(storedPalette(84), storedPalette(28));
}

// Red and blue are taken over and green is mirrored in the range 0 to 63. At entry 1 the green of
// table 67 is 63, so that of table 78 must be 0. Entry 0 follows the rule as well.
TEST(StoredPalettes, SeventyEightIsSixtySevenWithGreenTurnedOver) {
    const Palette wave = storedPalette(67);
    const Palette over = storedPalette(78);
    for (int e = 0; e < 256; ++e) {
        const Rgb w = entryOf(wave, e);
        ASSERT_EQ(entryOf(over, e), (Rgb{w.red, 63 - w.green, w.blue})) << "entry " << e;
    }
}

// Tables 76 and 77 follow 78 with exchanged channels in two ranges and sweep on their own
// between them: a run with no jump larger than the run's own ends need.
TEST(StoredPalettes, SeventySixAndSeventySevenArePartialMembersOfSeventyEight) {
    // The entries strictly between lastLow and firstHigh are the table's own: 93 to 230 for table
    // 76 and 24 to 145 for table 77.
    struct Partial {
        int number;
        int lastLow;   // member from entry 0 to here
        int firstHigh; // and from here to 255
        const char *channels;
    };
    const Partial partials[] = {{76, 92, 231, "brg"}, {77, 23, 146, "rbg"}};
    const std::string letters = "rgb";
    const Palette root = storedPalette(78);
    for (const Partial &p : partials) {
        const Palette table = storedPalette(p.number);
        int ownEntries = 0;
        for (int e = 0; e < 256; ++e) {
            bool same = true;
            for (int channel = 0; channel < 3; ++channel) {
                const int from = static_cast<int>(letters.find(p.channels[channel]));
                same = same && channelOf(table, e, channel) == channelOf(root, e, from);
            }
            // Outside the own range a mismatch is an error. Inside it a match is allowed, since
            // the sweep may meet the root's colour by chance, and only the differing entries are
            // counted.
            if (e <= p.lastLow || e >= p.firstHigh) {
                ASSERT_TRUE(same) << "table " << p.number << " entry " << e;
            } else if (!same) {
                ++ownEntries;
            }
        }
        // This keeps the middle from being just the member carried on. For table 76 the limit is
        // (231 - 92) / 2 = 69, so at least 70 of its 138 own entries must differ from the
        // exchanged root.
        EXPECT_GT(ownEntries, (p.firstHigh - p.lastLow) / 2) << "table " << p.number;
        // The loop runs from lastLow up to firstHigh - 1 and looks one entry ahead, so both joints
        // are covered: for table 76 the first pair is 92 and 93, the last 230 and 231.
        for (int e = p.lastLow; e < p.firstHigh; ++e) {
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_LE(std::abs(channelOf(table, e + 1, channel) - channelOf(table, e, channel)),
                          2)
                    << "table " << p.number << " entry " << e;
            }
        }
    }
}

TEST(StoredPalettes, ExactRulesOfTwentyFiveEightyOneAndNinetyTwo) {
    const Rgb eight[8] = {{6, 5, 3},    {61, 60, 58}, {49, 17, 18}, {12, 33, 23},
                          {60, 58, 18}, {13, 12, 29}, {47, 12, 27}, {10, 29, 49}};
    const Palette t25 = storedPalette(25);
    const Palette t81 = storedPalette(81);
    const Palette t92 = storedPalette(92);
    for (int e = 0; e < 256; ++e) {
        // The eight colours appear twice, in entries 0 to 7 and 8 to 15, and everything from entry
        // 16 on is black.
        EXPECT_EQ(entryOf(t25, e), e < 16 ? eight[e % 8] : black) << "table 25 entry " << e;
        // The test for a multiple of 16 comes first, so blue wins at 16, 32 and so on; entries 1
        // to 15 are red and the others magenta. At entry 0 the expression would say blue, but that
        // entry is not held to the rule.
        const Rgb stripe = e % 16 == 0 ? Rgb{0, 0, 63} : e < 16 ? Rgb{63, 0, 0} : Rgb{63, 0, 63};
        if (e > 0) {
            EXPECT_EQ(entryOf(t81, e), stripe) << "table 81 entry " << e;
        }
        // The entry number splits into a row j and a column b, both 0 to 15. Blue grows by 4 per
        // row and red by 4 per column, so no component exceeds 60.
        const int j = e / 16;
        const int b = e % 16;
        EXPECT_EQ(entryOf(t92, e), (Rgb{4 * b, 0, 4 * j})) << "table 92 entry " << e;
    }
    // Worked by hand: 17 is row 1, column 1, and 255 is row 15, column 15, where both components
    // reach 4 * 15 = 60.
    EXPECT_EQ(entryOf(t92, 17), (Rgb{4, 0, 4}));
    EXPECT_EQ(entryOf(t92, 255), (Rgb{60, 0, 60}));
}

TEST(StoredPalettes, ListedColoursAtListedEntries) {
    // Only the sampled entries are pinned here. The family members have no rows of their own,
    // because their colours follow from the root's through the channel exchange tested above.
    struct Listed {
        int number;
        std::vector<EntryColour> colours;
    };
    const Rgb w = white;
    const std::vector<Listed> tables = {
        {12, {{32, {63, 20, 30}}, {112, {0, 63, 0}}, {192, {63, 63, 0}}}},
        {13,
         {{0, {12, 12, 12}},
          {1, {14, 12, 14}},
          {22, {56, 12, 56}},
          {45, {12, 14, 56}},
          {67, {12, 56, 54}},
          {88, {12, 56, 12}},
          {110, {56, 56, 56}},
          {133, {56, 54, 12}},
          {155, {54, 12, 12}},
          {177, {10, 12, 12}},
          {200, {56, 12, 56}},
          {223, {12, 14, 56}},
          {245, {12, 56, 54}},
          {255, {12, 56, 34}}}},
        {14,
         {{1, black},
          {33, {0, 1, 50}},
          {65, {1, 50, 63}},
          {96, w},
          {145, {0, 62, 63}},
          {193, {0, 0, 62}},
          {255, black}}},
        {15,
         {{1, {36, 2, 57}},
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
          {254, black},
          {255, black}}},
        {17,
         {{1, {15, 0, 20}},
          {65, {31, 2, 41}},
          {128, {63, 63, 62}},
          {192, {62, 61, 0}},
          {254, {15, 0, 20}},
          {255, {15, 0, 20}}}},
        {18,
         {{1, {0, 0, 42}},
          {47, {21, 44, 62}},
          {48, {10, 31, 0}},
          {149, {39, 57, 27}},
          {183, {58, 57, 26}},
          {236, {54, 29, 2}},
          {237, {32, 32, 32}},
          {238, {32, 32, 32}},
          {239, w},
          {242, w},
          {246, w},
          {247, {48, 48, 48}},
          {248, {48, 48, 48}},
          {249, w},
          {255, w}}},
        {19,
         {{1, {15, 15, 15}},
          {33, {63, 1, 0}},
          {65, {63, 63, 1}},
          {97, w},
          {162, {63, 29, 0}},
          {194, {62, 0, 0}},
          {229, {36, 2, 2}},
          {255, {15, 15, 15}}}},
        {20,
         {{1, {0, 0, 42}},
          {50, {0, 0, 42}},
          {99, {0, 0, 42}},
          {100, {16, 22, 0}},
          {210, {16, 0, 0}},
          {211, {50, 50, 63}},
          {255, w}}},
        {21, {{1, w}}},
        {24,
         {{1, {60, 0, 0}},
          {2, {0, 63, 0}},
          {252, {0, 1, 62}},
          {253, {63, 63, 0}},
          {254, {63, 32, 0}},
          {255, {0, 32, 32}}}},
        {26,
         {{1, {38, 0, 25}},
          {53, {0, 0, 63}},
          {138, {0, 63, 0}},
          {223, {63, 0, 0}},
          {255, {39, 0, 24}}}},
        {27,
         {{0, {0, 32, 46}},
          {1, {0, 32, 46}},
          {129, {25, 63, 16}},
          {181, {58, 36, 1}},
          {204, {62, 12, 5}},
          {238, {39, 5, 28}},
          {255, {19, 23, 44}}}},
        {28,
         {{1, {0, 57, 58}},
          {76, {26, 8, 34}},
          {104, {33, 0, 24}},
          {166, {47, 28, 5}},
          {208, {55, 56, 0}},
          {255, {63, 58, 4}}}},
        {29,
         {{1, {57, 0, 3}},
          {59, {19, 15, 62}},
          {113, {0, 28, 0}},
          {161, {24, 40, 62}},
          {215, {59, 53, 0}},
          {255, {58, 63, 58}}}},
        {30,
         {{1, {33, 0, 46}},
          {66, {63, 25, 16}},
          {132, {33, 59, 1}},
          {164, {12, 62, 5}},
          {217, {3, 42, 25}},
          {255, {23, 19, 44}}}},
        {37,
         {{1, {33, 58, 5}},
          {54, {62, 23, 62}},
          {111, {44, 1, 1}},
          {178, {3, 38, 62}},
          {231, {15, 63, 6}},
          {255, {32, 59, 4}}}},
        {43,
         {{1, {33, 58, 29}},
          {35, {56, 38, 0}},
          {93, {55, 3, 62}},
          {146, {18, 15, 6}},
          {226, {12, 62, 62}},
          {255, {32, 59, 31}}}},
        {49,
         {{1, {33, 58, 7}},
          {44, {59, 31, 45}},
          {122, {36, 3, 30}},
          {177, {3, 37, 49}},
          {231, {15, 63, 7}},
          {255, {32, 59, 6}}}},
        {60,
         {{1, {0, 33, 46}},
          {68, {3, 63, 38}},
          {129, {25, 35, 16}},
          {198, {62, 1, 3}},
          {255, {19, 23, 44}}}},
        {65,
         {{1, {32, 0, 1}},
          {137, {63, 30, 44}},
          {182, {35, 58, 61}},
          {232, {2, 45, 5}},
          {255, {23, 19, 8}}}},
        {83,
         {{1, {0, 57, 32}},
          {47, {17, 28, 62}},
          {115, {36, 1, 3}},
          {198, {53, 51, 58}},
          {217, {56, 59, 62}},
          {255, {63, 58, 31}}}},
        {90, {{255, w}}},
    };
    for (const Listed &t : tables) {
        const Palette palette = storedPalette(t.number);
        for (const EntryColour &c : t.colours) {
            EXPECT_EQ(entryOf(palette, c.entry), c.colour)
                << "table " << t.number << " entry " << c.entry;
        }
    }
}

// The bound 63 is the largest six-bit value. The loop covers 256 entries of three bytes, entry 0
// included, in tables 12 to 93.
TEST(StoredPalettes, EveryTableHoldsSixBitComponents) {
    for (int number = 12; number <= 93; ++number) {
        const Palette palette = storedPalette(number);
        for (int i = 0; i < 768; ++i) {
            ASSERT_LE(palette[i], 63) << "table " << number << " byte " << i;
        }
    }
}

// "neon": three bands on black, changing by at most 2 per entry.
TEST(StoredPalettes, NeonIsThreeSmoothBandsOnBlack) {
    const Palette neon = storedPalette(12);
    for (int e = 0; e < 256; ++e) {
        // These are the two gaps between the bands and the tail after the last one. Entry 0 is not
        // in the list, so its colour is bound only by the step limit below.
        if ((e >= 64 && e <= 80) || (e >= 144 && e <= 160) || e >= 224) {
            EXPECT_EQ(entryOf(neon, e), black) << "entry " << e;
        }
        // The last entry has no successor, so the look ahead stops at 254.
        if (e < 255) {
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_LE(std::abs(channelOf(neon, e + 1, channel) - channelOf(neon, e, channel)),
                          2)
                    << "entry " << e;
            }
        }
    }
    // The peaks lie 80 entries apart. Going 31 entries either way reaches the outermost coloured
    // entries: 1 and 63, 81 and 143, 161 and 223. Together with the black gaps this fixes where
    // the bands begin and end. The last check asks for a faint start, judged by red and green
    // alone.
    for (int peak : {32, 112, 192}) {
        EXPECT_NE(entryOf(neon, peak - 31), black);
        EXPECT_NE(entryOf(neon, peak + 31), black);
        EXPECT_LT(channelOf(neon, peak - 31, 1) + channelOf(neon, peak - 31, 0), 6);
    }
}

// Both limits are reached, as the listed colours of table 13 show: red is 10 at entry 177 and 56
// at entry 110. Narrowing either limit would therefore fail.
TEST(StoredPalettes, ChromaKeepsItsComponentsBetweenTenAndFiftySix) {
    const Palette chroma = storedPalette(13);
    for (int i = 0; i < 768; ++i) {
        EXPECT_GE(chroma[i], 10) << "byte " << i;
        EXPECT_LE(chroma[i], 56) << "byte " << i;
    }
}

// The falling ramps: green alone in 16, grey in 23, a tinted grey in 21; and the rising
// near-grey ramp of 90.
TEST(StoredPalettes, RampsFallOneLevelEveryFourthEntry) {
    const Palette green = storedPalette(16);
    const Palette grey = storedPalette(23);
    const Palette tinted = storedPalette(21);
    for (int e = 1; e < 256; ++e) {
        // Integer division makes the steps: entry 2 gives 63 - 3 / 4 = 63 and entry 3 gives 63 - 4
        // / 4 = 62. The clamp matters at entry 255, where 256 / 4 = 64 would otherwise give -1.
        const int greenLevel = std::max(0, 63 - (e + 1) / 4); // 63 at 1 and 2, 0 from 251
        EXPECT_EQ(entryOf(green, e), (Rgb{0, greenLevel, 0})) << "table 16 entry " << e;
        const int greyLevel = std::max(0, 63 - (e - 1) / 4); // 63 at 1 to 4, 0 from 253
        EXPECT_EQ(entryOf(grey, e), (Rgb{greyLevel, greyLevel, greyLevel}))
            << "table 23 entry " << e;
        const Rgb t = entryOf(tinted, e);
        // Table 21 is judged by its brightest channel, which must follow the grey ramp exactly,
        // while the other two may lie at most 2 below it.
        const int high = std::max({t.red, t.green, t.blue});
        const int low = std::min({t.red, t.green, t.blue});
        EXPECT_LE(high - low, 2) << "table 21 entry " << e;
        EXPECT_EQ(high, greyLevel) << "table 21 entry " << e;
    }
    EXPECT_EQ(entryOf(green, 250), (Rgb{0, 1, 0}));
    const Palette rising = storedPalette(90);
    int tintedEntries = 0;
    for (int e = 0; e < 256; ++e) {
        const Rgb r = entryOf(rising, e);
        const int high = std::max({r.red, r.green, r.blue});
        const int low = std::min({r.red, r.green, r.blue});
        EXPECT_LE(high - low, 2) << "table 90 entry " << e;
        // Counts the entries that are not pure grey; the check after the loop needs at least one,
        // so a plain grey ramp would not pass as table 90.
        tintedEntries += high != low ? 1 : 0;
        if (e > 0) {
            // The brightest channel may stay level but not fall. As entry 1 must be black, this
            // forces entry 0 to be black too.
            EXPECT_GE(high, std::max({channelOf(rising, e - 1, 0), channelOf(rising, e - 1, 1),
                                      channelOf(rising, e - 1, 2)}))
                << "table 90 entry " << e;
        }
    }
    EXPECT_EQ(entryOf(rising, 1), black);
    EXPECT_GT(tintedEntries, 0);
}

TEST(StoredPalettes, TwentyFourInterleavesTwoRamps) {
    const Palette t = storedPalette(24);
    for (int e = 2; e <= 252; e += 2) {
        // The same colour serves two even entries in a row: 2 and 4 give quarter 0, 6 and 8 give
        // 1. At 252 quarter is 62, hence (0, 1, 62).
        const int quarter = (e - 2) / 4;
        EXPECT_EQ(entryOf(t, e), (Rgb{0, 63 - quarter, quarter})) << "entry " << e;
    }
    // Odd entries climb from red to yellow: green goes from 0 at entry 1 to 63 at entry 253, while
    // red stays at 60 or more and never falls. Entries 254 and 255 belong to neither ramp and are
    // checked in the listed colours.
    for (int e = 1; e <= 253; e += 2) {
        const Rgb c = entryOf(t, e);
        EXPECT_EQ(c.green, (e - 1) / 4) << "entry " << e;
        EXPECT_EQ(c.blue, 0) << "entry " << e;
        EXPECT_GE(c.red, 60) << "entry " << e;
        if (e > 1) {
            EXPECT_GE(c.red, channelOf(t, e - 2, 0)) << "entry " << e;
        }
    }
}

// Entries where a channel reaches a given value, and runs over which it only rises or falls.
struct ChannelPoint {
    int entry;
    int value;
};

// The two end values decide the direction, and level stretches are allowed. With equal ends the
// run counts as rising, which then means that the channel must not change at all.
void expectRun(const Palette &p, int channel, ChannelPoint from, ChannelPoint to, int table) {
    EXPECT_EQ(channelOf(p, from.entry, channel), from.value)
        << "table " << table << " entry " << from.entry;
    EXPECT_EQ(channelOf(p, to.entry, channel), to.value)
        << "table " << table << " entry " << to.entry;
    for (int e = from.entry; e < to.entry; ++e) {
        const int step = channelOf(p, e + 1, channel) - channelOf(p, e, channel);
        if (to.value >= from.value) {
            EXPECT_GE(step, 0) << "table " << table << " channel " << channel << " entry " << e;
        } else {
            EXPECT_LE(step, 0) << "table " << table << " channel " << channel << " entry " << e;
        }
    }
}

// Neighbouring points form the runs, so an inner point ends one run and starts the next; three
// points give two runs. Writing k + 1 < size keeps an empty list from wrapping the unsigned count.
void expectRuns(const Palette &p, int channel, const std::vector<ChannelPoint> &points, int table) {
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        expectRun(p, channel, points[k], points[k + 1], table);
    }
}

TEST(StoredPalettes, GreenWaveOverSlowRedAndBlue) {
    const Palette wave = storedPalette(67);
    // The crests of green move apart, with gaps of 10, 14, 24, 46 and 119 entries, and one of the
    // troughs below lies between each pair of neighbours.
    for (int crest : {1, 11, 25, 49, 95, 214}) {
        EXPECT_EQ(channelOf(wave, crest, 1), 63) << "entry " << crest;
    }
    for (int trough : {5, 17, 36, 68, 137}) {
        EXPECT_LE(channelOf(wave, trough, 1), 3) << "entry " << trough;
    }
    expectRuns(wave, 0, {{1, 0}, {204, 62}, {255, 19}}, 67);
    expectRuns(wave, 2, {{1, 33}, {74, 63}, {207, 1}, {255, 23}}, 67);
}

TEST(StoredPalettes, LandscapeLandKeepsRedSixteenWhileGreenFalls) {
    const Palette landscape = storedPalette(20);
    expectRuns(landscape, 1, {{100, 22}, {210, 0}}, 20);
    for (int e = 100; e <= 210; ++e) {
        EXPECT_EQ(channelOf(landscape, e, 0), 16) << "entry " << e;
        EXPECT_EQ(channelOf(landscape, e, 2), 0) << "entry " << e;
    }
    // This run starts at 211 because red jumps there from 16 to 50.
    expectRuns(landscape, 0, {{211, 50}, {255, 63}}, 20);
}

TEST(StoredPalettes, SwingingTablesEightyEightAndEightyNine) {
    const Palette even = storedPalette(88);
    for (int e = 1; e < 256; ++e) {
        // The line goes from 0 at entry 1 to 63 at entry 255. Halfway, at entry 128, it is 31.5,
        // so the tolerance of 1 accepts 31 or 32.
        const double line = 63.0 * (e - 1) / 254.0;
        EXPECT_LE(std::abs(channelOf(even, e, 0) - line), 1.0) << "table 88 entry " << e;
        EXPECT_LE(channelOf(even, e, 2), 62) << "table 88 entry " << e;
    }
    // Blue swings with a period of 102 entries: the crests centre on 30, 132 and 234 and the
    // troughs on 81 and 183, 51 entries further on.
    for (int crest : {28, 30, 32, 130, 132, 134, 232, 234, 236}) {
        EXPECT_EQ(channelOf(even, crest, 2), 62) << "table 88 entry " << crest;
    }
    for (int trough : {79, 81, 83, 181, 183, 185}) {
        EXPECT_EQ(channelOf(even, trough, 2), 0) << "table 88 entry " << trough;
    }
    expectRuns(even, 2, {{32, 62}, {79, 0}}, 88);
    expectRuns(even, 1, {{1, 32}, {71, 62}, {198, 0}, {255, 31}}, 88);

    const Palette uneven = storedPalette(89);
    expectRuns(uneven, 0, {{1, 0}, {255, 63}}, 89);
    double furthest = 0;
    for (int e = 1; e < 256; ++e) {
        furthest = std::max(furthest, std::abs(channelOf(uneven, e, 0) - 63.0 * (e - 1) / 254.0));
        EXPECT_GE(channelOf(uneven, e, 1), 1) << "table 89 entry " << e;
    }
    // Red in table 89 has the same ends as in table 88 and also never falls, but somewhere it must
    // stray more than 3 from the straight line; this tells the two tables apart.
    EXPECT_GT(furthest, 3.0);
    expectRuns(uneven, 1, {{28, 63}, {79, 1}, {130, 63}, {181, 1}, {232, 63}}, 89);
    // Green is 63 at 28 and at 232, so lower values at 27 and 233 show that the first crest
    // starts, and the last one ends, exactly there.
    EXPECT_LT(channelOf(uneven, 27, 1), 63);
    EXPECT_LT(channelOf(uneven, 233, 1), 63);
    expectRuns(uneven, 2, {{1, 33}, {47, 59}, {131, 13}, {208, 41}, {255, 32}}, 89);
}

// Entry 255 must lead back into entry 1, because a rotation turns entries 1 to 255 and leaves
// entry 0 alone. The limit of 2 is needed: in table 43 blue is 29 at entry 1 and 31 at entry 255.
TEST(StoredPalettes, ColourCirclesCloseOnThemselves) {
    for (int number : {37, 43, 49}) {
        const Palette circle = storedPalette(number);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_LE(std::abs(channelOf(circle, 255, channel) - channelOf(circle, 1, channel)), 2)
                << "table " << number;
        }
    }
}

} // namespace
