// The colour table of a VP8L picture is its first transform: a small picture of its own,
// coded with prefix codes as the main picture is. It is read here as far as its end, and
// written anew with prefix codes made for the new colours; the bits after it are copied.
#include "files/webp_palette_swap.h"

#include <algorithm>
#include <queue>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A green symbol below 256 is a literal green value, the next 24 stand for copy lengths, and
// anything above them is a colour cache index. The reader and the writer both lay out the green
// alphabet in this order, so these sizes must stay in step with the branches in readSmallPicture.
constexpr int literalCodes = 256;
constexpr int lengthCodes = 24;
constexpr int distanceCodes = 40;
constexpr int codeLengthCodes = 19;
constexpr int longestCode = 15;
// The lengths of the code-length code are written in three bits each, so 7 is the largest that
// fits.
constexpr int longestCodeLengthCode = 7;
constexpr int colourIndexingTransform = 3;
// Lengths of the code-length code are stored in this order, not by symbol number. The writer
// leaves out a tail of zeros, and the reader takes what is left out as zero.
constexpr std::uint8_t codeLengthOrder[codeLengthCodes] = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                           7,  8,  9, 10, 11, 12, 13, 14, 15};
// The distances of the first 120 codes, as offsets across and down the picture.
constexpr std::uint8_t codeToPlane[120] = {
    0x18, 0x07, 0x17, 0x19, 0x28, 0x06, 0x27, 0x29, 0x16, 0x1a, 0x26, 0x2a, 0x38, 0x05, 0x37,
    0x39, 0x15, 0x1b, 0x36, 0x3a, 0x25, 0x2b, 0x48, 0x04, 0x47, 0x49, 0x14, 0x1c, 0x35, 0x3b,
    0x46, 0x4a, 0x24, 0x2c, 0x58, 0x45, 0x4b, 0x34, 0x3c, 0x03, 0x57, 0x59, 0x13, 0x1d, 0x56,
    0x5a, 0x23, 0x2d, 0x44, 0x4c, 0x55, 0x5b, 0x33, 0x3d, 0x68, 0x02, 0x67, 0x69, 0x12, 0x1e,
    0x66, 0x6a, 0x22, 0x2e, 0x54, 0x5c, 0x43, 0x4d, 0x65, 0x6b, 0x32, 0x3e, 0x78, 0x01, 0x77,
    0x79, 0x53, 0x5d, 0x11, 0x1f, 0x64, 0x6c, 0x42, 0x4e, 0x76, 0x7a, 0x21, 0x2f, 0x75, 0x7b,
    0x31, 0x3f, 0x63, 0x6d, 0x52, 0x5e, 0x00, 0x74, 0x7c, 0x41, 0x4f, 0x10, 0x20, 0x62, 0x6e,
    0x30, 0x73, 0x7d, 0x51, 0x5f, 0x40, 0x72, 0x7e, 0x61, 0x6f, 0x50, 0x71, 0x7f, 0x60, 0x70};

