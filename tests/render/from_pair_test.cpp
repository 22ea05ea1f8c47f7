// render --from: a saved pair named by its base or by one of its files, turned into a PNG of
// the screen's size or of any size (a file manager's thumbnail).
#include "files/picture_files.h"
#include "platform/colours.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

using namespace render_test;

class RenderFromPair : public ScratchFolder {
  protected:
    FrameBuffer screen{};
    Palette palette{};

    void SetUp() override {
        ScratchFolder::SetUp();
        // Blocks of 10 by 10 pixels, each its own register: where a pixel came from shows.
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                screen[static_cast<std::size_t>(y * screenWidth + x)] =
                    static_cast<std::uint8_t>((x / 10 + y / 10 * 32) % 256);
            }
        }
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
        }
        putFile("pic.bld", pixelFileBytes(screen));
        putFile("pic.plt", paletteFileBytes(palette));
    }

    std::uint8_t screenAt(int x, int y) const {
        return screen[static_cast<std::size_t>(y * screenWidth + x)];
    }
};

TEST_F(RenderFromPair, EitherFileOfThePairNamesIt) {
    for (const char *named : {"pic", "pic.bld", "pic.plt"}) {
        const RenderRun run = render({"--from", named, "--png", "p.png", "--png-size", "raw"});
        ASSERT_EQ(run.code, renderOk) << named << ": " << run.err;
        const PngImage png = readPng("p.png");
        ASSERT_TRUE(png.ok) << named;
        EXPECT_EQ(png.width, 320u);
        EXPECT_EQ(png.rows[199][319], screenAt(319, 199)) << named;
    }
    const RenderRun missing = render({"--from", "none.bld", "--png", "p.png"});
    EXPECT_EQ(missing.code, renderUsageError);
    EXPECT_EQ(missing.err, "render: .plt file not found: none.bld.plt\n");
}

// Each pixel of the picture is the screen's pixel under its centre, the screen shown 4:3.
TEST_F(RenderFromPair, AnySizeShowsTheScreenAsTheMonitorDoes) {
    const struct {
        const char *size;
        png_uint_32 width, height;
        struct {
            int x, y, screenX, screenY;
        } samples[3];
    } cases[] = {
        // 0.8 of 320x240: each screen row 0.96 pixels tall.
        {"256x192", 256, 192, {{0, 0, 0, 0}, {255, 191, 319, 199}, {128, 96, 160, 100}}},
        // A square is the middle of the 240x200 cover: its left edge shows column 40.
        {"200x200", 200, 200, {{0, 0, 40, 0}, {199, 199, 279, 199}, {100, 100, 160, 100}}},
        // Twice the screen's width: each screen pixel 2 wide and 2.4 tall.
        {"640x480", 640, 480, {{1, 2, 0, 0}, {639, 479, 319, 199}, {3, 5, 1, 2}}},
    };
    for (const auto &c : cases) {
        const RenderRun run = render({"--from", "pic.bld", "--png", "t.png", "--size", c.size});
        ASSERT_EQ(run.code, renderOk) << c.size << ": " << run.err;
        EXPECT_EQ(run.out, "");
        const PngImage png = readPng("t.png");
        ASSERT_TRUE(png.ok) << c.size;
        EXPECT_EQ(png.width, c.width) << c.size;
        EXPECT_EQ(png.height, c.height) << c.size;
        EXPECT_FALSE(png.hasPhys && png.physX != png.physY) << c.size << ": square pixels";
        ASSERT_EQ(png.plte.size(), 256u);
        EXPECT_EQ(png.plte[33].red, widenComponent(palette[99])) << "the pair's own colours";
        for (const auto &s : c.samples) {
            EXPECT_EQ(png.rows[static_cast<std::size_t>(s.y)][static_cast<std::size_t>(s.x)],
                      screenAt(s.screenX, s.screenY))
                << c.size << " at " << s.x << "," << s.y;
        }
    }
}

} // namespace
