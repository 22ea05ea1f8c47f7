// How long a large picture and its animations will take, and how much memory: told before
// the work starts, so that nobody waits for minutes without a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The work of one run at a larger size.
struct FineJob {
    std::int64_t width = 0; // the picture drawn
    std::int64_t height = 0;
    std::int64_t animationPixels = 0; // of each animation frame (4:3 stretches the rows)
    int frames = 0;                   // of each animation
    bool png = false;
    bool gif = false;
    bool webp = false;
    unsigned threads = 1;
};

struct JobCost {
    double seconds = 0;
    std::uint64_t memory = 0; // bytes at the peak
};

// The cost on a machine of this kind, from measured rates: the drawing and the PNG go by the
// picture's points, the GIF and the WebP by one frame's (a colour turn is coded once), and
// the WebP's copies of that coding by every frame's.
JobCost estimateCost(const FineJob &job);

// The line that tells of a job expected to take over a minute, or over half the machine's
// `memory` (0: unknown): "render: a large job: ..."; none for a smaller one.
std::optional<std::string> largeJobLine(const FineJob &job, std::uint64_t memory);

// What a job is, for the line that says there was not enough memory for it: "a 20480x12800
// picture with a GIF of 255 frames".
std::string jobDescription(const FineJob &job);
