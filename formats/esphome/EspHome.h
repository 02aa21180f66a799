// ESPHome's remote_transmitter actions in YAML: one template button per key
// whose on_press sends the code, by transmit_raw (a code: list of signed
// microseconds with its carrier_frequency) or by transmit_pronto (the
// Pronto hex data). Read back from such actions wherever they stand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// The codes of every transmit_raw and transmit_pronto action, each named by
// the name: line before it.
std::vector<KeyRemote> ReadEspHome(const std::string& text, const std::string& path, ImportMessages& messages);
// 1 when some line is a transmit_raw: or transmit_pronto: action.
int RecogniseEspHome(const std::string& text);

// transmit_raw buttons; with `smartIr` a SmartIR file for its ESPHome
// controller (the raw lists as the send_raw_command service takes them).
std::unique_ptr<SignalWriter> MakeEspHomeRawWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
// transmit_pronto buttons.
std::unique_ptr<SignalWriter> MakeEspHomeProntoWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);

// "[9024, -4512, ...]": the list of a code's raw part.
std::string EspHomeRawList(const std::vector<int32_t>& durations);

}  // namespace corvale