// Bits read from the lowest of each byte up; past the end, reading fails.
class BitReader {
  public:
    // The reader holds a view and copies nothing, so the bytes must outlive it.
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // The first bit read becomes the lowest of the value: bits 1, 0, 1 give 5, and bits 0, 1, 1
    // give 6. Past the end the missing bits count as 0 and failed() turns true, so a caller must
    // ask failed() before it relies on the value.
    std::uint32_t read(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<std::uint32_t>(bit()) << i;
        }
        return value;
    }
    // Failure is sticky and leaves the position where it is. Callers can therefore read several
    // fields and check once at the end.
    int bit() {
        if (position_ >= bytes_.size() * 8) {
            failed_ = true;
            return 0;
        }
        const int b = bytes_[position_ / 8] >> (position_ % 8) & 1;
        ++position_;
        return b;
    }
    std::uint64_t position() const { return position_; }
    bool failed() const { return failed_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

// The counterpart of BitReader: bits fill each byte from the lowest up. The bits of the last byte
// that are not yet used must be zero, because put() and append() add to it with OR.
class BitWriter {
  public:
    void write(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            put(value >> i & 1);
        }
    }
    // A new zero byte is begun whenever the bits so far fill whole bytes, so bytes_.back() is the
    // byte that takes the next bit. `b` must be 0 or 1, or it would spill into later bits.
    void put(std::uint32_t b) {
        if (used_ % 8 == 0) {
            bytes_.push_back(0);
        }
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | b << (used_ % 8));
        ++used_;
    }
    // Appends `count` bits of `bits`, from the first.
    void append(std::span<const std::uint8_t> bits, std::uint64_t count) {
        // `bits` must hold at least `count` bits, and any bits past `count` in its last byte must
        // be zero, since later writes are ORed over them.
        const int shift = static_cast<int>(used_ % 8);
        if (shift == 0) {
            const auto whole = static_cast<std::size_t>((count + 7) / 8);
            bytes_.insert(bytes_.end(), bits.begin(), bits.begin() + static_cast<long>(whole));
            used_ += count;
            bytes_.resize(static_cast<std::size_t>((used_ + 7) / 8));
            return;
        }
        // Each source byte is split over two. With shift 3, its low five bits fill up the last
        // byte and its high three start a new one. The last byte pushed may hold no wanted bit: 3
        // bits used and 4 appended make 7, which need one byte, so the final resize drops the
        // second.
        bytes_.reserve(bytes_.size() + bits.size() + 1);
        std::uint64_t done = 0;
        for (std::size_t i = 0; done < count; ++i, done += 8) {
            bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bits[i] << shift);
            bytes_.push_back(static_cast<std::uint8_t>(bits[i] >> (8 - shift)));
        }
        used_ += count;
        bytes_.resize(static_cast<std::size_t>((used_ + 7) / 8));
    }
    // The bytes are moved out while used_ keeps its count, so nothing may be written after this.
    Bytes take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
    std::uint64_t used_ = 0;
};

// A prefix code as the decoder knows it: the count of codes of each length, and the
// symbols in the order of their codes.
struct PrefixCode {
    // Indexed by length. Entry 0 counts the unused symbols, and readSymbol starts at length 1 and
    // does not look at it.
    std::array<int, longestCode + 1> count{};
    std::vector<int> symbols;
};

// Symbols are gathered by length, and by number within a length, which is the order in which
// canonical codes are handed out. Lengths {1, 2, 2} give count[1] = 1, count[2] = 2 and symbols
// {0, 1, 2}. Each length must lie in 0..15, the bounds of `count`.
PrefixCode codeOf(const std::vector<int> &lengths) {
    PrefixCode code;
    for (const int length : lengths) {
        ++code.count[static_cast<std::size_t>(length)];
    }
    for (int length = 1; length <= longestCode; ++length) {
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            if (lengths[s] == length) {
                code.symbols.push_back(static_cast<int>(s));
            }
        }
    }
    return code;
}

