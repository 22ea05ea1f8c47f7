// Animated GIF and WebP files as their own libraries read them back: every frame as colours
// (0xRRGGBB), with its delay and the file's loop count.
#pragma once

#include <gif_lib.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace animation_test {

struct DecodedFrame {
    std::vector<std::uint32_t> colours; // row by row
    std::vector<std::uint8_t> indices;  // GIF only: the register numbers
    int colourTableSize = 0;            // GIF only: the frame's own table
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
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage &image = gif->SavedImages[i];
            if (i == 0) {
                animation.loopCount = detail::gifLoopCount(image);
            }
            DecodedFrame frame;
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            frame.delay = control.DelayTime;
            const ColorMapObject *map = image.ImageDesc.ColorMap;
            frame.colourTableSize = map == nullptr ? 0 : map->ColorCount;
            const std::size_t pixels =
                static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
            frame.indices.assign(image.RasterBits, image.RasterBits + pixels);
            for (const std::uint8_t index : frame.indices) {
                const GifColorType c = map == nullptr ? GifColorType{} : map->Colors[index];
                frame.colours.push_back(std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 |
                                        c.Blue);
            }
            animation.frames.push_back(std::move(frame));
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
