// The PNG is built in memory with libpng and written by the caller. libpng reports errors by
// a long jump back into pngFileBytes, so the code between setjmp and the end of the writing
// keeps no object whose destructor the jump would skip.
#include "render/png_output.h"

#include "platform/video_output.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <new>

namespace {

struct Sink {
    std::vector<std::uint8_t> bytes;
};

// libpng calls this with each piece of the file. An exception must not travel through libpng's C
// code, so running out of memory becomes libpng's own error. png_error is called after the catch
// block has ended, because its jump out of the block would skip the release of the exception.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + length);
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    if (failed) {
        png_error(png, "out of memory");
    }
}

// The bytes are already in memory. Given a null flush function, libpng would use its own, which
// treats the Sink as a FILE.
void flushNothing(png_structp) {}

std::array<png_color, 256> plteOf(const Palette &palette) {
    std::array<png_color, 256> colours{};
    for (std::size_t r = 0; r < colours.size(); ++r) {
        colours[r].red = widenComponent(palette[3 * r]);
        colours[r].green = widenComponent(palette[3 * r + 1]);
        colours[r].blue = widenComponent(palette[3 * r + 2]);
    }
    return colours;
}

// Screen row y widened to the PNG's row: each pixel repeated `across` times.
void widenRow(const FrameBuffer &pixels, int y, int across, std::vector<png_byte> &row) {
    std::size_t at = 0;
    for (int x = 0; x < screenWidth; ++x) {
        const png_byte value = pixels[static_cast<std::size_t>(y * screenWidth + x)];
        for (int k = 0; k < across; ++k) {
            // Pixel x fills the places from x * across on: with 5 across, pixel 2 goes to 10..14.
            // The caller's row must hold screenWidth * across bytes.
            row[at++] = value;
        }
    }
}

// Everything libpng does; false when it reported an error.
bool writePng(png_structp png, png_infop info, const FrameBuffer &pixels,
              const std::array<png_color, 256> &colours, PngSize size, Sink &sink,
              std::vector<png_byte> &row) {
    const int across = size == PngSize::raw ? 1 : fourThreePixelWidth;
    const int down = size == PngSize::raw ? 1 : fourThreePixelHeight;
    // An error in a libpng call below, or one raised by appendBytes, comes back here with a
    // non-zero value, so this must stand before the first of them. The sink and the row belong to
    // the caller and outlive the jump.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, &sink, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screenWidth * across),
                 static_cast<png_uint_32>(screenHeight * down), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (size == PngSize::raw) {
        png_set_pHYs(png, info, rawPixelsPerUnitAcross, rawPixelsPerUnitDown,
                     PNG_RESOLUTION_UNKNOWN);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < screenHeight; ++y) {
        widenRow(pixels, y, across, row);
        // The rows written must match the height given in the header: 200 screen rows, 6 times
        // each, make 1200.
        for (int k = 0; k < down; ++k) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    return true;
}

} // namespace

std::vector<std::uint8_t> pngFileBytes(const FrameBuffer &pixels, const Palette &palette,
                                       PngSize size) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    const std::array<png_color, 256> colours = plteOf(palette);
    Sink sink;
    // Sized for the wider 4:3 row, 1600 bytes; raw uses the first 320.
    std::vector<png_byte> row(static_cast<std::size_t>(screenWidth * fourThreePixelWidth));
    const bool written = writePng(png, info, pixels, colours, size, sink, row);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        return {};
    }
    // A member of a local is not moved implicitly on return: without the move the whole file would
    // be copied.
    return std::move(sink.bytes);
}
