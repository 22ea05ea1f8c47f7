// Animated pictures as GIF and WebP files: frames of palette register numbers, each frame
// shown through its own palette, the colours widened from 6 to 8 bits as the PNG widens them.
// Both loop for ever.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The size of every frame, in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
};

// A GIF89a file made in memory: every frame a whole picture with its own colour table of 256
// colours, no transparency, the previous frame left in place; delays in hundredths of a second.
class GifAnimation {
  public:
    explicit GifAnimation(FrameSize size);
    ~GifAnimation();
    GifAnimation(const GifAnimation &) = delete;
    GifAnimation &operator=(const GifAnimation &) = delete;

    // `pixels` holds width x height register numbers, row by row. False once giflib failed.
    bool addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                  int delayHundredths);
    // The whole file; empty when giflib failed at any point.
    std::vector<std::uint8_t> finish();

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};

// A lossless animated WebP file made in memory with libwebp's animation encoder; durations
// in milliseconds.
class WebpAnimation {
  public:
    explicit WebpAnimation(FrameSize size);
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation &) = delete;
    WebpAnimation &operator=(const WebpAnimation &) = delete;

    bool addFrame(std::span<const std::uint8_t> pixels, const Palette &palette, int durationMs);
    std::vector<std::uint8_t> finish();

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
