// The terminal's key decoder on any bytes. The first byte chooses how many bytes each read of
// the terminal brings; the rest are what the terminal sends.
//
// Each decoder, given bytes that begin its kind of key, takes at least one byte and no more
// than it was given once no more bytes come; while more may come it either waits or gives
// what it would give at the end, so a key never depends on where a read ends. The decoder
// the backend feeds must therefore give the same keys whether the bytes come in one read or
// in many, leave nothing pending once told that no more come, and never give a key that is
// character 0 with scan code 0, which the programs would take for no key at all.
#include "platform/terminal/terminal_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

using terminal::DecodedKey;

void requireKey(const std::optional<KeyEntry> &key) {
    require(!key || key->character != 0 || key->scanCode != 0);
}

bool same(const DecodedKey &a, const DecodedKey &b) {
    return a.length == b.length && a.key.has_value() == b.key.has_value() &&
           (!a.key || (a.key->character == b.key->character && a.key->scanCode == b.key->scanCode));
}

// `bytes` begin a key of the decoder's kind; `cut` is where a read might end.
void checkDecoder(DecodedKey (*decode)(std::string_view, bool), std::string_view bytes,
                  std::size_t cut) {
    const DecodedKey complete = decode(bytes, true);
    require(complete.length >= 1 && complete.length <= bytes.size());
    requireKey(complete.key);

    const DecodedKey waiting = decode(bytes, false);
    require(waiting.length == 0 || same(waiting, complete));

    const std::string_view front = bytes.substr(0, cut);
    const DecodedKey early = decode(front, false);
    require(early.length <= front.size());
    require(early.length == 0 || same(early, waiting));
}

bool sameKeys(const std::vector<KeyEntry> &a, const std::vector<KeyEntry> &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].character != b[i].character || a[i].scanCode != b[i].scanCode) {
            return false;
        }
    }
    return true;
}

// The keys of `bytes` read `readSize` at a time, then the end of the input.
std::vector<KeyEntry> keysReadInPieces(std::string_view bytes, std::size_t readSize) {
    terminal::KeyDecoder decoder;
    std::vector<KeyEntry> keys;
    for (std::size_t at = 0; at < bytes.size(); at += readSize) {
        decoder.feed(bytes.substr(at, readSize));
        const std::vector<KeyEntry> more = decoder.take(false);
        keys.insert(keys.end(), more.begin(), more.end());
    }
    const std::vector<KeyEntry> rest = decoder.take(true);
    keys.insert(keys.end(), rest.begin(), rest.end());
    require(!decoder.pending());
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t readSize = 1 + data[0] % 16;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t cut = data[0] % (bytes.size() + 1);

    checkDecoder(terminal::decodeEscKey, "\x1b" + bytes, cut + 1);
    checkDecoder(terminal::decodeCsi, "\x1b[" + bytes, cut + 2);
    checkDecoder(terminal::decodeSs3, "\x1bO" + bytes, cut + 2);
    if (!bytes.empty() && static_cast<std::uint8_t>(bytes[0]) >= 0x80) {
        checkDecoder(terminal::decodeUtf8, bytes, std::max<std::size_t>(cut, 1));
    }

    const std::vector<KeyEntry> keys = keysReadInPieces(bytes, bytes.size() + 1);
    require(keys.size() <= bytes.size());
    for (const KeyEntry key : keys) {
        requireKey(key);
    }
    require(sameKeys(keysReadInPieces(bytes, readSize), keys));
    return 0;
}
