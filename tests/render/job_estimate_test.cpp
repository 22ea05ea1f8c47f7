// The line told before a job of minutes or of much of the machine's memory.
#include "render/job_estimate.h"

#include <gtest/gtest.h>

namespace {

// Builds jobs from a few numbers and checks when largeJobLine gives a line and how that line and
// jobDescription are worded. The animation is given 6/5 of the picture's pixels, the 4:3 shape of
// the screen: 320x200 is 64,000 pixels and becomes 76,800, which is 320x240. Multiplying before
// dividing keeps the integer result exact.
FineJob job(std::int64_t width, std::int64_t height, bool gif, bool webp, int frames) {
    FineJob j{width, height};
    j.animationPixels = width * height * 6 / 5;
    j.frames = frames;
    j.png = true;
    j.gif = gif;
    j.webp = webp;
    j.threads = 2;
    return j;
}

TEST(JobEstimate, OnlyALongOrLargeJobIsToldOf) {
    constexpr std::uint64_t gigabyte = 1000000000;
    const struct {
        const char *what;
        FineJob job;
        // Zero stands for an unknown amount, and then a moderate job stays unannounced.
        std::uint64_t memory;
        bool told;
    } cases[] = {
        {"the screen's size", job(320, 200, true, true, 255), 8 * gigabyte, false},
        {"a large PNG alone", job(7680, 4320, false, false, 0), 8 * gigabyte, false},
        {"a GIF at scale 8", job(2560, 1600, true, false, 255), 8 * gigabyte, false},
        {"a GIF at scale 64", job(20480, 12800, true, false, 255), 64 * gigabyte, true},
        {"a WebP at 1920x1200", job(1920, 1200, false, true, 255), 8 * gigabyte, false},
        {"a WebP at scale 64", job(20480, 12800, false, true, 255), 64 * gigabyte, true},
        {"more than half the memory", job(7680, 4320, true, false, 255), 200'000'000, true},
        {"memory not known", job(2560, 1600, true, false, 255), 0, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(largeJobLine(c.job, c.memory).has_value(), c.told) << c.what;
    }
}

TEST(JobEstimate, TheLineSaysTheSizeTheTimeAndTheMemory) {
    // With the memory unknown, the job's own size is enough to bring the line.
    const auto line = largeJobLine(job(20480, 12800, true, true, 255), 0);
    ASSERT_TRUE(line);
    // Only the two ends of the line are fixed, so the estimated figures between them can be tuned
    // without touching this test.
    EXPECT_TRUE(line->starts_with(
        "render: a large job: a 20480x12800 picture with a GIF and a WebP of 255 frames, about "))
        << *line;
    EXPECT_TRUE(line->ends_with(" GB of memory")) << *line;
    EXPECT_EQ(jobDescription(job(640, 400, false, false, 0)), "a 640x400 picture");
    // With zero frames the description leaves out the frame count.
    EXPECT_EQ(jobDescription(job(640, 400, true, false, 0)), "a 640x400 picture with a GIF");
}

} // namespace
