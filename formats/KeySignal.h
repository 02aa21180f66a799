// The one value every foreign format reads and writes: a named key's signal,
// and a remote of such keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/prontohex/ShortPronto.h"

namespace corvale {

// The Flipper Zero's parsed entry: a protocol of its own, an address and a
// command.
struct FlipperMessage {
    std::string Protocol;  // as the Flipper writes it
    uint32_t Address = 0;
    uint32_t Command = 0;
    bool operator==(const FlipperMessage&) const = default;
};

struct KeySignal {
    std::string Name;
    int32_t Frequency = 0;              // hertz; a written key takes its remote's
    std::vector<int32_t> Once, Repeat;  // signed microseconds, marks positive

    // What some formats write or read besides the durations:
    // the Flipper's parsed entry that sends the same, where there is one;
    std::optional<FlipperMessage> Flipper;
    // the one (device, function) code of a key of a protocol with a short Pronto form;
    std::optional<std::pair<int32_t, int32_t>> RcCode;
    // and, for a key read as a key line of a protocol rather than as
    // durations, that protocol (the FORMAT) and the line's text after "NAME=".
    std::string Format;
    std::string Codes;
};

// A pulse-distance or pulse-width protocol's bits, lengths in microseconds.
struct BitTiming {
    int32_t OneMark = 0, OneSpace = 0, ZeroMark = 0, ZeroSpace = 0;
};

// A protocol file a reader made for its remote.
struct ProtocolFile {
    std::string Name;  // the PROTOCOL line's name
    std::string Text;  // every line after the PROTOCOL line
};

struct KeyRemote {
    std::string Manufacturer, Model, Type;
    int32_t Frequency = 0;  // hertz: the carrier a writer gives every key
    std::vector<KeySignal> Keys;

    // What the writers know of the protocol in force: its short Pronto form;
    std::optional<ShortPronto> Short;
    // its bits when it sends a mark and a space per bit (lircd.conf's
    // parametric form is tried only then);
    std::optional<BitTiming> Bits;
    // the length of half a bit of a bi-phase protocol (0 for others; the
    // parametric RC5 and RC6 forms of lircd.conf are tried only then).
    int32_t HalfBit = 0;

    // What a reader gives for the library: how the file was read (for the
    // device file's comment), whether the key lines' numbers are hexadecimal,
    // and the protocol it made for the remote.
    std::string Source;
    bool HexNumbers = false;
    ProtocolFile Protocol;
};

// What a raw form sends for a key: the once part, or the repeat part of a
// code that has none (a held button sends it again).
inline const std::vector<int32_t>& RawPart(const KeySignal& key) { return key.Once.empty() ? key.Repeat : key.Once; }

}  // namespace corvale
