// Tasmota's IRsend command in its raw forms, one "NAME: IRsend ..." line per
// key: the standard form (the carrier in hertz, then every duration in
// microseconds, marks and spaces in turn, by commas) and the compact one
// (the durations signed, "+" a mark and "-" a space, a length met before
// written as its letter in the order met: upper case a mark, lower a space).
// Tasmota holds the carrier and each duration in 16 bits. Its JSON form
// names a protocol and bits and carries no durations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// The largest value Tasmota holds: a longer one would be taken modulo 65536.
constexpr int32_t kTasmotaMaxValue = 65535;

// The durations and carrier of IRsend's parameters ("38000,9024,4512,..."
// or "38000,+9024-4512A..."), the command sent `times` times; false with
// the problem in words.
bool ReadTasmotaRaw(std::string_view parameters, int times, KeySignal& key, std::string& problem);

std::vector<KeyRemote> ReadTasmota(const std::string& text, const std::string& path, ImportMessages& messages);
// 1 when some line is an IRsend command.
int RecogniseTasmota(const std::string& text);

// IRsend's parameters of a key's raw part, in the compact form or not; a
// problem in words for a key the form cannot hold.
std::string TasmotaParameters(const KeySignal& key, int32_t frequency, bool compact, std::string& problem);

// "NAME: IRsend ..." lines; with `smartIr` a SmartIR file for its MQTT
// controller, each code the payload of a cmnd/<device>/IRsend topic.
std::unique_ptr<SignalWriter> MakeTasmotaWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
std::unique_ptr<SignalWriter> MakeTasmotaCompactWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);

}  // namespace corvale
