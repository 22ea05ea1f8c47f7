// The WebP container is written here, chunk by chunk; libwebp makes each frame's lossless
// picture, so that every frame keeps its exact colours and frames can be made side by side.
#include "files/webp_encoder.h"

#include "files/on_threads.h"
#include "files/webp_palette_swap.h"
#include "platform/colours.h"

#include <webp/encode.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Colours = std::array<std::uint32_t, 256>;

// A frame as it waits to be made: its registers, and the colour (0xAARRGGBB) of each.
struct Waiting {
    Bytes pixels;
    Colours colours{};
    int durationMs = 0;
    std::uint32_t at(std::size_t i) const { return colours[pixels[i]]; }
};

constexpr std::uint32_t opaque = 0xFF000000u;
constexpr std::uint32_t seeThrough = 0; // a pixel that leaves the one below it showing
// The frames made together: a few for each thread, so that a slow frame holds none up long.
constexpr unsigned framesPerThread = 2;
// A frame's pixels are made see-through where they keep their colour only when at least
// this share of its rectangle does: fewer are not worth a second encoding.
constexpr double seeThroughShare = 0.25;
// The encoder's effort: the method (0..6) and the quality, which for lossless pictures is
// the effort within the method. Measured on the colour turn and the drawing: method 4 at
// quality 60 writes files within a few hundredths of the smallest, at a third of the time of
// the highest effort.
constexpr int webpMethod = 4;
constexpr float webpQuality = 60;
// From this many pixels on, a picture whose colours only turn is coded once for all its
// frames: below it, a colour table is a share of each frame worth libwebp's own coding.
constexpr std::int64_t codedOnceFrom = 1 << 17;

void putLittleEndian(Bytes &out, std::uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * b) & 0xFF));
    }
}

void putChunkHeader(Bytes &out, std::string_view fourcc, std::size_t length) {
    out.insert(out.end(), fourcc.begin(), fourcc.end());
    putLittleEndian(out, static_cast<std::uint32_t>(length), 4);
}

// The file's start: the RIFF header (its length put in at the end), the extended header of
// an animation with see-through pixels, and a loop for ever over a transparent background.
Bytes fileStart(FrameSize size, std::uint32_t riffLength) {
    Bytes out;
    putChunkHeader(out, "RIFF", riffLength);
    out.insert(out.end(), {'W', 'E', 'B', 'P'});
    putChunkHeader(out, "VP8X", 10);
    constexpr std::uint8_t animationFlag = 0x02, alphaFlag = 0x10;
    putLittleEndian(out, animationFlag | alphaFlag, 4);
    putLittleEndian(out, static_cast<std::uint32_t>(size.width - 1), 3);
    putLittleEndian(out, static_cast<std::uint32_t>(size.height - 1), 3);
    putChunkHeader(out, "ANIM", 6);
    putLittleEndian(out, 0, 4); // background
    putLittleEndian(out, 0, 2); // loop count: for ever
    return out;
}

using Rect = FrameRect;

// The rectangle of the pixels that differ, its corner moved to even coordinates as WebP
// places frames; the whole picture for the first frame.
Rect changedRect(const Waiting *before, const Waiting &now, FrameSize size) {
    if (before == nullptr) {
        return {0, 0, size.width, size.height};
    }
    const auto width = static_cast<std::size_t>(size.width);
    Rect rect = changedRectangle(size, [&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        return now.at(at) != before->at(at);
    });
    rect.width += rect.x & 1;
    rect.x &= ~1;
    rect.height += rect.y & 1;
    rect.y &= ~1;
    return rect;
}

// The VP8L chunk of a lossless picture of the rectangle, with the pixels that keep their
// colour see-through when asked; empty when libwebp failed.
Bytes losslessChunk(const Waiting *before, const Waiting &now, FrameSize size, const Rect &rect,
                    bool clear) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        return {};
    }
    config.lossless = 1;
    config.method = webpMethod;
    config.quality = webpQuality;
    picture.use_argb = 1;
    picture.width = rect.width;
    picture.height = rect.height;
    if (!WebPPictureAlloc(&picture)) {
        return {};
    }
    const auto width = static_cast<std::size_t>(size.width);
    for (int y = 0; y < rect.height; ++y) {
        std::uint32_t *out = picture.argb + static_cast<std::size_t>(y) *
                                                static_cast<std::size_t>(picture.argb_stride);
        const std::size_t row = static_cast<std::size_t>(rect.y + y) * width;
        for (int x = 0; x < rect.width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(rect.x + x);
            out[x] = clear && now.at(at) == before->at(at) ? seeThrough : now.at(at);
        }
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool made = WebPEncode(&config, &picture) != 0;
    WebPPictureFree(&picture);
    Bytes chunk;
    // A simple lossless file: the RIFF header, then the VP8L chunk alone.
    constexpr std::size_t riffHeader = 12;
    if (made && writer.size > riffHeader) {
        chunk.assign(writer.mem + riffHeader, writer.mem + writer.size);
    }
    WebPMemoryWriterClear(&writer);
    return chunk;
}

