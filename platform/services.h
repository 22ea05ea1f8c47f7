// The machine services that both programs use: display and colour registers, text
// console, keyboard, timer, clock, random numbers, command line and program end.
// Each works on the current machine (machine.h).
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- display and colour registers ----

constexpr int graphicsMode = 0x13;           // 320x200, 256 colours, screen cleared
constexpr int graphicsModeKeepMemory = 0x93; // the same, frame buffer kept
constexpr int textModeNumber = 3;            // 80x25 colour text

// Graphics modes set the colour registers back to the default colours.
void setVideoMode(int modeNumber);
// Loads registers first..first+count-1 from `table` (count x 3 bytes, red, green, blue).
void uploadDac(int first, int count, const std::uint8_t *table);
// Returns as soon as a vertical retrace is in progress (about 70 a second).
void waitRetrace();
FrameBuffer &frameBuffer();
const Palette &defaultDac();

// ---- text console ----

void textMode();
void clearScreen();
void textColor(int color);
void textBackground(int color);
void writeText(std::string_view text);
void writeText(std::int32_t value);
void writeText(double value, int decimals);
void writeBool(bool value); // "TRUE" or "FALSE"
void writeLine();
void writeLine(std::string_view text);
void writeLine(std::int32_t value);
// An echoed line of at most 126 characters: Enter ends it, Backspace removes one
// character, Esc all of them; other control characters (127 included) are ignored.
std::string readLine();
void gotoXY(int column, int row); // 1-based, as the console counts

// ---- keyboard ----

bool keyPressed();
// Waits for a key and removes it: its character, or 0 and at the next call the scan
// code for an extended key. An entry of two zero bytes reads as 3.
std::uint8_t readKey();
// Waits until a key is there, without taking it.
void waitForKey();
// Whether a key waits; its character and scan code, not removed.
bool peekKey(KeyEntry &key);
// The 32 bytes of the keyboard buffer's storage.
std::uint8_t &keyboardStoreByte(int offset);

// ---- timer, clock and waits ----

TickHandler getIntVec();
void setIntVec(TickHandler handler);
// Sleeps until the next timer tick may have come.
void waitForInterrupt();
void busyWaitUnit();
std::int64_t clockMicros();
void sleepUntil(std::int64_t clockTime);
// Sleeps until the next event (a key, a change of the window or the terminal) or until the
// clock reaches `clockTime`, whichever comes first.
void sleepUntilEvent(std::int64_t clockTime);

// ---- random numbers ----

void randomize();
void setRandSeed(std::uint32_t seed);
std::uint32_t randSeed();
// An integer 0..n-1, n taken as unsigned 16-bit; 0 gives 0.
std::int32_t random(std::uint16_t n);
double randomReal(); // [0, 1)

// ---- command line and program end ----

int paramCount();
std::string paramStr(int index); // from 1; empty past the last
// The words of a host program's command line, in UTF-8, after the program's name. On Windows
// the words are taken from the wide-character command line, so that names outside the
// current code page arrive intact; elsewhere they are argv as it is.
std::vector<std::string> programArguments(int argc, char **argv);

// ---- files ----

// Whether anything has this name: a file, a folder, a device or a dangling link.
bool nameTaken(const std::string &name);

// ---- text ----

// Text in the PC's character set (code page 437) as UTF-8, the host's text: a name typed at
// a prompt as the host's file names are written.
std::string pcTextAsUtf8(std::string_view text);

[[noreturn]] void halt(int exitCode);
// "Runtime error " code " at " place "." and that code as exit code.
[[noreturn]] void runtimeError(int code);
