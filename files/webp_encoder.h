// Animated WebP pictures that loop for ever.
#pragma once

#include "files/frame_size.h"
#include "platform/machine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// Writes bytes again at an offset of what the sink was given: false stops the work.
using ByteRewrite = std::function<bool(std::uint64_t offset, std::span<const std::uint8_t>)>;

// A lossless animated WebP file. Each frame after the first holds only the rectangle that
// changed, with the pixels that keep their colour see-through where that is shorter; every
// frame is a lossless picture of its own, made by libwebp on as many threads as asked, a few
// frames at a time, and written in order as they are made. Durations in milliseconds. The
// file is the same whatever the number of threads.
class WebpAnimation {
  public:
    // The file made in memory, for finish().
    explicit WebpAnimation(FrameSize size, unsigned threads = 1);
    // The file given to `sink` piece by piece, its length put in at the start by `rewrite`
    // when close() ends it.
    WebpAnimation(FrameSize size, unsigned threads, ByteSink sink, ByteRewrite rewrite);
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation &) = delete;
    WebpAnimation &operator=(const WebpAnimation &) = delete;

    // False once libwebp or the sink failed.
    bool addFrame(std::span<const std::uint8_t> pixels, const Palette &palette, int durationMs);
    // Ends the file: false once anything failed.
    bool close();
    // Ends the file made in memory and gives it whole; empty when anything failed.
    std::vector<std::uint8_t> finish();

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
