// The GIF is made with giflib's sequential writer, one frame after another, into memory; the
// WebP with libwebp's animation encoder, lossless, so that every frame keeps its exact colours.
#include "files/animation_output.h"

#include "platform/host/video_output.h"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>

// ---- GIF ----

namespace {

// Two in-memory encoders share one order of use: construct with a frame size, add frames of
// register numbers with their palettes, then take the bytes from finish(). Each keeps its library
// state in an Encoder whose ok flag turns true only when setup succeeded; a failed frame clears
// it, later frames are then refused and finish() gives an empty vector. GIF bytes reach the vector
// as giflib produces them, while the WebP file is assembled only in finish().
constexpr int gifColours = 256;
constexpr int gifColourResolution = 8;

// giflib's output callback: UserData is the pointer that was handed to EGifOpen. Returning the
// full length tells giflib that the write succeeded.
int appendGifBytes(GifFileType *gif, const GifByteType *bytes, int length) {
    auto *file = static_cast<std::vector<std::uint8_t> *>(gif->UserData);
    file->insert(file->end(), bytes, bytes + length);
    return length;
}

// The application extension that makes browsers play the frames again and again: a loop
// count of 0 means for ever.
bool putLoopForEver(GifFileType *gif) {
    // The array has 12 bytes with its terminating zero; sizeof minus 1 sends the 11 that belong in
    // the block.
    static constexpr char application[] = "NETSCAPE2.0";
    // The 1 is the sub-block's number; the two zeros are the loop count, low byte first.
    static constexpr std::array<std::uint8_t, 3> loopForEver = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application - 1, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, loopForEver.size(), loopForEver.data()) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// A graphics control extension applies to the image that follows it, so this must come before the
// frame's EGifPutImageDesc.
bool putDelay(GifFileType *gif, int delayHundredths) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayHundredths;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()) ==
           GIF_OK;
}

// The palette as a GIF colour table; giflib copies it when the frame is described.
struct ColourTable {
    // Null when the allocation fails; addFrame checks for that before using the table.
    ColorMapObject *map = GifMakeMapObject(gifColours, nullptr);
    explicit ColourTable(const Palette &palette) {
        if (map == nullptr) {
            return;
        }
        for (int r = 0; r < gifColours; ++r) {
            map->Colors[r].Red = widenComponent(palette[3 * r]);
            map->Colors[r].Green = widenComponent(palette[3 * r + 1]);
            map->Colors[r].Blue = widenComponent(palette[3 * r + 2]);
        }
    }
    ~ColourTable() { GifFreeMapObject(map); }
    // The map is owned, and a copy would free it twice.
    ColourTable(const ColourTable &) = delete;
    ColourTable &operator=(const ColourTable &) = delete;
};

} // namespace

struct GifAnimation::Encoder {
    FrameSize size;
    // giflib holds this vector's address until the file is closed, so the Encoder must not move;
    // it lives on the heap for that reason.
    std::vector<std::uint8_t> file;
    std::vector<GifPixelType> row; // giflib may change the line it is given
    GifFileType *gif = nullptr;
    bool ok = false;
};

GifAnimation::GifAnimation(FrameSize size) : encoder_(std::make_unique<Encoder>()) {
    Encoder &e = *encoder_;
    e.size = size;
    e.row.resize(static_cast<std::size_t>(size.width));
    int error = 0;
    e.gif = EGifOpen(&e.file, appendGifBytes, &error);
    if (e.gif == nullptr) {
        return;
    }
    // Selects GIF89a, which the extensions need. It must precede EGifPutScreenDesc, which writes
    // the version into the file.
    EGifSetGifVersion(e.gif, true);
    e.ok = EGifPutScreenDesc(e.gif, size.width, size.height, gifColourResolution, 0, nullptr) ==
               GIF_OK &&
           putLoopForEver(e.gif);
}

// Closes only what finish() did not. Closing still writes to the Encoder's vector, which is alive
// here because members are destroyed after this body.
GifAnimation::~GifAnimation() {
    if (encoder_->gif != nullptr) {
        EGifCloseFile(encoder_->gif, nullptr);
    }
}