// The share of the rectangle's pixels that keep their colour.
double keptShare(const Waiting &before, const Waiting &now, FrameSize size, const Rect &rect) {
    std::size_t kept = 0;
    const auto width = static_cast<std::size_t>(size.width);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            kept += now.at(row + static_cast<std::size_t>(x)) ==
                    before.at(row + static_cast<std::size_t>(x));
        }
    }
    return static_cast<double>(kept) / (static_cast<double>(rect.width) * rect.height);
}

// The ANMF chunk of a frame's picture (a VP8L chunk) at the rectangle, drawn over the frame
// before it (blend) or in its place.
Bytes anmfChunk(const Rect &rect, int durationMs, bool blend, const Bytes &picture) {
    Bytes out;
    putChunkHeader(out, "ANMF", 16 + picture.size());
    putLittleEndian(out, static_cast<std::uint32_t>(rect.x / 2), 3);
    putLittleEndian(out, static_cast<std::uint32_t>(rect.y / 2), 3);
    putLittleEndian(out, static_cast<std::uint32_t>(rect.width - 1), 3);
    putLittleEndian(out, static_cast<std::uint32_t>(rect.height - 1), 3);
    putLittleEndian(out, static_cast<std::uint32_t>(durationMs), 3);
    constexpr std::uint8_t noBlending = 0x02;
    out.push_back(blend ? 0 : noBlending);
    out.insert(out.end(), picture.begin(), picture.end());
    if (out.size() % 2 != 0) {
        out.push_back(0); // chunks start at even offsets
    }
    return out;
}

// The ANMF chunk of one frame, drawn over the one before it (or, when opaque, in its place),
// then left in place; empty when libwebp failed.
Bytes frameChunk(const Waiting *before, const Waiting &now, FrameSize size) {
    const Rect rect = changedRect(before, now, size);
    Bytes picture = losslessChunk(before, now, size, rect, false);
    bool blend = false;
    if (before != nullptr && keptShare(*before, now, size, rect) >= seeThroughShare) {
        Bytes clear = losslessChunk(before, now, size, rect, true);
        if (!clear.empty() && clear.size() < picture.size()) {
            picture = std::move(clear);
            blend = true;
        }
    }
    return picture.empty() ? Bytes{} : anmfChunk(rect, now.durationMs, blend, picture);
}

// The colours of each register for the picture coded once: its own, made distinct where two
// registers show one colour (by their alpha, which no register of a frame has below opaque),
// so that the coded colour table names every register.
Colours distinctColours(const Colours &colours) {
    Colours distinct = colours;
    std::uint32_t repeats = 0;
    for (std::size_t r = 1; r < distinct.size(); ++r) {
        if (std::find(distinct.begin(), distinct.begin() + static_cast<long>(r), distinct[r]) !=
            distinct.begin() + static_cast<long>(r)) {
            distinct[r] = (distinct[r] & 0xFFFFFF) | (0xFEu - repeats++) << 24;
        }
    }
    return distinct;
}

// The frame's picture coded once, to be given the colours of each frame that only turns
// them; nothing when libwebp coded it otherwise than through a colour table.
std::optional<PaletteSwap> codedOnce(const Waiting &frame, FrameSize size) {
    Waiting distinct{frame.pixels, distinctColours(frame.colours), 0};
    const Bytes chunk =
        losslessChunk(nullptr, distinct, size, {0, 0, size.width, size.height}, false);
    constexpr std::size_t chunkHeader = 8;
    if (chunk.size() <= chunkHeader || !std::equal(chunk.begin(), chunk.begin() + 4, "VP8L")) {
        return std::nullopt;
    }
    return takeApart(std::span(chunk).subspan(chunkHeader), distinct.colours);
}

