// Broadlink's learned codes: one "NAME: code" line per key, the code being
// the base64 text of the learned packet; or a SmartIR-style JSON file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// The learned-code packet of a key's durations and its base64 text; a
// packet too long for its 16-bit length throws CapacityError.
std::vector<uint8_t> BroadlinkPacket(const std::vector<int32_t>& durations);
std::string Base64(const std::vector<uint8_t>& bytes);

std::unique_ptr<SignalWriter> MakeBroadlinkWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
// One "NAME: code" line per key; with `smartIr` a SmartIR-style JSON file.
std::string WriteBroadlink(const KeyRemote& remote, bool smartIr);

}  // namespace corvale