// The next symbol; a code of one symbol takes no bits. -1 when the bits match no code.
int readSymbol(BitReader &in, const PrefixCode &code) {
    if (code.symbols.size() == 1) {
        return code.symbols[0];
    }
    // `first` is the lowest code of the current length, and `index` is where that length's symbols
    // begin. With lengths {1, 2, 2} and the bits 1, 0: at length 1 the value 1 is not below the
    // count 1, so index becomes 1, first 2 and value 2. At length 2 the value is still 2, and 2 -
    // 2 is below 2, so symbol 1 is returned.
    int value = 0, first = 0, index = 0;
    for (int length = 1; length <= longestCode; ++length) {
        value |= in.bit();
        const int count = code.count[static_cast<std::size_t>(length)];
        if (value - first < count) {
            return code.symbols[static_cast<std::size_t>(index + value - first)];
        }
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

// Fills `lengths`, which must come in as zeros: when the symbols run out early, the entries not
// reached stay unused. False when a run or the announced number of symbols passes the alphabet,
// when no code matches, or when the bits end.
bool readCodeLengths(BitReader &in, const PrefixCode &lengthCode, std::vector<int> &lengths) {
    const auto symbols = static_cast<int>(lengths.size());
    // `most` limits the code-length symbols read, not the lengths they give: one symbol can stand
    // for a run of up to 138 zeros.
    int most = symbols;
    if (in.read(1) != 0) {
        const int bits = 2 + 2 * static_cast<int>(in.read(3));
        most = 2 + static_cast<int>(in.read(bits));
        if (most > symbols) {
            return false;
        }
    }
    // Symbol 16 repeats the last length that was not zero, and 8 when there has been none yet.
    // That is why a zero leaves `previous` alone.
    int previous = 8;
    for (int s = 0; s < symbols && most-- > 0 && !in.failed();) {
        const int length = readSymbol(in, lengthCode);
        if (length < 0) {
            return false;
        }
        if (length < 16) {
            lengths[static_cast<std::size_t>(s++)] = length;
            previous = length != 0 ? length : previous;
            continue;
        }
        // Symbol 16 repeats 3..6 times with two extra bits, 17 gives 3..10 zeros with three, and
        // 18 gives 11..138 zeros with seven. Extra bits of 5 after symbol 17, for example, mean 8
        // zeros.
        static constexpr int extraBits[] = {2, 3, 7};
        static constexpr int offsets[] = {3, 3, 11};
        const int repeat = static_cast<int>(in.read(extraBits[length - 16])) + offsets[length - 16];
        if (s + repeat > symbols) {
            return false;
        }
        std::fill_n(lengths.begin() + s, repeat, length == 16 ? previous : 0);
        s += repeat;
    }
    return !in.failed();
}

// Reads one prefix code in either of its two forms. Nothing is returned when a symbol lies outside
// the alphabet, when no symbol has a code, or when the bits end.
std::optional<PrefixCode> readPrefixCode(BitReader &in, int alphabet) {
    std::vector<int> lengths(static_cast<std::size_t>(alphabet), 0);
    if (in.read(1) != 0) { // one or two symbols, given outright
        const int symbols = static_cast<int>(in.read(1)) + 1;
        // The first symbol has a short form of one bit, for 0 and 1 alone; the second takes eight
        // bits. Eight bits can name a symbol past the 40 distance codes, hence the range checks.
        const int firstBits = in.read(1) == 0 ? 1 : 8;
        const auto first = in.read(firstBits);
        if (first >= lengths.size()) {
            return std::nullopt;
        }
        lengths[first] = 1;
        if (symbols == 2) {
            const auto second = in.read(8);
            if (second >= lengths.size()) {
                return std::nullopt;
            }
            lengths[second] = 1;
        }
    } else {
        // Between 4 and 19 lengths are given. The others keep the zero set here, so their symbols
        // have no code.
        std::vector<int> lengthLengths(codeLengthCodes, 0);
        const int given = static_cast<int>(in.read(4)) + 4;
        for (int i = 0; i < given; ++i) {
            lengthLengths[codeLengthOrder[i]] = static_cast<int>(in.read(3));
        }
        if (!readCodeLengths(in, codeOf(lengthLengths), lengths)) {
            return std::nullopt;
        }
    }
    PrefixCode code = codeOf(lengths);
    return in.failed() || code.symbols.empty() ? std::nullopt : std::optional(code);
}

// A length or a distance from its prefix symbol and its extra bits.
int prefixValue(int symbol, BitReader &in) {
    // Symbols 0..3 are the values 1..4 themselves. From there each pair of symbols takes one more
    // extra bit than the pair before: symbol 4 has one bit and offset 4, giving 5 or 6, and symbol
    // 5 has offset 6, giving 7 or 8.
    if (symbol < 4) {
        return symbol + 1;
    }
    const int extra = (symbol - 2) >> 1;
    const int offset = (2 + (symbol & 1)) << extra;
    return offset + static_cast<int>(in.read(extra)) + 1;
}

// Codes above 120 are plain distances moved up by 120. Lower ones look up a nearby pixel: code 1
// is 0x18, one row up and none across, so the distance is `width`; code 2 is 0x07, which gives 8 -
// 7 = 1, the pixel just before. In a narrow picture the sum can reach zero or less (code 4, 0x19,
// at width 1), so it is raised to 1.
int planeDistance(int width, int code) {
    if (code > 120) {
        return code - 120;
    }
    const int plane = codeToPlane[code - 1];
    const int distance = (plane >> 4) * width + 8 - (plane & 0xF);
    return std::max(distance, 1);
}

// The top `cacheBits` bits of the product, which wraps at 32 bits, are an index into a cache of
// that size. `cacheBits` must be at least 1, since a shift by 32 is undefined.
std::uint32_t hashOf(std::uint32_t argb, int cacheBits) {
    return (argb * 0x1e35a7bdu) >> (32 - cacheBits);
}

// The pixels of a picture of `width` by 1 coded without meta codes, as the colour table is.
std::optional<std::vector<std::uint32_t>> readSmallPicture(BitReader &in, int width) {
    // Zero means no cache. The range check keeps hashOf's shift valid and limits the cache to 2048
    // colours.
    int cacheBits = 0;
    if (in.read(1) != 0) {
        cacheBits = static_cast<int>(in.read(4));
        if (cacheBits < 1 || cacheBits > 11) {
            return std::nullopt;
        }
    }
    const int cacheSize = cacheBits > 0 ? 1 << cacheBits : 0;
    // In the order of the stream: green, red, blue, alpha, distance. The indices into `codes`
    // below rest on it, and writeSmallPicture writes its codes in the same order.
    const int alphabets[] = {literalCodes + lengthCodes + cacheSize, literalCodes, literalCodes,
                             literalCodes, distanceCodes};
    std::vector<PrefixCode> codes;
    for (const int alphabet : alphabets) {
        auto code = readPrefixCode(in, alphabet);
        if (!code) {
            return std::nullopt;
        }
        codes.push_back(std::move(*code));
    }
    std::vector<std::uint32_t> cache(static_cast<std::size_t>(cacheSize), 0);
    std::vector<std::uint32_t> pixels;
    // Every pixel goes through here, whether literal, copied or from the cache, since each of them
    // updates the cache. A later colour with the same hash replaces the earlier one.
    const auto add = [&](std::uint32_t argb) {
        pixels.push_back(argb);
        if (cacheBits > 0) {
            cache[hashOf(argb, cacheBits)] = argb;
        }
    };
    // The loop stops as soon as the last pixel is known, so the reader is left at the first bit
    // after the picture. takeApart relies on this to find where the remaining bits start.
    while (static_cast<int>(pixels.size()) < width && !in.failed()) {
        const int green = readSymbol(in, codes[0]);
        if (green < 0) {
            return std::nullopt;
        }
        // The green symbol decides what follows: a literal takes red, blue and alpha symbols after
        // it, a length takes a distance, and a cache index stands alone.
        if (green < literalCodes) {
            const int red = readSymbol(in, codes[1]);
            const int blue = readSymbol(in, codes[2]);
            const int alpha = readSymbol(in, codes[3]);
            if (red < 0 || blue < 0 || alpha < 0) {
                return std::nullopt;
            }
            add(static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(red) << 16 |
                static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue));
        } else if (green < literalCodes + lengthCodes) {
            const int length = prefixValue(green - literalCodes, in);
            const int distanceSymbol = readSymbol(in, codes[4]);
            if (distanceSymbol < 0) {
                return std::nullopt;
            }
            const int distance = planeDistance(width, prefixValue(distanceSymbol, in));
            // A copy may neither start before the first pixel nor run past the last.
            if (distance > static_cast<int>(pixels.size()) ||
                static_cast<int>(pixels.size()) + length > width) {
                return std::nullopt;
            }
            // Pixels are copied one at a time because a copy may overlap itself: with distance 1
            // and length 5, the last pixel is repeated five times, each copy reading the one just
            // added.
            for (int i = 0; i < length; ++i) {
                add(pixels[pixels.size() - static_cast<std::size_t>(distance)]);
            }
        } else {
            // The green alphabet ends with the cache, so the index is within it; without a cache
            // no symbol reaches this branch.
            add(cache[static_cast<std::size_t>(green - literalCodes - lengthCodes)]);
        }
    }
    if (in.failed()) {
        return std::nullopt;
    }
    return pixels;
}

// ---- writing ----

// Code lengths for the symbol counts, none longer than `longest`: Huffman's, with the
// counts flattened until the longest fits.
std::vector<int> codeLengths(std::vector<std::uint32_t> counts, int longest) {
    // Symbols with a count of zero keep length 0 through every round.
    std::vector<int> lengths(counts.size(), 0);
    for (;;) {
        using Node = std::pair<std::uint64_t, int>; // weight, node
        // Lightest node first, and the lower number first among equal weights, so the same counts
        // give the same lengths.
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        // Holds the tree as links upwards: the leaves come first, in symbol order, then the joined
        // nodes. -1 marks a node without a parent, which at the end is the root alone.
        std::vector<int> parent;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] > 0) {
                parent.push_back(-1);
                queue.push({counts[s], static_cast<int>(parent.size()) - 1});
            }
        }
        const std::size_t leaves = parent.size();
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent.push_back(-1);
            const int joined = static_cast<int>(parent.size()) - 1;
            parent[static_cast<std::size_t>(a.second)] = joined;
            parent[static_cast<std::size_t>(b.second)] = joined;
            queue.push({a.first + b.first, joined});
        }
        int deepest = 0;
        std::size_t leaf = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] == 0) {
                continue;
            }
            int depth = 0;
            // A symbol's length is the number of steps from its leaf to the root. Leaves were
            // numbered by walking the counts in this same order, so `leaf` meets the right one for
            // each symbol.
            for (int n = static_cast<int>(leaf++); parent[static_cast<std::size_t>(n)] >= 0;
                 n = parent[static_cast<std::size_t>(n)]) {
                ++depth;
            }
            // A lone leaf is its own root and has depth 0. It gets length 1, because 0 would mark
            // the symbol as unused.
            lengths[s] = std::max(depth, leaves == 1 ? 1 : 0);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= longest) {
            return lengths;
        }
        // Halving evens out the weights and makes the tree shallower: 1, 2, 4, 8 become 1, 1, 2,
        // 4. A used symbol keeps at least 1, or it would lose its code.
        for (std::uint32_t &count : counts) {
            count = count == 0 ? 0 : std::max(1u, count >> 1);
        }
    }
}

