// The Slink-e code file: its raw form (every key as its durations) and its
// CDJ form (every key as a bit string under a timing header).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "generate/CurrentCode.h"

namespace corvale {

class Host;
struct ProgramState;

// One key in the raw form: its durations, ":" and its name.
std::string RawKeyLine(const BurstSequence& sequence, const std::string& label);
// Appends the current code's raw line to `text`, the code file being
// assembled.
void AddRawKeyLine(ProgramState& state, Host& host, std::string& text, const std::string& label,
                   const std::function<void()>& showDetails = {});
// The whole CDJ pass: the timing header and the key lines after `text`, and
// the file `name`; none when a key cannot be written in the CDJ form.
void WriteCdjFile(ProgramState& state, Host& host, std::string& text, const std::string& name);
// `failed` is set when a key cannot be written in the CDJ form.
std::string BuildCdjKeyLines(ProgramState& state, Host& host, int32_t& totalTime, bool& failed);
std::string EncodeCdjForm(ProgramState& state, Host& host, const std::string& form, int32_t& totalTime, bool& failed);
std::string EncodeCdjBits(ProgramState& state, int32_t value, int16_t bitCount, int32_t& totalTime,
                          const std::string& bitOrder);
void ResolveStopExtent(ProgramState& state, Host& host, int32_t average);
// Writes the assembled text to "Slinke Library/<name>.cde" beside the
// program, empties it and returns the file's path.
std::string WriteSlinkFile(ProgramState& state, std::string& text, const std::string& name);

// The folder of the code files.
std::string SlinkeLibrary(const ProgramState& state);

}  // namespace corvale
