// The GIF is made with giflib's sequential writer, one frame after another, into memory.
#include "files/gif_encoder.h"

#include "platform/colours.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>

namespace {

constexpr int gifColours = 256;
constexpr int gifColourResolution = 8;

int appendGifBytes(GifFileType *gif, const GifByteType *bytes, int length) {
    auto *file = static_cast<std::vector<std::uint8_t> *>(gif->UserData);
    file->insert(file->end(), bytes, bytes + length);
    return length;
}

// The application extension that makes browsers play the frames again and again: a loop
// count of 0 means for ever.
bool putLoopForEver(GifFileType *gif) {
    static constexpr char application[] = "NETSCAPE2.0";
    static constexpr std::array<std::uint8_t, 3> loopForEver = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application - 1, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, loopForEver.size(), loopForEver.data()) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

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
    ColourTable(const ColourTable &) = delete;
    ColourTable &operator=(const ColourTable &) = delete;
};

} // namespace

struct GifAnimation::Encoder {
    FrameSize size;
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
    EGifSetGifVersion(e.gif, true);
    e.ok = EGifPutScreenDesc(e.gif, size.width, size.height, gifColourResolution, 0, nullptr) ==
               GIF_OK &&
           putLoopForEver(e.gif);
}

GifAnimation::~GifAnimation() {
    if (encoder_->gif != nullptr) {
        EGifCloseFile(encoder_->gif, nullptr);
    }
}

bool GifAnimation::addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                            int delayHundredths) {
    Encoder &e = *encoder_;
    const ColourTable table(palette);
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
    const bool closed = EGifCloseFile(e.gif, nullptr) == GIF_OK;
    e.gif = nullptr;
    if (!e.ok || !closed) {
        return {};
    }
    return std::move(e.file);
}