// The canonical codes of the lengths, bit-reversed to be written from the lowest bit.
std::vector<std::uint32_t> codesOf(const std::vector<int> &lengths) {
    // Room for one length past the longest, since the loop below sets next[length + 1] up to
    // length 15.
    std::array<std::uint32_t, longestCode + 2> next{};
    std::array<std::uint32_t, longestCode + 1> count{};
    for (const int length : lengths) {
        count[static_cast<std::size_t>(length)] += length > 0 ? 1 : 0;
    }
    // The first code of a length follows the last one of the length before, with a zero bit added.
    // Lengths {1, 2, 2} give the codes 0, 10 and 11 in binary.
    for (int length = 1; length <= longestCode; ++length) {
        next[static_cast<std::size_t>(length + 1)] =
            (next[static_cast<std::size_t>(length)] + count[static_cast<std::size_t>(length)]) << 1;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int length = lengths[s];
        if (length == 0) {
            continue;
        }
        const std::uint32_t code = next[static_cast<std::size_t>(length)]++;
        // readSymbol takes a code from its highest bit, while BitWriter sends the lowest bit
        // first. Code 10 in binary is therefore kept as 01, the value 1, and goes out as 1, then
        // 0.
        std::uint32_t reversed = 0;
        for (int b = 0; b < length; ++b) {
            reversed |= (code >> b & 1) << (length - 1 - b);
        }
        codes[s] = reversed;
    }
    return codes;
}

