// The window backend on SDL's off-screen video driver: it opens, shows both modes,
// waits, and ends cleanly on a signal and at the program's end.
#include "platform/services.h"
#include "platform/window/window_backend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

struct WindowMachineTest : ::testing::Test {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        setMachine(nullptr);
    }
    std::unique_ptr<Machine> open() {
        std::string reason;
        auto window = openWindowMachine({"window test", "org.example.windowtest"}, reason);
        EXPECT_NE(window, nullptr) << reason;
        return window;
    }
};

TEST_F(WindowMachineTest, SaysWhyWhenNoDisplayCanBeOpened) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string reason;
    EXPECT_EQ(openWindowMachine({"window test", "org.example.windowtest"}, reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

TEST_F(WindowMachineTest, ShowsBothModesAndEndsWithTheProgram) {
    for (int run = 0; run < 2; ++run) { // the window closes at the end and opens again
        auto window = open();
        ASSERT_NE(window, nullptr);
        const int code = runProgram(*window, {}, [] {
            setVideoMode(graphicsMode);
            frameBuffer()[100] = 40;
            const std::uint8_t white[3] = {63, 63, 63};
            uploadDac(40, 1, white);
            sleepUntil(clockMicros() + 40'000); // long enough for two pictures
            textMode();
            writeLine("text on the window");
            waitRetrace();
            if (keyPressed()) {
                halt(3);
            }
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(window->mode, DisplayMode::text);
        EXPECT_EQ(textScreenImage(*window, false), "text on the window\n");
    }
}

TEST_F(WindowMachineTest, TerminationSignalsEndTheProgramCleanly) {
    for (const int signal : {SIGINT, SIGTERM}) {
        auto window = open();
        ASSERT_NE(window, nullptr);
        static int raised;
        raised = signal;
        const int code = runProgram(*window, {}, [] {
            std::raise(raised);
            readKey(); // would wait for ever: the signal ends the program first
        });
        EXPECT_EQ(code, 128 + signal);
        window->pollEvents(); // harmless once the window is closed
    }
}

} // namespace
