// Building blocks for palettes that are computed at compile time: colours, runs of
// colour between key entries, and the exchange of colour channels.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <initializer_list>

// One colour as red, green and blue, each 0..63.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    constexpr bool operator==(const Rgb &) const = default;
};

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{63, 63, 63};

constexpr int redChannel = 0;
constexpr int greenChannel = 1;
constexpr int blueChannel = 2;

constexpr void setEntry(Palette &palette, int entry, Rgb colour) {
    palette[3 * entry] = static_cast<std::uint8_t>(colour.red);
    palette[3 * entry + 1] = static_cast<std::uint8_t>(colour.green);
    palette[3 * entry + 2] = static_cast<std::uint8_t>(colour.blue);
}

constexpr Rgb entryOf(const Palette &palette, int entry) {
    return {palette[3 * entry], palette[3 * entry + 1], palette[3 * entry + 2]};
}

// A channel's value at one entry, and a colour at one entry: the fixed points of a run.
struct KeyValue {
    int entry;
    int value;
};

struct KeyColour {
    int entry;
    Rgb colour;
};

// The point at `entry` on the straight line from `from` to `to`, rounded to the nearest
// whole value (halves away from zero).
constexpr int between(KeyValue from, KeyValue to, int entry) {
    const int rise = (to.value - from.value) * (entry - from.entry);
    const int run = to.entry - from.entry;
    const int offset = rise >= 0 ? (2 * rise + run) / (2 * run) : -((-2 * rise + run) / (2 * run));
    return from.value + offset;
}

// Fills one channel from the first key's entry to the last key's entry: each key's value
// at its entry and straight runs between neighbouring keys. Keys come in rising entry order.
constexpr void sweepChannelWithin(Palette &palette, int channel,
                                  std::initializer_list<KeyValue> keys) {
    const KeyValue *key = keys.begin();
    palette[3 * key->entry + channel] = static_cast<std::uint8_t>(key->value);
    for (; key + 1 != keys.end(); ++key) {
        for (int entry = key->entry + 1; entry <= key[1].entry; ++entry) {
            palette[3 * entry + channel] =
                static_cast<std::uint8_t>(between(key[0], key[1], entry));
        }
    }
}

// As sweepChannelWithin, and the entries before the first key hold the first value, those
// after the last key the last value.
constexpr void sweepChannel(Palette &palette, int channel, std::initializer_list<KeyValue> keys) {
    const KeyValue first = *keys.begin();
    const KeyValue last = *(keys.end() - 1);
    for (int entry = 0; entry < first.entry; ++entry) {
        palette[3 * entry + channel] = static_cast<std::uint8_t>(first.value);
    }
    sweepChannelWithin(palette, channel, keys);
    for (int entry = last.entry + 1; entry < 256; ++entry) {
        palette[3 * entry + channel] = static_cast<std::uint8_t>(last.value);
    }
}

// The colour at `entry` on the straight run from one key colour to the next.
constexpr Rgb between(KeyColour from, KeyColour to, int entry) {
    const auto channel = [&](int fromValue, int toValue) {
        return between(KeyValue{from.entry, fromValue}, KeyValue{to.entry, toValue}, entry);
    };
    return {channel(from.colour.red, to.colour.red), channel(from.colour.green, to.colour.green),
            channel(from.colour.blue, to.colour.blue)};
}

// The same for whole colours: each key colour at its entry and straight runs between them.
constexpr void sweepWithin(Palette &palette, std::initializer_list<KeyColour> keys) {
    const KeyColour *key = keys.begin();
    setEntry(palette, key->entry, key->colour);
    for (; key + 1 != keys.end(); ++key) {
        for (int entry = key->entry + 1; entry <= key[1].entry; ++entry) {
            setEntry(palette, entry, between(key[0], key[1], entry));
        }
    }
}

constexpr void sweep(Palette &palette, std::initializer_list<KeyColour> keys) {
    const KeyColour first = *keys.begin();
    const KeyColour last = *(keys.end() - 1);
    for (int entry = 0; entry < first.entry; ++entry) {
        setEntry(palette, entry, first.colour);
    }
    sweepWithin(palette, keys);
    for (int entry = last.entry + 1; entry < 256; ++entry) {
        setEntry(palette, entry, last.colour);
    }
}

// Which channel of a source palette each channel of a new palette takes: (g, b, r) takes
// as its red the source's green, as its green the source's blue, as its blue the source's red.
struct Channels {
    int red;
    int green;
    int blue;
};

constexpr Channels rgb{redChannel, greenChannel, blueChannel};
constexpr Channels grb{greenChannel, redChannel, blueChannel};
constexpr Channels rbg{redChannel, blueChannel, greenChannel};
constexpr Channels gbr{greenChannel, blueChannel, redChannel};
constexpr Channels brg{blueChannel, redChannel, greenChannel};
constexpr Channels bgr{blueChannel, greenChannel, redChannel};

// Exchanges the channels of entries first..last of `source` into `target`.
constexpr void exchangeChannels(const Palette &source, Channels channels, Palette &target,
                                int first = 0, int last = 255) {
    for (int entry = first; entry <= last; ++entry) {
        target[3 * entry] = source[3 * entry + channels.red];
        target[3 * entry + 1] = source[3 * entry + channels.green];
        target[3 * entry + 2] = source[3 * entry + channels.blue];
    }
}

constexpr Palette exchanged(const Palette &source, Channels channels) {
    Palette result{};
    exchangeChannels(source, channels, result);
    return result;
}