// A code-length symbol with its extra bits: a length, or a run of zeros (17: 3..10,
// 18: 11..138).
struct LengthSymbol {
    int symbol;
    std::uint32_t extra = 0;
    int extraBits = 0;
};

// Shortens runs of zeros and writes out every other length as it is, without symbol 16. A run is
// cut at 138, so 140 zeros become symbol 18 with extra 127, then two plain zeros, as two are too
// few for symbol 17.
std::vector<LengthSymbol> lengthSymbols(const std::vector<int> &lengths) {
    std::vector<LengthSymbol> out;
    for (std::size_t s = 0; s < lengths.size();) {
        std::size_t run = 0;
        while (s + run < lengths.size() && lengths[s + run] == 0 && run < 138) {
            ++run;
        }
        if (run >= 11) {
            out.push_back({18, static_cast<std::uint32_t>(run - 11), 7});
        } else if (run >= 3) {
            out.push_back({17, static_cast<std::uint32_t>(run - 3), 3});
        } else {
            run = 1;
            out.push_back({lengths[s]});
        }
        s += run;
    }
    return out;
}

// Writes a prefix code for symbols of these counts, and gives its codes and lengths.
std::pair<std::vector<std::uint32_t>, std::vector<int>>
writePrefixCode(BitWriter &out, const std::vector<std::uint32_t> &counts) {
    std::vector<int> used;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (counts[s] > 0) {
            used.push_back(static_cast<int>(s));
        }
    }
    // A code must name at least one symbol even when none is used. Symbol 0 alone serves, and
    // takes no bits when read.
    if (used.empty()) {
        used.push_back(0);
    }
    // The outright form has at most eight bits for a symbol, so it can't name one from 256 on.
    if (used.size() <= 2 && used.back() < literalCodes) { // given outright
        out.write(1, 1);
        out.write(static_cast<std::uint32_t>(used.size() - 1), 1);
        const bool firstShort = used[0] < 2;
        out.write(firstShort ? 0 : 1, 1);
        out.write(static_cast<std::uint32_t>(used[0]), firstShort ? 1 : 8);
        if (used.size() == 2) {
            out.write(static_cast<std::uint32_t>(used[1]), 8);
        }
        // The lengths returned are the numbers of bits to write for each symbol: none when the
        // code has one symbol, one bit when it has two. `used` is in rising order, so the lower
        // symbol gets code 0 and the higher one 1, as codeOf orders them for the reader.
        std::vector<int> lengths(counts.size(), 0);
        for (const int s : used) {
            lengths[static_cast<std::size_t>(s)] = used.size() == 1 ? 0 : 1;
        }
        return {codesOf(lengths), lengths};
    }
    const std::vector<int> lengths = codeLengths(counts, longestCode);
    // The lengths are themselves coded with a prefix code, made from how often each code-length
    // symbol occurs. That second code has to be written first, as it is needed to read the
    // lengths.
    const std::vector<LengthSymbol> symbols = lengthSymbols(lengths);
    std::vector<std::uint32_t> lengthCounts(codeLengthCodes, 0);
    for (const LengthSymbol &symbol : symbols) {
        ++lengthCounts[static_cast<std::size_t>(symbol.symbol)];
    }
    const std::vector<int> lengthLengths = codeLengths(lengthCounts, longestCodeLengthCode);
    // A code of one symbol is written with length 1 and read with no bits.
    const bool oneLength =
        std::count_if(lengthLengths.begin(), lengthLengths.end(), [](int l) { return l > 0; }) == 1;
    const std::vector<std::uint32_t> lengthCodesOf = codesOf(lengthLengths);
    // Zeros at the end of the fixed order are left out, down to four entries, because the field
    // holds the number less 4.
    int given = codeLengthCodes;
    while (given > 4 && lengthLengths[codeLengthOrder[given - 1]] == 0) {
        --given;
    }
    out.write(0, 1);
    out.write(static_cast<std::uint32_t>(given - 4), 4);
    for (int i = 0; i < given; ++i) {
        out.write(static_cast<std::uint32_t>(lengthLengths[codeLengthOrder[i]]), 3);
    }
    out.write(0, 1); // every symbol's length follows
    for (const LengthSymbol &symbol : symbols) {
        const auto at = static_cast<std::size_t>(symbol.symbol);
        out.write(lengthCodesOf[at], oneLength ? 0 : lengthLengths[at]);
        out.write(symbol.extra, symbol.extraBits);
    }
    return {codesOf(lengths), lengths};
}

