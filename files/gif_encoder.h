// Animated GIF pictures that loop for ever.
#pragma once

#include "files/frame_size.h"
#include "platform/machine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// A GIF89a file, written frame by frame as the frames come. Each frame after the first holds
// only the rectangle that changed, with the pixels that keep their colour see-through where
// that makes the code shorter; a frame whose colours are not the first frame's has a colour
// table of its own. Only the registers that the frames use have colours in the tables, so the
// codes are as short as they can be; the image data of a frame whose indices are those of an
// earlier one is that frame's, not made again. Delays in hundredths of a second.
class GifAnimation {
  public:
    // The file made in memory, for finish().
    explicit GifAnimation(FrameSize size);
    // The file given to `sink` piece by piece, ended by close().
    GifAnimation(FrameSize size, ByteSink sink);
    ~GifAnimation();
    GifAnimation(const GifAnimation &) = delete;
    GifAnimation &operator=(const GifAnimation &) = delete;

    // Before the first frame: the registers that some frame shows (all 256 when not told),
    // and every colour that some frame shows (0xRRGGBB; the first frame's colours when not
    // told, or when there are more than 256), which make the global colour table.
    void useColours(const std::array<bool, 256> &used, const std::vector<std::uint32_t> &colours);
    // `pixels` holds width x height register numbers, row by row. False once the sink failed.
    bool addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                  int delayHundredths);
    // Ends the file: false once anything failed.
    bool close();
    // Ends the file made in memory and gives it whole; empty when anything failed.
    std::vector<std::uint8_t> finish();

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
