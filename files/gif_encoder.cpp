// The GIF is written here byte by byte: each frame compared with the picture before it, so
// that it carries only what changed, and its LZW code made by gif_lzw.
#include "files/gif_encoder.h"

#include "files/gif_lzw.h"
#include "platform/colours.h"

#include <algorithm>
#include <bit>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Colours = std::array<std::uint32_t, 256>;
constexpr int registers = 256;
constexpr std::uint8_t keepPreviousFrame = 1 << 2; // disposal method 1: leave it in place

using Rect = FrameRect;

void putWord(Bytes &out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// A colour table of `entries` entries (a power of two): the colours, then black.
void putColours(Bytes &out, const std::vector<std::uint32_t> &colours, int entries) {
    for (const std::uint32_t c : colours) {
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8 & 0xFF),
                    static_cast<std::uint8_t>(c & 0xFF)});
    }
    out.resize(out.size() + 3 * (static_cast<std::size_t>(entries) - colours.size()), 0);
}

// The bits of a table of that many entries: 2^(bits) entries, at least 2 as GIF's code needs.
int tableBits(int entries) {
    return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(entries - 1))));
}

// The application extension that makes browsers play the frames again and again: a loop
// count of 0 means for ever.
void putLoopForEver(Bytes &out) {
    static constexpr char application[] = "NETSCAPE2.0";
    out.insert(out.end(), {0x21, 0xFF, 11});
    out.insert(out.end(), application, application + 11);
    out.insert(out.end(), {3, 1, 0, 0, 0});
}

// An encoded rectangle: the LZW data of its indices, and whether it has see-through pixels.
struct Block {
    Rect rect;
    bool seeThrough = false;
    Bytes data;
};

} // namespace

// The tables of a frame: which entry shows each register, and the see-through entry.
struct Table {
    std::array<std::uint8_t, 256> entryOf{};
    int entries = 2;           // a power of two
    int transparentEntry = -1; // when the table has a free entry
    bool global = true;
};

struct GifAnimation::Encoder {
    FrameSize size;
    ByteSink sink;
    Bytes file; // when made in memory
    std::array<bool, 256> used;
    std::vector<std::uint32_t> globalColours; // the global table, empty until known
    Table local;                              // the registers' own colours, in order
    Colours previousColours{};
    Bytes previous; // the registers of the frame shown now
    int frames = 0;
    Block reused;                 // the last block made with a table of registers,
    bool reusedIsCurrent = false; // and whether its registers are still those shown
    bool seeThroughLost = false;
    bool ok = true;

    Encoder(FrameSize frameSize, ByteSink byteSink) : size(frameSize), sink(std::move(byteSink)) {
        used.fill(true);
        numberRegisters();
    }