// The colour table as the decoder takes it: each entry as its difference from the one
// before, channel by channel.
std::vector<std::uint32_t> differences(const std::vector<std::uint32_t> &table) {
    // Each channel wraps at 256 on its own, so no borrow reaches its neighbour: 0x05 after 0x10
    // gives 0xF5, and takeApart's sum brings back 0x10 + 0xF5 = 0x05. The first entry is taken
    // against zero and so stays as it is.
    std::vector<std::uint32_t> out(table.size());
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint32_t difference = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t a = table[i] >> shift & 0xFF, b = previous >> shift & 0xFF;
            difference |= ((a - b) & 0xFF) << shift;
        }
        out[i] = difference;
        previous = table[i];
    }
    return out;
}

// Writes a picture in the form readSmallPicture reads, using literals alone. It goes over the
// pixels twice, since the prefix codes need the counts and must stand before the pixels.
void writeSmallPicture(BitWriter &out, const std::vector<std::uint32_t> &pixels) {
    out.write(0, 1); // no colour cache
    std::array<std::vector<std::uint32_t>, 4> counts;
    // The reader expects lengths for the whole green alphabet, so the 24 length codes are counted
    // too, although none is used.
    counts[0].assign(literalCodes + lengthCodes, 0);
    for (int c = 1; c < 4; ++c) {
        counts[static_cast<std::size_t>(c)].assign(literalCodes, 0);
    }
    static constexpr int shifts[] = {8, 16, 0, 24}; // green, red, blue, alpha
    for (const std::uint32_t pixel : pixels) {
        for (std::size_t c = 0; c < 4; ++c) {
            ++counts[c][pixel >> shifts[c] & 0xFF];
        }
    }
    std::array<std::pair<std::vector<std::uint32_t>, std::vector<int>>, 4> codes;
    for (std::size_t c = 0; c < 4; ++c) {
        codes[c] = writePrefixCode(out, counts[c]);
    }
    // The distance code is part of the format even when nothing is copied, so one with no counts
    // is written and its result dropped.
    writePrefixCode(out, std::vector<std::uint32_t>(distanceCodes, 0)); // no distances
    for (const std::uint32_t pixel : pixels) {
        for (std::size_t c = 0; c < 4; ++c) {
            const std::size_t symbol = pixel >> shifts[c] & 0xFF;
            out.write(codes[c].first[symbol], codes[c].second[symbol]);
        }
    }
}

} // namespace

