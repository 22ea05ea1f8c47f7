/*
 * Checks how the bytes a terminal sends become PC key entries, pairs of a character and a scan
 * code. KeyDecoder is fed bytes and asked for finished keys, while decodeCsi, decodeSs3,
 * decodeEscKey and decodeUtf8 are tested alone for how many bytes they take and which key they
 * give. Both levels have a flag that says whether more bytes can come: without it an unfinished
 * sequence waits, with it the sequence is settled as it stands. Results are compared as short
 * strings made by the two describe functions.
 */
#include "platform/host/keytable.h"
#include "platform/terminal/terminal_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terminal::KeyDecoder;

// Writes each key as character/scan code with a space after it, the last one included, so expected
// strings end in a space and no keys give an empty string. Keys without a character have 0 in
// front, as in 0/72 for cursor up.
std::string describe(const std::vector<KeyEntry> &keys) {
    std::string text;
    for (const KeyEntry key : keys) {
        text += std::to_string(key.character) + "/" + std::to_string(key.scanCode) + " ";
    }
    return text;
}

// Decodes a whole input at once. Passing true to take says that no more bytes come, so the decoder
// has to settle everything and may keep nothing back.
std::string decodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    std::vector<KeyEntry> keys = decoder.take(true);
    EXPECT_FALSE(decoder.pending());
    return describe(keys);
}

struct KeyCase {
    const char *name;
    // A std::string with an explicit length can carry a zero byte, which the Ctrl+Space case
    // needs.
    std::string bytes;
    std::string keys;
};

