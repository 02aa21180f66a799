// Broadlink's learned codes: one "NAME: code" line per key, the code being
// the base64 text of the learned packet (with Home Assistant's "b64:" before
// it, for remote.send_command, or not); or a SmartIR JSON file. Read back
// from such lines (base64 with or without "b64:", or the packet in hex), and
// from Home Assistant's stored codes (.storage/broadlink_remote_<mac>_codes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// The carrier of every Broadlink IR code: the packet names none.
constexpr int32_t kBroadlinkCarrier = 38000;

// The learned-code packet of a key's durations and its base64 text; a
// packet too long for its 16-bit length throws CapacityError.
std::vector<uint8_t> BroadlinkPacket(const std::vector<int32_t>& durations);
std::string Base64(const std::vector<uint8_t>& bytes);

// The bytes of base64 text (its "=" padding may be left out, as Home
// Assistant allows); false for text of other characters.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes);
// The durations of an IR packet, its repeat byte honoured; false with the
// problem in words for a packet that is none (or a radio one).
bool BroadlinkDurations(const std::vector<uint8_t>& packet, std::vector<int32_t>& durations, std::string& problem);
// The packet of a code as a line gives it: base64 with or without "b64:",
// or hexadecimal digits; false with the problem in words.
bool BroadlinkCode(std::string_view code, std::vector<uint8_t>& packet, std::string& problem);

// "NAME: code" lines (or codes alone), every key on Broadlink's carrier.
std::vector<KeyRemote> ReadBroadlink(const std::string& text, const std::string& path, ImportMessages& messages);
// 1 when some line's code is a Broadlink IR packet.
int RecogniseBroadlink(const std::string& text);

// Home Assistant's stored codes: one remote per device of the file.
std::vector<KeyRemote> ReadHomeAssistantCodes(const std::string& text, const std::string& path,
                                              ImportMessages& messages);
// 2 for a JSON document whose key is broadlink_remote_..._codes.
int RecogniseHomeAssistantCodes(const std::string& text);

std::unique_ptr<SignalWriter> MakeBroadlinkWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
// The same lines with "b64:" before each code, as remote.send_command takes
// an inline code.
std::unique_ptr<SignalWriter> MakeHomeAssistantWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
// One "NAME: code" line per key; with `smartIr` a SmartIR JSON file.
std::string WriteBroadlink(const KeyRemote& remote, bool smartIr);

}  // namespace corvale
