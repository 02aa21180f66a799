// The codes of the Flipper Zero's parsed IR entries as key lines of bundled
// protocols that send exactly what the Flipper sends for them, and back.
//
// A key's once part is what the Flipper sends for one press, its repeat part
// what it sends while the button is held. Key codes are decimal and give every
// count and the repeat part themselves, so that the items also work, each
// prefixed with "(Format):", in a device of another FORMAT with the same
// carrier (the carrier is always the device's). Codes that carry a label
// assignment (SIRC20's S=) need a device of their own FORMAT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/KeySignal.h"

namespace corvale {

struct KeyEntry;

struct FlipperCode {
    std::string Format;    // the FORMAT of the device file
    std::string KeyCodes;  // the key line's text after "NAME="
};

// The key line for a Flipper entry (protocol as the Flipper writes it, such as
// "NECext"); nothing, with `error` set, for an unknown protocol or a field
// wider than the protocol allows.
std::optional<FlipperCode> FlipperKeyCode(const std::string& protocol, uint32_t address, uint32_t command,
                                          std::string& error);

// The Flipper entry that sends exactly what a key with these codes sends on a
// device of this FORMAT; nothing when there is none.
std::optional<FlipperMessage> FlipperMessageOf(const std::string& format, const std::string& keyCodes);
// The same of a key line as read.
std::optional<FlipperMessage> FlipperMessageOf(const std::string& format, const KeyEntry& key);
// Whether a key of a device of this FORMAT can have a Flipper entry at all.
bool IsFlipperFormat(const std::string& format);

}  // namespace corvale
