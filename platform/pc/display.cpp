// Display and colour-register services.
#include "platform/services.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t egaColours[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr std::uint8_t greyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five levels from a group's low to its high value, for the 24-step colour circles.
constexpr std::uint8_t circleLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

Palette makeDefaultDac() {
    Palette p{};
    for (int e = 0; e < 16; ++e) {
        std::copy_n(egaColours[e], 3, p.begin() + 3 * e);
    }
    for (int e = 0; e < 16; ++e) {
        std::fill_n(p.begin() + 3 * (16 + e), 3, greyRamp[e]);
    }
    // The colour circle runs blue, magenta, red, yellow, green, cyan and back to blue:
    // red rises over steps 0..4 and falls over 12..16; green and blue follow the same
    // course 8 steps later and 8 steps earlier.
    static constexpr int red[24] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                    4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int g = 0; g < 9; ++g) {
        for (int s = 0; s < 24; ++s) {
            const int r = red[s];
            const int gr = red[(s + 16) % 24];
            const int b = red[(s + 8) % 24];
            const int e = 32 + 24 * g + s;
            p[3 * e] = circleLevels[g][r];
            p[3 * e + 1] = circleLevels[g][gr];
            p[3 * e + 2] = circleLevels[g][b];
        }
    }
    return p;
}

} // namespace

const Palette &defaultDac() {
    static const Palette dac = makeDefaultDac();
    return dac;
}

void setVideoMode(int modeNumber) {
    Machine &m = machine();
    if ((modeNumber & 0x7F) == graphicsMode) {
        m.mode = DisplayMode::graphics;
        m.dac = defaultDac();
        if ((modeNumber & 0x80) == 0) {
            m.frameBuffer.fill(0);
        }
    } else {
        textMode();
    }
    m.pollEvents();
}

namespace {
// The vertical blank of the 70 Hz mode lasts about 1.4 ms, long enough to load all 256
// colour registers once; a retrace counts as in progress until that is done.
constexpr std::int64_t verticalBlank = 1430;

std::int64_t retraceIndexAt(std::int64_t micros) {
    return micros * retracesPerSecond / 1'000'000;
}

std::int64_t retraceStart(std::int64_t index) {
    return (index * 1'000'000 + retracesPerSecond - 1) / retracesPerSecond;
}

void meetRetrace(Machine &m, std::int64_t index) {
    m.retraceIndex = index;
    m.registersInRetrace = 0;
}

// A retrace is met by the first wait that sees it while its blank lasts, or that slept until
// it (however late the sleep ended); from then on it counts as in progress until one whole
// palette has been loaded in it, so a late wake-up never costs a frame.
bool retraceInProgress(Machine &m, std::int64_t now) {
    const std::int64_t index = retraceIndexAt(now);
    if (index != m.retraceIndex) {
        if (now - retraceStart(index) >= verticalBlank) {
            return false;
        }
        meetRetrace(m, index);
    }
    return m.registersInRetrace < 256;
}
} // namespace

void uploadDac(int first, int count, const std::uint8_t *table) {
    Machine &m = machine();
    first = std::clamp(first, 0, 256);
    count = std::clamp(count, 0, 256 - first);
    std::memcpy(m.dac.data() + 3 * first, table, static_cast<std::size_t>(3 * count));
    if (retraceIndexAt(m.nowMicros()) == m.retraceIndex) {
        m.registersInRetrace += count;
    }
    m.pollEvents();
}

void waitRetrace() {
    Machine &m = machine();
    m.pollEvents();
    for (;;) {
        const std::int64_t now = m.nowMicros();
        if (retraceInProgress(m, now)) {
            return;
        }
        const std::int64_t next = retraceIndexAt(now) + 1;
        sleepUntil(retraceStart(next));
        if (retraceIndexAt(m.nowMicros()) == next) {
            meetRetrace(m, next);
            return;
        }
    }
}

FrameBuffer &frameBuffer() {
    return machine().frameBuffer;
}