bool GifAnimation::addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                            int delayHundredths) {
    Encoder &e = *encoder_;
    const ColourTable table(palette);
    // The chain stops at the first failure, so a null gif is never used: ok is false in that case.
    e.ok = e.ok && table.map != nullptr && putDelay(e.gif, delayHundredths) &&
           EGifPutImageDesc(e.gif, 0, 0, e.size.width, e.size.height, false, table.map) == GIF_OK;
    const auto width = static_cast<std::size_t>(e.size.width);
    for (std::size_t y = 0; e.ok && y < static_cast<std::size_t>(e.size.height); ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * width), width, e.row.begin());
        e.ok = EGifPutLine(e.gif, e.row.data(), e.size.width) == GIF_OK;
    }
    return e.ok;
}

std::vector<std::uint8_t> GifAnimation::finish() {
    Encoder &e = *encoder_;
    if (e.gif == nullptr) {
        return {};
    }
    // Closing writes the file's trailer, so the vector is complete only afterwards. The pointer is
    // then cleared to keep the destructor from closing again, and a second finish() returns empty.
    const bool closed = EGifCloseFile(e.gif, nullptr) == GIF_OK;
    e.gif = nullptr;
    if (!e.ok || !closed) {
        return {};
    }
    return std::move(e.file);
}

// ---- WebP ----

struct WebpAnimation::Encoder {
    FrameSize size;
    WebPAnimEncoder *encoder = nullptr;
    WebPConfig config{};
    WebPPicture picture{};
    // The start of the next frame, which is the sum of the durations so far.
    int timestampMs = 0;
    bool ok = false;
};

WebpAnimation::WebpAnimation(FrameSize size) : encoder_(std::make_unique<Encoder>()) {
    Encoder &e = *encoder_;
    e.size = size;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&e.config) ||
        !WebPPictureInit(&e.picture)) {
        return;
    }
    options.anim_params.loop_count = 0; // for ever
    options.allow_mixed = 0;
    e.config.lossless = 1;
    // Measured on typical turns: method 0 at quality 75 writes files within a tenth of the
    // smallest that the slower methods find, in a third of their time.
    e.config.method = 0;
    // In lossless mode quality sets the compression effort, not the fidelity of the colours.
    e.config.quality = 75;
    e.config.thread_level = 1;
    // Must be set before WebPPictureAlloc, which otherwise allocates YUV planes instead of the
    // argb buffer that addFrame fills.
    e.picture.use_argb = 1;
    e.picture.width = size.width;
    e.picture.height = size.height;
    if (!WebPPictureAlloc(&e.picture)) {
        return;
    }
    e.encoder = WebPAnimEncoderNew(size.width, size.height, &options);
    e.ok = e.encoder != nullptr;
}

WebpAnimation::~WebpAnimation() {
    if (encoder_->encoder != nullptr) {
        WebPAnimEncoderDelete(encoder_->encoder);
    }
    WebPPictureFree(&encoder_->picture);
}

bool WebpAnimation::addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                             int durationMs) {
    Encoder &e = *encoder_;
    if (!e.ok) {
        return false;
    }
    // Each register's colour is worked out once per frame, with opaque alpha: 0x102030 becomes
    // 0xFF102030.
    std::array<std::uint32_t, 256> argb{};
    for (std::size_t r = 0; r < argb.size(); ++r) {
        argb[r] = 0xFF000000u | registerColour(palette, static_cast<int>(r));
    }
    const auto width = static_cast<std::size_t>(e.size.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(e.size.height); ++y) {
        // argb_stride counts pixels, not bytes, and may exceed the width, so the rows of the
        // picture and of the input are stepped separately.
        std::uint32_t *out = e.picture.argb + y * static_cast<std::size_t>(e.picture.argb_stride);
        const std::uint8_t *in = pixels.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = argb[in[x]];
        }
    }
    // libwebp takes start times, not durations: frames of 100 and 50 ms are added at 0 and 100.
    // Start times must not decrease, so durations must not be negative.
    e.ok = WebPAnimEncoderAdd(e.encoder, &e.picture, e.timestampMs, &e.config) != 0;
    e.timestampMs += durationMs;
    return e.ok;
}

std::vector<std::uint8_t> WebpAnimation::finish() {
    Encoder &e = *encoder_;
    // The null frame marks the end of the last one, at 150 in that example; without it libwebp
    // would have to estimate the last duration.
    if (!e.ok || !WebPAnimEncoderAdd(e.encoder, nullptr, e.timestampMs, nullptr)) {
        return {};
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(e.encoder, &data)) {
        return {};
    }
    // The assembled bytes belong to libwebp, so they are copied before WebPDataClear frees them.
    std::vector<std::uint8_t> file(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return file;
}