    void numberRegisters() {
        int count = 0;
        for (int r = 0; r < registers; ++r) {
            if (used[static_cast<std::size_t>(r)]) {
                local.entryOf[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(count++);
            }
        }
        local.entries = 1 << tableBits(std::max(count, 1));
        local.global = false;
    }

    // The global table's entries: the colours, and a see-through entry where one is free.
    int globalEntries() const {
        const int count = static_cast<int>(globalColours.size());
        return 1 << tableBits(std::min(count + 1, registers));
    }

    // The global table that shows this frame's registers, if it holds all their colours.
    bool globalTable(const Colours &colours, Table &table) const {
        table.entries = globalEntries();
        const int count = static_cast<int>(globalColours.size());
        table.transparentEntry = count < registers ? count : -1;
        for (int r = 0; r < registers; ++r) {
            const auto at = static_cast<std::size_t>(r);
            if (!used[at]) {
                continue;
            }
            const auto found = std::find(globalColours.begin(), globalColours.end(), colours[at]);
            if (found == globalColours.end()) {
                return false;
            }
            table.entryOf[at] = static_cast<std::uint8_t>(found - globalColours.begin());
        }
        return true;
    }

    bool emit(const Bytes &bytes) {
        ok = ok && sink(bytes);
        return ok;
    }

    Bytes header() const {
        Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
        putWord(out, size.width);
        putWord(out, size.height);
        const int entries = globalEntries();
        // A global table, 8 bits of colour resolution, background 0, square pixels.
        out.insert(out.end(), {static_cast<std::uint8_t>(0xF0 | (tableBits(entries) - 1)), 0, 0});
        putColours(out, globalColours, entries);
        putLoopForEver(out);
        return out;
    }
    // The bounding box of the pixels whose colour changes, and whether every register stays.
    Rect changes(std::span<const std::uint8_t> pixels, const Colours &colours,
                 bool &sameRegisters) const {
        const auto width = static_cast<std::size_t>(size.width);
        sameRegisters = std::equal(pixels.begin(), pixels.end(), previous.begin());
        return changedRectangle(size, [&](int x, int y) {
            const std::size_t at =
                static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            return colours[pixels[at]] != previousColours[previous[at]];
        });
    }

    Block encode(std::span<const std::uint8_t> pixels, const Colours &colours, const Rect &rect,
                 const Table &table, bool seeThrough) const {
        Block block{rect, seeThrough, {}};
        Bytes indices;
        indices.reserve(static_cast<std::size_t>(rect.width) *
                        static_cast<std::size_t>(rect.height));
        const auto width = static_cast<std::size_t>(size.width);
        const auto clear = static_cast<std::uint8_t>(table.transparentEntry);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * width;
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                const std::size_t at = row + static_cast<std::size_t>(x);
                const std::uint8_t now = pixels[at];
                const bool kept = seeThrough && colours[now] == previousColours[previous[at]];
                indices.push_back(kept ? clear : table.entryOf[now]);
            }
        }
        appendLzwImage(block.data, tableBits(table.entries), indices);
        return block;
    }

    // The local table's colours: the used registers' in this frame's palette.
    std::vector<std::uint32_t> localColours(const Colours &colours) const {
        std::vector<std::uint32_t> shown;
        for (int r = 0; r < registers; ++r) {
            if (used[static_cast<std::size_t>(r)]) {
                shown.push_back(colours[static_cast<std::size_t>(r)]);
            }
        }
        return shown;
    }

    // The bytes of a frame: its timing and way of drawing, its place, its table unless it is
    // the global one, and its image data.
    Bytes frame(const Block &block, const Table &table, const Colours &colours, int delay) const {
        Bytes out = {0x21, 0xF9, 4,
                     static_cast<std::uint8_t>(keepPreviousFrame | (block.seeThrough ? 1 : 0))};
        putWord(out, delay);
        const int clear = block.seeThrough ? table.transparentEntry : 0;
        out.insert(out.end(), {static_cast<std::uint8_t>(clear), 0, 0x2C});
        putWord(out, block.rect.x);
        putWord(out, block.rect.y);
        putWord(out, block.rect.width);
        putWord(out, block.rect.height);
        if (table.global) {
            out.push_back(0);
        } else {
            out.push_back(static_cast<std::uint8_t>(0x80 | (tableBits(table.entries) - 1)));
            putColours(out, localColours(colours), table.entries);
        }
        out.insert(out.end(), block.data.begin(), block.data.end());
        return out;
    }

    // The shortest frame that turns the picture shown into this one: with the global table,
    // opaque or with the pixels that keep their colour see-through, or with a table of its
    // own, whose image data an earlier frame of the same registers may have made already.
    // While the registers stay, a see-through form that came out longer than the best is not
    // tried again: the colours turning over a large picture, where it seldom wins.
    Bytes shortestFrame(std::span<const std::uint8_t> pixels, const Colours &colours, int delay) {
        bool sameRegisters = true;
        const Rect rect = frames == 0 ? Rect{0, 0, size.width, size.height}
                                      : changes(pixels, colours, sameRegisters);
        reusedIsCurrent = reusedIsCurrent && sameRegisters;
        seeThroughLost = seeThroughLost && sameRegisters;
        Bytes best;
        const auto consider = [&](const Block &block, const Table &table) {
            Bytes candidate = frame(block, table, colours, delay);
            const bool shorter = best.empty() || candidate.size() < best.size();
            if (block.seeThrough) {
                seeThroughLost = !shorter;
            }
            if (shorter) {
                best = std::move(candidate);
            }
        };
        Table global;
        const bool fits = globalTable(colours, global);
        const bool reusable = frames > 0 && reusedIsCurrent && reused.rect.contains(rect);
        if (fits && !reusable) {
            consider(encode(pixels, colours, rect, global, false), global);
        }
        if (frames > 0) {
            if (!reusable) {
                reused = encode(pixels, colours, rect, local, false);
                reusedIsCurrent = true;
            }
            consider(reused, local);
        }
        if (fits && frames > 0 && global.transparentEntry >= 0 && !seeThroughLost) {
            consider(encode(pixels, colours, rect, global, true), global);
        }
        return best;
    }

    bool add(std::span<const std::uint8_t> pixels, const Palette &palette, int delay) {
        Colours colours{};
        for (int r = 0; r < registers; ++r) {
            colours[static_cast<std::size_t>(r)] = registerColour(palette, r);
        }
        if (frames == 0) {
            if (globalColours.empty()) {
                globalColours = localColours(colours);
            }
            emit(header());
        }
        emit(shortestFrame(pixels, colours, delay));
        previous.assign(pixels.begin(), pixels.end());
        previousColours = colours;
        ++frames;
        return ok;
    }
};

GifAnimation::GifAnimation(FrameSize size) : encoder_(std::make_unique<Encoder>(size, ByteSink{})) {
    Encoder &e = *encoder_;
    e.sink = [&e](std::span<const std::uint8_t> bytes) {
        e.file.insert(e.file.end(), bytes.begin(), bytes.end());
        return true;
    };
}

GifAnimation::GifAnimation(FrameSize size, ByteSink sink)
    : encoder_(std::make_unique<Encoder>(size, std::move(sink))) {}

GifAnimation::~GifAnimation() = default;

void GifAnimation::useColours(const std::array<bool, 256> &used,
                              const std::vector<std::uint32_t> &colours) {
    Encoder &e = *encoder_;
    e.used = used;
    e.numberRegisters();
    if (colours.size() <= registers) {
        e.globalColours = colours;
    }
}

bool GifAnimation::addFrame(std::span<const std::uint8_t> pixels, const Palette &palette,
                            int delayHundredths) {
    return encoder_->ok && encoder_->add(pixels, palette, delayHundredths);
}

bool GifAnimation::close() {
    Encoder &e = *encoder_;
    if (e.frames == 0) {
        e.emit(e.header());
    }
    return e.emit({0x3B});
}

std::vector<std::uint8_t> GifAnimation::finish() {
    return close() ? std::move(encoder_->file) : std::vector<std::uint8_t>{};
}
