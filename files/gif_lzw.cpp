// GIF's variable-width LZW: strings of indices found in a hashed dictionary of at most 4096
// codes, the code widening by a bit as the dictionary passes each power of two.
#include "files/gif_lzw.h"

#include <algorithm>
#include <array>

namespace {

constexpr int maxCodeBits = 12;
constexpr std::uint32_t lastCode = (1u << maxCodeBits) - 1;
constexpr std::size_t subBlockBytes = 255;

// The codes, least significant bit first, as GIF packs them.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<std::uint8_t> &bytes) : bytes_(bytes) {}
    void put(std::uint32_t code, int width) {
        bits_ |= std::uint64_t{code} << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(bits_ & 0xFFu));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void flush() {
        if (count_ > 0) {
            bytes_.push_back(static_cast<std::uint8_t>(bits_ & 0xFFu));
        }
        bits_ = 0;
        count_ = 0;
    }

  private:
    std::vector<std::uint8_t> &bytes_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// The dictionary: the code of each string known, as the code of its prefix and its last
// index. Open addressing at most half full, so that a look-up takes a probe or two.
class Dictionary {
  public:
    void clear() { keys_.fill(0); }
    // The code of prefix + index, or 0 when it is not known (0 is never such a code).
    std::uint32_t find(std::uint32_t prefix, std::uint8_t index) const {
        const std::uint32_t key = keyOf(prefix, index);
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) & mask) {
            if (keys_[slot] == key) {
                return codes_[slot];
            }
            if (keys_[slot] == 0) {
                return 0;
            }
        }
    }
    void add(std::uint32_t prefix, std::uint8_t index, std::uint32_t code) {
        const std::uint32_t key = keyOf(prefix, index);
        std::size_t slot = slotOf(key);
        while (keys_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        keys_[slot] = key;
        codes_[slot] = static_cast<std::uint16_t>(code);
    }

  private:
    static constexpr std::size_t slots = 8192;
    static constexpr std::size_t mask = slots - 1;
    static std::uint32_t keyOf(std::uint32_t prefix, std::uint8_t index) {
        return (prefix << 8 | index) + 1;
    }
    static std::size_t slotOf(std::uint32_t key) { return (key * 2654435761u) >> 19 & mask; }
    std::array<std::uint32_t, slots> keys_{};
    std::array<std::uint16_t, slots> codes_{};
};

// When the dictionary is full: start a new one at once, or keep the full one while it still
// finds strings as well as it did, checking every `checkEvery` indices.
struct ResetRule {
    bool atOnce = true;
    std::size_t checkEvery = 0; // 0: keep the full dictionary to the end
};
constexpr ResetRule resetRules[] = {{true, 0}, {false, 0}, {false, 2048}, {false, 8192}};

// The code of the whole image under one rule, without the sub-block framing.
std::vector<std::uint8_t> lzwCode(int minCodeSize, std::span<const std::uint8_t> indices,
                                  ResetRule rule) {
    const std::uint32_t clearCode = 1u << minCodeSize;
    const std::uint32_t endCode = clearCode + 1;
    std::vector<std::uint8_t> code;
    code.reserve(indices.size() / 4 + 16);
    CodeWriter writer(code);
    Dictionary dictionary;
    int width = minCodeSize + 1;
    std::uint32_t newest = endCode; // the last code given out
    writer.put(clearCode, width);
    if (indices.empty()) {
        writer.put(endCode, width);
        writer.flush();
        return code;
    }
    // While the dictionary is full: the indices and code bytes at the last check, and the
    // indices and code bytes between the two checks before it.
    std::size_t checkedAt = 0, bytesAtCheck = 0;
    std::size_t lastIndices = 0, lastBytes = 1; // 0 of 1: no check yet
    const auto restart = [&] {
        writer.put(clearCode, width);
        dictionary.clear();
        width = minCodeSize + 1;
        newest = endCode;
    };
    std::uint32_t current = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint8_t next = indices[i];
        if (const std::uint32_t known = dictionary.find(current, next); known != 0) {
            current = known;
            continue;
        }
        writer.put(current, width);
        if (newest < lastCode) {
            dictionary.add(current, next, ++newest);
            width += newest >= (1u << width) ? 1 : 0;
            if (newest == lastCode && rule.atOnce) {
                restart();
            }
            checkedAt = i;
            bytesAtCheck = code.size();
        } else if (rule.checkEvery > 0 && i - checkedAt >= rule.checkEvery) {
            // Indices per byte since the last check, against those of the check before: a
            // dictionary that finds shorter strings than before is made anew. Compared as
            // whole numbers, so that every machine makes the same choice.
            const std::size_t taken = i - checkedAt, bytes = code.size() - bytesAtCheck + 1;
            if (taken * lastBytes < lastIndices * bytes) {
                restart();
                lastIndices = 0;
                lastBytes = 1;
            } else {
                lastIndices = taken;
                lastBytes = bytes;
            }
            checkedAt = i;
            bytesAtCheck = code.size();
        }
        current = next;
    }
    writer.put(current, width);
    writer.put(endCode, width);
    writer.flush();
    return code;
}

} // namespace

void appendLzwImage(std::vector<std::uint8_t> &out, int minCodeSize,
                    std::span<const std::uint8_t> indices) {
    std::vector<std::uint8_t> code;
    for (const ResetRule rule : resetRules) {
        std::vector<std::uint8_t> tried = lzwCode(minCodeSize, indices, rule);
        if (code.empty() || tried.size() < code.size()) {
            code = std::move(tried);
        }
    }
    out.push_back(static_cast<std::uint8_t>(minCodeSize));
    for (std::size_t at = 0; at < code.size(); at += subBlockBytes) {
        const std::size_t length = std::min(subBlockBytes, code.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), code.begin() + static_cast<std::ptrdiff_t>(at),
                   code.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
}
