// Animated GIF pictures that loop for ever.
#pragma once

#include "files/frame_size.h"
#include "platform/machine.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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
