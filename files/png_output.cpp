// The PNG is written here chunk by chunk, its image data one zlib stream made of bands of
// rows deflated side by side: each band a raw deflate stream ended on a byte boundary
// (Z_SYNC_FLUSH), primed with the 32 KiB of rows before it, so that the bands join into one
// stream as one deflater would have made it, and their Adler-32 sums combine into the
// stream's. The bands are the same whatever the number of threads, and so are the bytes.
#include "files/png_output.h"

#include "files/on_threads.h"
#include "platform/colours.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t deflateWindow = 32768;
// The raw image data of a band, near enough: large enough that priming and the flush cost
// nothing that shows, small enough that every core has bands to make.
constexpr std::size_t bandBytes = std::size_t{1} << 20;
// The bands made together: a few for each thread, so that a slow one holds none up long.
constexpr unsigned bandsPerThread = 2;
// Palette pictures compress best unfiltered. The default level 6: level 7 writes files a
// tenth smaller but takes a sixth more time, which two cores no longer hide; at 6 the file
// is no larger than one deflater's over the whole picture, made in 0.6 of its time.
constexpr int deflateLevel = 6;
constexpr std::uint8_t noFilter = 0;

int acrossOf(PngSize size) {
    return size == PngSize::fourThree ? fourThreePixelWidth : 1;
}

int downOf(PngSize size) {
    return size == PngSize::fourThree ? fourThreePixelHeight : 1;
}

void putBigEndian(Bytes &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
    }
}

Bytes chunk(std::string_view type, std::span<const std::uint8_t> data) {
    Bytes out;
    out.reserve(data.size() + 12);
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data.
    const uLong crc = crc32_z(0, out.data() + 4, out.size() - 4);
    putBigEndian(out, static_cast<std::uint32_t>(crc));
    return out;
}

// The signature and the chunks before the image data: the size, 8-bit palette indices, the
// palette widened as the window shows it, and for the raw size the pixels' 5:6 shape.
Bytes fileStart(std::uint32_t width, std::uint32_t height, const Palette &palette, PngSize size) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    constexpr std::uint8_t paletteColour = 3;
    header.insert(header.end(), {8, paletteColour, 0, 0, 0});
    const Bytes ihdr = chunk("IHDR", header);
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    Bytes colours;
    for (int r = 0; r < 256; ++r) {
        const std::uint32_t c = registerColour(palette, r);
        colours.insert(colours.end(), {static_cast<std::uint8_t>(c >> 16),
                                       static_cast<std::uint8_t>(c >> 8 & 0xFF),
                                       static_cast<std::uint8_t>(c & 0xFF)});
    }
    const Bytes plte = chunk("PLTE", colours);
    out.insert(out.end(), plte.begin(), plte.end());
    if (size == PngSize::raw) {
        Bytes phys;
        putBigEndian(phys, rawPixelsPerUnitAcross);
        putBigEndian(phys, rawPixelsPerUnitDown);
        phys.push_back(0); // the unit unknown
        const Bytes chunkBytes = chunk("pHYs", phys);
        out.insert(out.end(), chunkBytes.begin(), chunkBytes.end());
    }
    return out;
}

// The PNG's rows as deflate reads them: a filter byte, then the picture's row with each
// pixel `across` times; each picture row `down` times.
struct Rows {
    const PictureRows &picture;
    int across, down;
    std::size_t bytesPerRow() const {
        return 1 + std::size_t{picture.width} * static_cast<std::size_t>(across);
    }
    std::uint32_t count() const { return picture.height * static_cast<std::uint32_t>(down); }
    // PNG rows [first, last) written at `out`, which has room for them.
    void write(std::uint32_t first, std::uint32_t last, std::uint8_t *out) const {
        Bytes row(picture.width);
        std::uint32_t made = UINT32_MAX;
        for (std::uint32_t y = first; y < last; ++y) {
            const std::uint32_t from = y / static_cast<std::uint32_t>(down);
            if (from != made) {
                picture.row(from, row.data());
                made = from;
            }
            *out++ = noFilter;
            if (across == 1) {
                out = std::copy(row.begin(), row.end(), out);
                continue;
            }
            for (const std::uint8_t pixel : row) {
                out = std::fill_n(out, across, pixel);
            }
        }
    }
};