// Splits the data of a VP8L chunk, without its chunk header, into the five header bytes, the
// register of each colour table entry, and the bits after the table. Nothing is returned when the
// first transform is not a colour table, when the table can't be read, or when it holds a colour
// that is not in `colours`.
std::optional<PaletteSwap> takeApart(std::span<const std::uint8_t> vp8l,
                                     const std::array<std::uint32_t, 256> &colours) {
    constexpr std::size_t headerBytes = 5;
    if (vp8l.size() <= headerBytes || vp8l[0] != 0x2F) {
        return std::nullopt;
    }
    // After the header, a bit of 1 says that a transform follows, and two bits give its kind. The
    // colour table has to come first, since all that follows it is copied unread.
    BitReader in(vp8l.subspan(headerBytes));
    if (in.read(1) != 1 || in.read(2) != colourIndexingTransform) {
        return std::nullopt;
    }
    const int tableSize = static_cast<int>(in.read(8)) + 1;
    const auto table = readSmallPicture(in, tableSize);
    if (!table) {
        return std::nullopt;
    }
    PaletteSwap coded;
    coded.header.assign(vp8l.begin(), vp8l.begin() + headerBytes);
    // Entries are stored as differences, so each colour is the running sum, channel by channel and
    // modulo 256.
    std::uint32_t colour = 0;
    for (const std::uint32_t difference : *table) {
        std::uint32_t sum = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            sum |= (((colour >> shift) + (difference >> shift)) & 0xFF) << shift;
        }
        colour = sum;
        // The first register with the colour is taken. The colours must therefore be distinct for
        // each entry to name the right register; codedOnce passes them through distinctColours for
        // this.
        const auto found = std::find(colours.begin(), colours.end(), colour);
        if (found == colours.end()) {
            return std::nullopt;
        }
        coded.registers.push_back(static_cast<std::uint8_t>(found - colours.begin()));
    }
    // The rest, shifted to start at a byte.
    BitWriter rest;
    // The table seldom ends at a byte boundary, so the rest is read out and written again from bit
    // 0, which lets append() take it as whole bytes. The count includes the padding at the end of
    // the data.
    const std::uint64_t total = (vp8l.size() - headerBytes) * 8;
    coded.restBits = total - in.position();
    for (std::uint64_t left = coded.restBits; left > 0;) {
        const int piece = static_cast<int>(std::min<std::uint64_t>(left, 24));
        rest.write(in.read(piece), piece);
        left -= static_cast<std::uint64_t>(piece);
    }
    coded.rest = rest.take();
    return coded;
}

