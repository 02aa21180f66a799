// Turns one key, or one code, into its signal from the forms of the protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "defs/Device.h"
#include "generate/CurrentCode.h"

namespace corvale {

class Host;
struct ProgramState;

// Builds the current sequence and the record's key fields for key k; both
// must have been emptied before.
void ExpandKey(ProgramState& state, Host& host, int k);
void ExpandOnceCode(ProgramState& state, Host& host, const KeyCode& code, int i);
void ExpandRepeatCode(ProgramState& state, Host& host, const KeyCode& code, int i);

// Fills `target` from duration 1 with `passes` passes of the form and
// returns its length.
int16_t ExpandForm(ProgramState& state, Host& host, const std::string& form, BurstSequence& target, int16_t passes);
void EmitBits(ProgramState& state, int32_t value, const std::string& countText, BurstSequence& target, int16_t& index,
              bool complement);
void EmitLabel(ProgramState& state, Host& host, const std::string& name, const std::string& countText,
               BurstSequence& target, int16_t& index, bool complement);
void EmitRawData(ProgramState& state, Host& host, std::string raw, BurstSequence& target, int16_t& index);

// Gives the labels that stand for DEVICE, FUNCTION and EXTENSION the
// current codes' values.
void RefreshCodeLabels(ProgramState& state);
// Applies a key's own label assignments (E=2) to the protocol in force.
void ApplyKeyDefines(ProgramState& state, Host& host, const KeyEntry& key);
// Runs `body` with the protocol `name` in force for one code, then gives
// back the device's protocol and the format list's choice, however `body`
// ends; false, running nothing, when the library has no such protocol.
bool WithProtocol(ProgramState& state, Host& host, const std::string& name, const std::function<void()>& body);

}  // namespace corvale
