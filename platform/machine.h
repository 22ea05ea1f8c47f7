// The PC that both programs run on: the state of its display, colour registers,
// text console, keyboard buffer, timer and random generator, held in memory, and the
// few things that only a host (a window, a terminal, or a test) can provide.
//
// The programs never use this class directly: they call the services of services.h,
// which work on the current machine. Backends derive from it and show its state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int frameBufferSize = screenWidth * screenHeight;
constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int keyboardStoreSize = 32; // 16 entries of character and scan code

// 256 colour registers of red, green and blue, each 0..63, in register order.
using Palette = std::array<std::uint8_t, 768>;
using FrameBuffer = std::array<std::uint8_t, frameBufferSize>;

enum class DisplayMode { text, graphics };

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07; // low nibble foreground, bits 4..6 background
    bool operator==(const TextCell &) const = default;
};

struct KeyEntry {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;
};

using TickHandler = void (*)();

// Thrown by halt and by a run-time failure; the program's entry catches it.
struct ProgramEnd {
    int exitCode;
};

constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();
constexpr double ticksPerSecond = 1193182.0 / 65536.0; // about 18.2
constexpr int retracesPerSecond = 70;

class Machine {
  public:
    Machine();
    virtual ~Machine() = default;
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // ---- state that every backend shares ----
    FrameBuffer frameBuffer{};
    Palette dac{};
    DisplayMode mode = DisplayMode::text;

    std::array<TextCell, textColumns * textRows> textCells{};
    int cursorRow = 0;
    int cursorColumn = 0;
    std::uint8_t textAttribute = 0x07;

    // The BIOS keyboard buffer: a ring of 16 two-byte entries. Head and tail are byte
    // offsets into the store; the buffer is empty when they are equal, so it holds 15 keys.
    std::array<std::uint8_t, keyboardStoreSize> keyboardStore{};
    int keyHead = 0;
    int keyTail = 0;
    int pendingScanCode = -1; // second half of an extended key already read

    std::uint32_t randSeed = 0;
    std::vector<std::string> params; // command-line words, params[0] is the first

    // Read by the timer signal, so it is a lock-free atomic.
    std::atomic<TickHandler> tickHandler{nullptr};

    // Retrace accounting: the index of the retrace in progress and how many colour
    // registers have been sent during it.
    std::int64_t retraceIndex = -1;
    int registersInRetrace = 0;

    // Text written by run-time failure lines and notes meant for standard error.
    std::string errorOutput;

    // Adds a key typed on the host to the keyboard buffer; dropped when the buffer is full.
    bool pushKey(KeyEntry key);

    // ---- what a backend provides ----

    // Takes the host's pending events (keys, window changes) and shows the screen when a
    // frame is due. Never blocks.
    virtual void pollEvents() = 0;
    // Blocks until a host event arrives or the clock reaches `deadline` (microseconds of
    // nowMicros), whichever comes first. May return early.
    virtual void waitForEvent(std::int64_t deadline) = 0;
    // Monotonic clock in microseconds.
    virtual std::int64_t nowMicros() = 0;
    // Hundredths of a second since midnight, as the DOS clock gives them.
    virtual std::int64_t timeOfDayHundredths() = 0;
    // Starts or stops delivering timer ticks to tickHandler.
    virtual void startTicks() = 0;
    virtual void stopTicks() = 0;
    // Sleeps until the next interrupt (a timer tick) may have arrived.
    virtual void idle() = 0;
    // One busy-wait unit: a memory-held 16-bit counter counted from 0 to 100.
    virtual void busyWaitUnit();
    // Called once when the program ends, before the exception leaves the program.
    virtual void ending(int exitCode);
};

// The machine that the services work on.
Machine &machine();
Machine *currentMachine(); // null when there is none
void setMachine(Machine *m);

// Counts a memory-held 16-bit counter from 0 up to `limit`; the unit of every busy wait.
void countUpTo(std::uint16_t limit);

// Runs `program` on the machine with these command-line words and returns its exit code:
// 0 when it returns, or the code it ended with (halt, a run-time failure, the host).
int runProgram(Machine &m, const std::vector<std::string> &params, void (*program)());

// The text screen as it stands: rows without trailing blanks, trailing empty rows left
// out; with ANSI colours when `colours` is set.
std::string textScreenImage(const Machine &m, bool colours);