// One band of the image data: its deflate stream and the Adler-32 sum of its rows.
struct Band {
    Bytes deflated;
    uLong adler = 1;
    std::size_t rawLength = 0;
    bool ok = false;
};

// A buffer of bytes left as they are: each is written before it is read, so zeroing them
// first would only cost time.
std::unique_ptr<std::uint8_t[]> unfilledBytes(std::size_t count) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[count]);
}

Band deflateBand(const Rows &rows, std::uint32_t first, std::uint32_t last, bool final) {
    Band band;
    // The rows before the band that the deflater may look back into.
    const auto primingRows = static_cast<std::uint32_t>(std::min<std::size_t>(
        first, (deflateWindow + rows.bytesPerRow() - 1) / rows.bytesPerRow()));
    const std::size_t start = std::size_t{primingRows} * rows.bytesPerRow();
    band.rawLength = std::size_t{last - first} * rows.bytesPerRow();
    const auto raw = unfilledBytes(start + band.rawLength);
    rows.write(first - primingRows, last, raw.get());
    const std::size_t primed = std::min(deflateWindow, start);
    z_stream z{};
    if (deflateInit2(&z, deflateLevel, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return band;
    }
    bool ok = primed == 0 || deflateSetDictionary(&z, raw.get() + start - primed,
                                                  static_cast<uInt>(primed)) == Z_OK;
    band.adler = adler32_z(1, raw.get() + start, band.rawLength);
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(band.rawLength)) + 16;
    const auto deflated = unfilledBytes(bound);
    z.next_in = raw.get() + start;
    z.avail_in = static_cast<uInt>(band.rawLength);
    z.next_out = deflated.get();
    z.avail_out = static_cast<uInt>(bound);
    const int result = ok ? deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
    ok = ok && (final ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    band.deflated.assign(deflated.get(), deflated.get() + (bound - z.avail_out));
    deflateEnd(&z);
    band.ok = ok;
    return band;
}

// The image data, band by band as the bands are made, in IDAT chunks given to the sink.
bool writeImageData(const Rows &rows, unsigned threads, const PngSink &sink,
                    const std::function<void(double)> &progress) {
    const auto rowsPerBand =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, bandBytes / rows.bytesPerRow()));
    const std::uint32_t count = rows.count();
    const std::uint32_t bands = std::max(1u, (count + rowsPerBand - 1) / rowsPerBand);
    const std::uint8_t zlibHeader[] = {0x78, 0x9C}; // deflate, 32 KiB window, the default level
    uLong adler = 1;
    bool ok = true;
    const std::size_t together = std::size_t{threads} * bandsPerThread;
    for (std::uint32_t group = 0; ok && group < bands;
         group += static_cast<std::uint32_t>(together)) {
        const std::size_t made = std::min<std::size_t>(together, bands - group);
        std::vector<Band> done(made);
        onThreads(made, threads, [&](std::size_t i) {
            const auto b = group + static_cast<std::uint32_t>(i);
            done[i] = deflateBand(rows, b * rowsPerBand, std::min(count, (b + 1) * rowsPerBand),
                                  b + 1 == bands);
        });
        for (std::size_t i = 0; ok && i < made; ++i) {
            Band &band = done[i];
            adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawLength));
            if (group + i == 0) {
                band.deflated.insert(band.deflated.begin(), std::begin(zlibHeader),
                                     std::end(zlibHeader));
            }
            if (group + i + 1 == bands) {
                putBigEndian(band.deflated, static_cast<std::uint32_t>(adler));
            }
            ok = band.ok && sink(chunk("IDAT", band.deflated));
        }
        if (ok && progress) {
            progress(static_cast<double>(group + made) / bands);
        }
    }
    return ok;
}

} // namespace

bool writePng(const PictureRows &picture, const Palette &palette, PngSize size, const PngSink &sink,
              const std::function<void(double)> &progress, unsigned threads) {
    try {
        const Rows rows{picture, acrossOf(size), downOf(size)};
        return sink(fileStart(picture.width * static_cast<std::uint32_t>(rows.across), rows.count(),
                              palette, size)) &&
               writeImageData(rows, std::max(threads, 1u), sink, progress) &&
               sink(chunk("IEND", {}));
    } catch (const std::bad_alloc &) {
        return false;
    }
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
