// Animated WebP pictures that loop for ever.
#pragma once

#include "files/frame_size.h"
#include "platform/machine.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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
