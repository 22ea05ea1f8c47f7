// The terminal backend on a pseudo-terminal: the test holds the terminal's other side,
// types keys into it and reads what the program shows.
#include "platform/services.h"
#include "platform/terminal/terminal_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Opens a pseudo-terminal of 40 columns by 12 rows for each test. The backend gets the slave end
// for both input and output, while type() and shown() work on the master end as the user's
// keyboard and screen would. The settings read in SetUp are what settingsAsBefore() compares with
// later.
class PseudoTerminal : public ::testing::Test {
  protected:
    int master = -1;
    int slave = -1;
    termios original{};

    void SetUp() override {
        winsize size{};
        size.ws_col = 40;
        size.ws_row = 12;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            GTEST_SKIP() << "no pseudo-terminal can be opened here (" << std::strerror(errno)
                         << "): /dev/pts is not mounted in a bare chroot";
        }
        // Without O_NONBLOCK the read in shown() would wait for more output once it had taken
        // everything, and the test would hang.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        ASSERT_EQ(tcgetattr(slave, &original), 0);
    }
    void TearDown() override {
        setMachine(nullptr);
        close(slave);
        close(master);
    }

    // The returned pointer owns the machine; setMachine gets only its address, so that free
    // functions such as readKey and keyPressed work on it.
    std::unique_ptr<Machine> open(const char *colorterm = "truecolor") {
        std::string reason;
        std::unique_ptr<Machine> m = openTerminalMachine(slave, slave, colorterm, reason);
        EXPECT_TRUE(m) << reason;
        if (m) {
            setMachine(m.get());
        }
        return m;
    }

    void type(std::string_view bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Everything the program has sent so far.
    std::string shown() const {
        std::string all;
        char buffer[4096];
        for (;;) {
            // Reading takes the bytes out, so a later call returns only what was sent since. A
            // count of -1 for an empty terminal ends the loop just as end of file does.
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) {
                return all;
            }
            all.append(buffer, static_cast<std::size_t>(count));
        }
    }

    bool settingsAsBefore() const {
        termios now{};
        tcgetattr(slave, &now);
        return now.c_iflag == original.c_iflag && now.c_oflag == original.c_oflag &&
               now.c_lflag == original.c_lflag && now.c_cflag == original.c_cflag &&
               now.c_cc[VMIN] == original.c_cc[VMIN] && now.c_cc[VTIME] == original.c_cc[VTIME];
    }
};

// Waits, as readKey does, until a key arrives; gives up after a few seconds of machine time.
bool keyArrives(Machine &m) {
    const std::int64_t giveUp = m.nowMicros() + 5'000'000;
    while (!keyPressed()) {
        if (m.nowMicros() > giveUp) {
            return false;
        }
        m.waitForEvent(giveUp);
    }
    return true;
}

TEST_F(PseudoTerminal, TakesTheTerminalRawAndGivesItBackAsItWas) {
    {
        auto m = open();
        ASSERT_TRUE(m);
        termios raw{};
        tcgetattr(slave, &raw);
        // Raw input means no line assembly, no echo and no signals from keys: Ctrl+C must arrive
        // as the byte 3.
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_NE(shown().find("\x1b[?1049h"), std::string::npos) << "alternate screen";
        m->ending(0);
        EXPECT_TRUE(settingsAsBefore());
        const std::string last = shown();
        EXPECT_NE(last.find("\x1b[?25h\x1b[?1049l"), std::string::npos)
            << "cursor shown and normal screen back";
        m->ending(0);
        EXPECT_EQ(shown(), "") << "given back once";
    }
    EXPECT_TRUE(settingsAsBefore());
}

TEST_F(PseudoTerminal, KeysArriveInTheKeyboardBuffer) {
    auto m = open();
    ASSERT_TRUE(m);
    type("q\x1b[A\x1b[21~\x1bx\r");
    ASSERT_TRUE(keyArrives(*m));
    // Keys without a character take two reads, 0 and then a scan code: Up is 0 72, F10 is 0 68 and
    // Alt+X, sent as Esc and x, is 0 45. Plain q and Enter take one.
    const std::uint8_t expected[] = {'q', 0, 72, 0, 68, 0, 45, 13};
    for (const std::uint8_t code : expected) {
        EXPECT_EQ(readKey(), code);
    }
    EXPECT_FALSE(keyPressed());
}

TEST_F(PseudoTerminal, ALoneEscIsEscOnceTheShortWaitHasPassed) {
    auto m = open();
    ASSERT_TRUE(m);
    // Esc is also the first byte of the arrow and function keys' sequences, so it can count as a
    // key of its own only when nothing follows it.
    type("\x1b");
    ASSERT_TRUE(keyArrives(*m));
    KeyEntry key;
    ASSERT_TRUE(peekKey(key));
    EXPECT_EQ(key.character, 27);
    EXPECT_EQ(key.scanCode, 1);
}

void waitForKeys() {
    for (;;) {
        readKey();
    }
}

TEST_F(PseudoTerminal, CtrlCEndsTheProgramAndRestoresTheTerminal) {
    auto m = open();
    ASSERT_TRUE(m);
    type("ab\x03");
    // waitForKeys never returns, so only the Ctrl+C byte can end this run; 130 is 128 plus
    // SIGINT's number 2.
    EXPECT_EQ(runProgram(*m, {}, waitForKeys), 130);
    EXPECT_TRUE(settingsAsBefore());
}

void drawAndWait() {
    setVideoMode(graphicsMode);
    // Colour components run from 0 to 63, and full red 63 becomes 255 in the 24-bit output that
    // the test looks for.
    const std::uint8_t red[3] = {63, 0, 0};
    uploadDac(5, 1, red);
    std::fill(frameBuffer().begin(), frameBuffer().end(), std::uint8_t{5});
    sleepUntil(clockMicros() + 100'000); // long enough for a frame to be shown
    for (;;) {
        if (readKey() == 27) {
            textMode();
            writeText("bye");
            halt(0);
        }
    }
}

TEST_F(PseudoTerminal, ShowsGraphicsAsHalfBlocksWhileItWaitsAndEndsInText) {
    auto m = open();
    ASSERT_TRUE(m);
    // Both keys are typed before the program starts: drawAndWait discards the z and leaves on the
    // Esc.
    type("z\x1b");
    EXPECT_EQ(runProgram(*m, {}, drawAndWait), 0);
    const std::string output = shown();
    EXPECT_NE(output.find("\x1b[?25l"), std::string::npos) << "no cursor in graphics";
    EXPECT_NE(output.find("48;2;255;0;0m"), std::string::npos) << "the red picture, 24-bit";
    EXPECT_TRUE(settingsAsBefore());
    EXPECT_EQ(m->mode, DisplayMode::text);
    EXPECT_EQ(m->textCells[0].character, 'b');
}

TEST_F(PseudoTerminal, FallsBackTo256ColoursWithoutTrueColour) {
    auto m = open("");
    ASSERT_TRUE(m);
    type("\x1b");
    EXPECT_EQ(runProgram(*m, {}, drawAndWait), 0);
    const std::string output = shown();
    // Index 196 is pure red in the 6x6x6 colour cube: 16 + 36 * 5 + 6 * 0 + 0.
    EXPECT_NE(output.find("48;5;196m"), std::string::npos);
    EXPECT_EQ(output.find(";2;"), std::string::npos) << "no 24-bit colour";
}

} // namespace