TEST(KeyDecoder, TerminalSequencesGiveThePcKeys) {
    // Some literals are split because a hex escape takes in every hex digit that follows: \x1b
    // directly before d would be read as one longer number. In sequences with a second number,
    // that number is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 1;3P is Alt+F1 and 1;5Q is
    // Ctrl+F2.
    const KeyCase cases[] = {
        {"letters keep their case", "aZ", "97/30 90/44 "},
        {"digits and signs", "5+-", "53/6 43/13 45/12 "},
        {"Enter as CR or LF", "\r\n", "13/28 13/28 "},
        {"Backspace as DEL or BS", std::string("\x7f\b"), "8/14 8/14 "},
        {"Tab", "\t", "9/15 "},
        {"Ctrl+letter", "\x01\x1a", "1/30 26/44 "},
        {"Ctrl+C", "\x03", "3/46 "},
        {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", "0/72 0/80 0/77 0/75 "},
        {"cursor keys, application mode", "\x1bOA\x1bOD", "0/72 0/75 "},
        {"Home and End", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1b[7~\x1b[8~",
         "0/71 0/79 0/71 0/79 0/71 0/71 0/79 "},
        {"Ins, Del, Page Up, Page Down", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0/82 0/83 0/73 0/81 "},
        {"F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "0/59 0/60 0/61 0/62 "},
        {"F1..F5 of the Linux console", "\x1b[[A\x1b[[E", "0/59 0/63 "},
        {"F5..F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         "0/63 0/64 0/65 0/66 0/67 0/68 "},
        {"F1 as a numbered sequence", "\x1b[11~", "0/59 "},
        {"Alt+F1 and Alt+F10", "\x1b[1;3P\x1b[21;3~", "0/104 0/113 "},
        {"Shift+F1 and Ctrl+F2", "\x1b[1;2P\x1b[1;5Q", "0/84 0/95 "},
        {"F11 and F12", "\x1b[23~\x1b[24~", "0/133 0/134 "},
        {"cursor keys with Shift, Ctrl and Alt", "\x1b[1;2A\x1b[1;5D\x1b[1;3B\x1b[3;5~\x1b[5;3~",
         "0/72 0/115 0/160 0/147 0/153 "},
        {"Alt+Space and Ctrl+Space", std::string("\x1b \0", 3), "32/57 32/57 "},
        {"Alt+letter is Esc then the letter",
         "\x1b"
         "d\x1bx\x1bn\x1bm\x1b"
         "D",
         "0/32 0/45 0/49 0/50 0/32 "},
        {"Alt+digit",
         "\x1b"
         "1\x1b"
         "0",
         "0/120 0/129 "},
        {"Alt+- and Alt+=", "\x1b-\x1b=", "0/130 0/131 "},
        {"Alt with a shifted sign is Alt with its key", "\x1b!\x1b+", "0/120 0/131 "},
        {"two Escs are two Esc keys", "\x1b\x1b", "27/1 27/1 "},
        {"Esc before a control key", "\x1b\t", "27/1 9/15 "},
        {"Alt+Enter does nothing", "\x1b\r", ""},
        {"mouse reports and paste marks are no keys", "\x1b[<0;3;4M\x1b[200~x\x1b[201~", "120/45 "},
        {"UTF-8 letters in code page 437", "\xc3\xa4\xc3\x9f", "132/0 225/0 "},
        {"characters the PC cannot show are dropped", "\xe2\x82\xac", ""},
        {"a character cut short leaves the key after it", "\xc3\x1b[A", "0/72 "},
    };
    for (const KeyCase &c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.name;
    }
}

// One decoder's answer: "wait" for more bytes, or the length taken and the key ("none" for
// bytes that make no key).
std::string describe(const terminal::DecodedKey &decoded) {
    // Length 0 is kept for waiting. Bytes that make no key still need a length above 0, or they
    // would never be passed over.
    if (decoded.length == 0) {
        return "wait";
    }
    const std::string key = decoded.key ? std::to_string(decoded.key->character) + "/" +
                                              std::to_string(decoded.key->scanCode)
                                        : "none";
    return std::to_string(decoded.length) + ": " + key;
}

struct DecoderCase {
    std::string bytes;
    bool complete; // no more bytes come
    const char *decoded;
};

// The decoders share one signature, so a function pointer lets one loop serve them all.
// PrintToString makes the escape bytes readable when a case fails.
void expectDecoded(terminal::DecodedKey (*decoder)(std::string_view, bool),
                   const std::vector<DecoderCase> &cases) {
    for (const DecoderCase &c : cases) {
        EXPECT_EQ(describe(decoder(c.bytes, c.complete)), c.decoded)
            << testing::PrintToString(c.bytes) << (c.complete ? ", complete" : "");
    }
}

TEST(KeyDecoder, ControlSequences) {
    // The length counts Esc and [ as well, so 1;5D takes 6 bytes and anything after its last
    // letter is left for the next key. An unknown but finished sequence is taken whole with no
    // key; if only its start were taken, the rest would come out as typed characters. Unfinished
    // input waits, and once no more bytes can come it is dropped, except that Esc [ alone becomes
    // Alt+[.
    expectDecoded(terminal::decodeCsi,
                  {
                      {"\x1b[A", false, "3: 0/72"},
                      {"\x1b[Dx\x1b[A", false, "3: 0/75"},      // the key's own bytes only
                      {"\x1b[1;5D", false, "6: 0/115"},         // Ctrl+Left
                      {"\x1b[;5D", false, "5: 0/115"},          // an empty first number
                      {"\x1b[3~", false, "4: 0/83"},            // Del
                      {"\x1b[3;5~", false, "6: 0/147"},         // Ctrl+Del
                      {"\x1b[24~", false, "5: 0/134"},          // F12
                      {"\x1b[1;3P", false, "6: 0/104"},         // Alt+F1
                      {"\x1b[Z", false, "3: 0/15"},             // Shift+Tab
                      {"\x1b[[A", false, "4: 0/59"},            // F1 of the Linux console
                      {"\x1b[[E", false, "4: 0/63"},            // F5 of the Linux console
                      {"\x1b[[1A", false, "5: none"},           // no such key
                      {"\x1b[16~", false, "5: none"},           // a gap between F5 and F6
                      {"\x1b[99999999999~", false, "14: none"}, // a number beyond every key
                      {"\x1b[<0;3;4M", false, "9: none"},       // a mouse report
                      {"\x1b[200~", false, "6: none"},          // a paste mark
                      {"\x1b[1;", false, "wait"},
                      {"\x1b[1;", true, "4: none"}, // cut short: dropped
                      {"\x1b[", false, "wait"},
                      {"\x1b[", true, "2: 0/26"}, // Alt+[
                      {"\x1b[[", true, "3: none"},
                  });
}

TEST(KeyDecoder, ThreeByteSequences) {
    // These sequences are exactly three bytes long, so the A after Esc O P is not touched. Two
    // bytes could still be the start of one, and they become Alt+O only when the input is
    // complete.
    expectDecoded(terminal::decodeSs3, {
                                           {"\x1bOP", false, "3: 0/59"},  // F1
                                           {"\x1bOS", false, "3: 0/62"},  // F4
                                           {"\x1bOA", false, "3: 0/72"},  // Up in application mode
                                           {"\x1bOH", false, "3: 0/71"},  // Home
                                           {"\x1bOM", false, "3: 13/28"}, // Enter on the keypad
                                           {"\x1bOx", false, "3: none"},
                                           {"\x1bOPA", false, "3: 0/59"},
                                           {"\x1bO", false, "wait"},
                                           {"\x1bO", true, "2: 0/24"}, // Alt+O
                                       });
}

TEST(KeyDecoder, EscAloneOrWithACharacter) {
    const std::string esc = "\x1b";
    // Length 2 joins Esc and the character into an Alt key; length 1 gives the Esc key and leaves
    // the next byte to be decoded by itself, as for a second Esc, a Tab or a UTF-8 character.
    // Alt+Enter takes both bytes although it makes no key, or an Enter would follow.
    expectDecoded(terminal::decodeEscKey, {
                                              {esc, false, "wait"},
                                              {esc, true, "1: 27/1"},
                                              {esc + "d", false, "2: 0/32"}, // Alt+D
                                              {esc + "X", false, "2: 0/45"},
                                              {esc + "5", false, "2: 0/124"},
                                              {esc + "\x7f", false, "2: 0/14"}, // Alt+Backspace
                                              {esc + " ", false, "2: 32/57"},   // Alt+Space
                                              {esc + "\r", false, "2: none"},   // Alt+Enter
                                              {esc + esc, false, "1: 27/1"},
                                              {esc + "\t", false, "1: 27/1"},
                                              {esc + "\xc3\xa4", false, "1: 27/1"},
                                          });
}

TEST(KeyDecoder, Utf8Characters) {
    // The first byte tells how many bytes belong to the character, and missing ones are waited
    // for. When a byte that cannot continue the character follows, only the broken start is
    // dropped: after 0xC3 the Esc stays and can still begin a key.
    expectDecoded(terminal::decodeUtf8, {
                                            {"\xc3\xa4", false, "2: 132/0"},    // ä
                                            {"\xce\xb1x", false, "2: 224/0"},   // α
                                            {"\xe2\x82\xac", false, "3: none"}, // €
                                            {"\xf0\x9f\x98\x80", false, "4: none"},
                                            {"\xc3", false, "wait"},
                                            {"\xe2\x82", false, "wait"},
                                            {"\xc3", true, "1: none"},
                                            {"\xc3\x1b", false, "1: none"}, // cut short
                                        });
}

TEST(KeyDecoder, AStartedSequenceWaitsForItsRest) {
    KeyDecoder decoder;
    decoder.feed("x\x1b");
    // The finished x comes out at once although an undecided byte follows it; only the Esc is held
    // back.
    EXPECT_EQ(describe(decoder.take(false)), "120/45 ");
    EXPECT_TRUE(decoder.pending()) << "a lone Esc may begin a sequence";
    decoder.feed("[");
    // Esc [ could already be Alt+[, but with more bytes possible it has to wait. The A then
    // completes cursor up.
    EXPECT_EQ(describe(decoder.take(false)), "");
    decoder.feed("A");
    EXPECT_EQ(describe(decoder.take(false)), "0/72 ");
    EXPECT_FALSE(decoder.pending());

    decoder.feed("\xc3");
    EXPECT_EQ(describe(decoder.take(false)), "");
    decoder.feed("\xa9");
    EXPECT_EQ(describe(decoder.take(false)), "130/0 ") << "é split between two reads";
}

TEST(KeyDecoder, WhatIsStillPendingWhenTheWaitEndsIsDecodedAsTyped) {
    const KeyCase cases[] = {
        {"a lone Esc is Esc", "\x1b", "27/1 "},
        {"Esc [ is Alt+[", "\x1b[", "0/26 "},
        {"Esc O is Alt+O", "\x1bO", "0/24 "},
        {"a sequence cut short is dropped", "\x1b[1;", ""},
    };
    for (const KeyCase &c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        // The first call must give nothing and keep the bytes, because the second gets no new
        // input and has only those to decode.
        EXPECT_EQ(describe(decoder.take(false)), "") << c.name;
        EXPECT_EQ(describe(decoder.take(true)), c.keys) << c.name;
        EXPECT_FALSE(decoder.pending()) << c.name;
    }
}

TEST(KeyDecoder, TypedCharactersGiveTheEntriesThatTheWindowGives) {
    const std::string texts[] = {
        "a",
        "Q",
        "\xc3\xa4\xc3\x9f",     // ä ß
        "\xce\xb1\xe2\x88\x9e", // α ∞
        "\xe2\x82\xac",         // € is dropped
        "x\xffy\xc3(",          // malformed bytes are dropped
        "\xf0\x9f\x98\x80!",    // so is a character beyond code page 437
    };
    // The expected keys are not written out: both paths must agree, so typing in a terminal and in
    // a window gives a program the same entries. In the malformed text 0xFF and the lone 0xC3
    // disappear, but x, y and ( remain.
    for (const std::string &text : texts) {
        EXPECT_EQ(decodeAll(text), describe(keyTextEntries(text, 0))) << text;
    }
    // Beyond ASCII no US key types the character, so the window's key position does not
    // count either.
    EXPECT_EQ(describe(keyTextEntries("\xc3\xa9", 3)), decodeAll("\xc3\xa9"));
}

} // namespace
