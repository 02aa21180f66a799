// SmartIR's device files (JSON) of a media player: the keys whose names say
// what they do under SmartIR's command names (so that it turns on those
// features), the rest under their own; the codes in the form of the
// controller that sends them (Broadlink's base64, ESPHome's raw list,
// an MQTT payload).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// Where SmartIR takes a key: a command ("off", "volumeUp", ...), or a source
// ("Channel 3", "HDMI1") under "sources". A power toggle stands for both "on"
// and "off" where the remote has no key of its own for them.
struct SmartIrPlace {
    std::string Command;  // empty: the key keeps its own name
    bool Source = false;
    bool Toggle = false;
};
SmartIrPlace SmartIrPlaceOf(const std::string& keyName);

// The controllers SmartIR sends a file's codes through, and their encodings.
struct SmartIrController {
    const char* Controller;  // "Broadlink", "ESPHome", "MQTT"
    const char* Encoding;    // "Base64", "Raw"
};

// A key's code as the controller takes it; a problem, in words, for a key
// the form cannot hold (the key is left out).
using SmartIrCode = std::function<std::string(const KeySignal& key, std::string& problem)>;

// The file is one document, written whole when the keys are done.
std::unique_ptr<SignalWriter> MakeSmartIrWriter(const KeyRemote& remote, SmartIrController controller, SmartIrCode code,
                                                SignalWriter::Sink sink);

// A SmartIR file read back: its codes for the Broadlink controller (base64,
// hex), ESPHome's raw lists and MQTT payloads of Tasmota's raw form.
std::vector<KeyRemote> ReadSmartIr(const std::string& text, const std::string& path, ImportMessages& messages);
// 2 for a JSON document naming its supportedController.
int RecogniseSmartIr(const std::string& text);

}  // namespace corvale