// The ANMF chunk of a frame whose registers are those of the picture coded once: the whole
// picture, opaque.
Bytes turnedFrameChunk(const PaletteSwap &coded, const Waiting &now, FrameSize size) {
    const Bytes data = withColours(coded, now.colours);
    Bytes picture;
    putChunkHeader(picture, "VP8L", data.size());
    picture.insert(picture.end(), data.begin(), data.end());
    if (picture.size() % 2 != 0) {
        picture.push_back(0);
    }
    return anmfChunk({0, 0, size.width, size.height}, now.durationMs, false, picture);
}

} // namespace

struct WebpAnimation::Encoder {
    FrameSize size;
    unsigned threads = 1;
    ByteSink sink;
    ByteRewrite rewrite;
    Bytes file;                   // when made in memory
    std::vector<Waiting> waiting; // frames not yet made
    Waiting shown;                // the last frame written
    // The picture coded once for the frames that only turn its colours, and its registers.
    std::optional<PaletteSwap> turned;
    Bytes turnedPixels;
    bool started = false;
    std::uint64_t written = 0;
    bool ok = true;

    bool emit(const Bytes &bytes) {
        ok = ok && sink(bytes);
        written += bytes.size();
        return ok;
    }

    // Makes the waiting frames side by side and writes them in order.
    void makeWaiting() {
        if (!started) {
            emit(fileStart(size, 0));
            started = true;
        }
        const auto before = [&](std::size_t i) {
            return i > 0 ? &waiting[i - 1] : shown.pixels.empty() ? nullptr : &shown;
        };
        // A large picture whose colours only turn is coded once, and each frame gives it
        // its colours: the frames of a turn cost a colour table each, not a coding each.
        const auto onlyTurns = [&](std::size_t i) {
            return turned && before(i) != nullptr && before(i)->pixels == waiting[i].pixels &&
                   waiting[i].pixels == turnedPixels;
        };
        const bool large = static_cast<std::int64_t>(size.width) * size.height >= codedOnceFrom;
        for (std::size_t i = 0; i < waiting.size() && large; ++i) {
            if (before(i) != nullptr && before(i)->pixels == waiting[i].pixels &&
                waiting[i].pixels != turnedPixels) {
                turnedPixels = waiting[i].pixels;
                turned = codedOnce(waiting[i], size);
            }
        }
        std::vector<Bytes> chunks(waiting.size());
        onThreads(waiting.size(), threads, [&](std::size_t i) {
            chunks[i] = onlyTurns(i) ? turnedFrameChunk(*turned, waiting[i], size)
                                     : frameChunk(before(i), waiting[i], size);
        });
        for (const Bytes &chunk : chunks) {
            ok = ok && !chunk.empty();
            emit(chunk);
        }
        if (!waiting.empty()) {
            shown = std::move(waiting.back());
        }
        waiting.clear();
    }
};

WebpAnimation::WebpAnimation(FrameSize size, unsigned threads)
    : encoder_(std::make_unique<Encoder>()) {
    Encoder &e = *encoder_;
    e.size = size;
    e.threads = std::max(threads, 1u);
    e.sink = [&e](std::span<const std::uint8_t> bytes) {
        e.file.insert(e.file.end(), bytes.begin(), bytes.end());
        return true;
    };
    e.rewrite = [&e](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), e.file.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    };
}

WebpAnimation::WebpAnimation(FrameSize size, unsigned threads, ByteSink sink, ByteRewrite rewrite)
    : encoder_(std::make_unique<Encoder>()) {
    Encoder &e = *encoder_;
    e.size = size;
    e.threads = std::max(threads, 1u);
    e.sink = std::move(sink);
    e.rewrite = std::move(rewrite);
}

WebpAnimation::~WebpAnimation() = default;

bool WebpAnimation::addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                             int durationMs) {
    Encoder &e = *encoder_;
    Waiting frame{{pixels.begin(), pixels.end()}, {}, durationMs};
    for (std::size_t r = 0; r < frame.colours.size(); ++r) {
        frame.colours[r] = opaque | registerColour(palette, static_cast<int>(r));
    }
    e.waiting.push_back(std::move(frame));
    if (e.waiting.size() >= e.threads * framesPerThread) {
        e.makeWaiting();
    }
    return e.ok;
}

bool WebpAnimation::close() {
    Encoder &e = *encoder_;
    e.makeWaiting();
    if (!e.ok) {
        return false;
    }
    // The RIFF length counts everything after its own eight bytes.
    const Bytes start = fileStart(e.size, static_cast<std::uint32_t>(e.written - 8));
    return e.rewrite(0, std::span(start).first(8));
}

std::vector<std::uint8_t> WebpAnimation::finish() {
    return close() ? std::move(encoder_->file) : std::vector<std::uint8_t>{};
}