// Builds the data of a VP8L chunk with the table entries in the same order and number as before.
// The copied bits refer to entries by index, and VP8L packs several indices into a pixel for
// tables of up to 16 entries, so a change of either would break the picture. `coded` is read but
// not changed, so frames on several threads can share it.
std::vector<std::uint8_t> withColours(const PaletteSwap &coded,
                                      const std::array<std::uint32_t, 256> &colours) {
    std::vector<std::uint32_t> table;
    // Worked out anew from the colours given: the first coding may have used lower alpha values to
    // tell equal colours apart, and its header would then still announce see-through pixels.
    bool seeThrough = false;
    for (const std::uint8_t r : coded.registers) {
        table.push_back(colours[r]);
        seeThrough = seeThrough || colours[r] >> 24 != 0xFF;
    }
    BitWriter out;
    Bytes header = coded.header;
    // The fifth byte's fifth bit says whether any pixel is see-through.
    header[4] = static_cast<std::uint8_t>((header[4] & ~0x10) | (seeThrough ? 0x10 : 0));
    out.append(header, header.size() * 8);
    out.write(1, 1);
    out.write(colourIndexingTransform, 2);
    // One less than the number of entries, so that 256 fits in eight bits. There must be at least
    // one register, which holds for what takeApart returns.
    out.write(static_cast<std::uint32_t>(table.size() - 1), 8);
    writeSmallPicture(out, differences(table));
    out.append(coded.rest, coded.restBits);
    return out.take();
}
