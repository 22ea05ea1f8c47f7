// The PNG is made with libpng, one row at a time. libpng reports errors by a long jump back
// into writePng, so the code between setjmp and the end of the writing keeps no object whose
// destructor the jump would skip.
#include "files/png_output.h"

#include "platform/colours.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <new>

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    const auto *sink = static_cast<const PngSink *>(png_get_io_ptr(png));
    if (!(*sink)(std::span<const std::uint8_t>(data, length))) {
        png_error(png, "cannot take the bytes");
    }
}

void flushNothing(png_structp) {}

// The caller names a failure in its own one line, so libpng's own words are never printed:
// an error only ends the writing, and a warning changes nothing that is written.
[[noreturn]] void endQuietly(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

std::array<png_color, 256> plteOf(const Palette &palette) {
    std::array<png_color, 256> colours{};
    for (std::size_t r = 0; r < colours.size(); ++r) {
        colours[r].red = widenComponent(palette[3 * r]);
        colours[r].green = widenComponent(palette[3 * r + 1]);
        colours[r].blue = widenComponent(palette[3 * r + 2]);
    }
    return colours;
}

int acrossOf(PngSize size) {
    return size == PngSize::fourThree ? fourThreePixelWidth : 1;
}

int downOf(PngSize size) {
    return size == PngSize::fourThree ? fourThreePixelHeight : 1;
}

// Picture row y widened to the PNG's row: each pixel repeated `across` times, from the end
// backwards so that the picture's row can be made in the same buffer.
void widenRow(std::vector<png_byte> &row, std::uint32_t width, int across) {
    for (std::size_t x = width; x-- > 0;) {
        for (int k = across; k-- > 0;) {
            row[x * static_cast<std::size_t>(across) + static_cast<std::size_t>(k)] = row[x];
        }
    }
}

struct Writing {
    const PictureRows &picture;
    const std::array<png_color, 256> &colours;
    PngSize size;
    int across, down; // PNG pixels a picture pixel
    const std::function<void(double)> &progress;
    std::vector<png_byte> &row;
};

// Everything libpng does; false when it reported an error.
bool writeRows(png_structp png, png_infop info, const Writing &w, const PngSink &sink) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, const_cast<PngSink *>(&sink), appendBytes, flushNothing);
    png_set_IHDR(png, info, w.picture.width * static_cast<png_uint_32>(w.across),
                 w.picture.height * static_cast<png_uint_32>(w.down), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, w.colours.data(), static_cast<int>(w.colours.size()));
    if (w.size == PngSize::raw) {
        png_set_pHYs(png, info, rawPixelsPerUnitAcross, rawPixelsPerUnitDown,
                     PNG_RESOLUTION_UNKNOWN);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < w.picture.height; ++y) {
        w.picture.row(y, w.row.data());
        widenRow(w.row, w.picture.width, w.across);
        for (int k = 0; k < w.down; ++k) {
            png_write_row(png, w.row.data());
        }
        if (w.progress) {
            w.progress(static_cast<double>(y + 1) / w.picture.height);
        }
    }
    png_write_end(png, info);
    return true;
}

} // namespace

bool writePng(const PictureRows &picture, const Palette &palette, PngSize size, const PngSink &sink,
              const std::function<void(double)> &progress) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, endQuietly, ignoreWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const std::array<png_color, 256> colours = plteOf(palette);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) *
                              static_cast<std::size_t>(acrossOf(size)));
    const bool written = writeRows(
        png, info, {picture, colours, size, acrossOf(size), downOf(size), progress, row}, sink);
    png_destroy_write_struct(&png, &info);
    return written;
}

std::vector<std::uint8_t> pngFileBytes(const FrameBuffer &pixels, const Palette &palette,
                                       PngSize size) {
    const PictureRows screen{screenWidth, screenHeight, [&](std::uint32_t y, std::uint8_t *row) {
                                 const auto *from = pixels.data() + y * screenWidth;
                                 std::copy(from, from + screenWidth, row);
                             }};
    std::vector<std::uint8_t> bytes;
    const PngSink keep = [&](std::span<const std::uint8_t> more) {
        try {
            bytes.insert(bytes.end(), more.begin(), more.end());
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    };
    if (!writePng(screen, palette, size, keep)) {
        return {};
    }
    return bytes;
}
