// Animated GIF and WebP files as their own libraries read them back: every frame as colours
// (0xRRGGBB), as a browser shows it once it is drawn over what the frames before it left,
// with its delay and the file's loop count.
#pragma once

#include <gif_lib.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace animation_test {

struct DecodedFrame {
    std::vector<std::uint32_t> colours; // row by row, the whole picture shown
    int delay = 0;                      // hundredths (GIF) or milliseconds (WebP)
};

struct DecodedAnimation {
    bool ok = false;
    int width = 0, height = 0;
    int loopCount = -1; // 0: for ever; -1: no loop given
    std::vector<DecodedFrame> frames;
};

namespace detail {
struct GifBytes {
    const std::vector<std::uint8_t> *bytes;
    std::size_t at = 0;
};

inline int readGifBytes(GifFileType *gif, GifByteType *into, int length) {
    auto *source = static_cast<GifBytes *>(gif->UserData);
    const std::size_t left = source->bytes->size() - source->at;
    const std::size_t taken = std::min(left, static_cast<std::size_t>(length));
    std::copy_n(source->bytes->begin() + static_cast<std::ptrdiff_t>(source->at), taken, into);
    source->at += taken;
    return static_cast<int>(taken);
}

inline int gifLoopCount(const SavedImage &image) {
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock &block = image.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::equal(block.Bytes, block.Bytes + 11, "NETSCAPE2.0")) {
            const ExtensionBlock &data = image.ExtensionBlocks[e + 1];
            return data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
    return -1;
}
} // namespace detail

// Frame i of the GIF drawn onto `canvas` (0xRRGGBB, or `unset` where nothing was drawn yet):
// its rectangle in its own colour table or the global one, its see-through pixels leaving
// the canvas as it was.
inline void drawGifImage(const GifFileType *gif, int i, std::vector<std::uint32_t> &canvas) {
    const SavedImage &image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(const_cast<GifFileType *>(gif), i, &control);
    const GifImageDesc &place = image.ImageDesc;
    const ColorMapObject *map = place.ColorMap != nullptr ? place.ColorMap : gif->SColorMap;
    for (int y = 0; y < place.Height; ++y) {
        for (int x = 0; x < place.Width; ++x) {
            const int index = image.RasterBits[y * place.Width + x];
            const int cx = place.Left + x, cy = place.Top + y;
            if (index == control.TransparentColor || cx >= gif->SWidth || cy >= gif->SHeight) {
                continue;
            }
            const GifColorType c = map == nullptr || index >= map->ColorCount
                                       ? GifColorType{255, 0, 255}
                                       : map->Colors[index];
            canvas[std::size_t(cy) * gif->SWidth + cx] =
                std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
        }
    }
}

// What a frame leaves for the next: itself (disposal 0 and 1), the background where its
// rectangle was (2: a browser clears it to see-through, shown here as `unset`), or what was
// there before it (3).
inline void disposeGifImage(const GifFileType *gif, int i, const std::vector<std::uint32_t> &before,
                            std::vector<std::uint32_t> &canvas, std::uint32_t unset) {
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(const_cast<GifFileType *>(gif), i, &control);
    const GifImageDesc &place = gif->SavedImages[i].ImageDesc;
    if (control.DisposalMode == DISPOSE_PREVIOUS) {
        canvas = before;
    } else if (control.DisposalMode == DISPOSE_BACKGROUND) {
        for (int y = place.Top; y < std::min(place.Top + place.Height, gif->SHeight); ++y) {
            for (int x = place.Left; x < std::min(place.Left + place.Width, gif->SWidth); ++x) {
                canvas[std::size_t(y) * gif->SWidth + x] = unset;
            }
        }
    }
}

inline DecodedAnimation readGif(const std::vector<std::uint8_t> &bytes) {
    DecodedAnimation animation;
    detail::GifBytes source{&bytes};
    int error = 0;
    GifFileType *gif = DGifOpen(&source, detail::readGifBytes, &error);
    if (gif == nullptr) {
        return animation;
    }
    if (DGifSlurp(gif) == GIF_OK) {
        animation.ok = true;
        animation.width = gif->SWidth;
        animation.height = gif->SHeight;
        // A pixel no frame has drawn yet shows in the top byte, so it equals no colour.
        constexpr std::uint32_t unset = 0xFF000000u;
        std::vector<std::uint32_t> canvas(std::size_t(gif->SWidth) * gif->SHeight, unset);
        for (int i = 0; i < gif->ImageCount; ++i) {
            if (i == 0) {
                animation.loopCount = detail::gifLoopCount(gif->SavedImages[i]);
            }
            const std::vector<std::uint32_t> before = canvas;
            drawGifImage(gif, i, canvas);
            DecodedFrame frame;
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            frame.delay = control.DelayTime;
            frame.colours = canvas;
            animation.frames.push_back(std::move(frame));
            disposeGifImage(gif, i, before, canvas, unset);
        }
    }
    DGifCloseFile(gif, &error);
    return animation;
}

inline DecodedAnimation readWebp(const std::vector<std::uint8_t> &bytes) {
    DecodedAnimation animation;
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return animation;
    }
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) {
        return animation;
    }
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        animation.ok = true;
        animation.width = static_cast<int>(info.canvas_width);
        animation.height = static_cast<int>(info.canvas_height);
        animation.loopCount = static_cast<int>(info.loop_count);
        int previous = 0;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t *rgba = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
                animation.ok = false;
                break;
            }
            DecodedFrame frame;
            frame.delay = timestamp - previous;
            previous = timestamp;
            const std::size_t pixels = std::size_t{info.canvas_width} * info.canvas_height;
            for (std::size_t p = 0; p < pixels; ++p) {
                const std::uint8_t *c = rgba + 4 * p;
                // A pixel not fully opaque shows in the top byte, so it equals no colour.
                const std::uint32_t seeThrough = c[3] == 255 ? 0 : 0xFF000000u;
                frame.colours.push_back(seeThrough | std::uint32_t{c[0]} << 16 |
                                        std::uint32_t{c[1]} << 8 | c[2]);
            }
            animation.frames.push_back(std::move(frame));
        }
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

} // namespace animation_test
