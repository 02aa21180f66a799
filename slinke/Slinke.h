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
// Appends the current code's raw line to the code file being assembled.
void AddRawKeyLine(ProgramState& state, Host& host, const std::string& label,
                   const std::function<void()>& showDetails = {});
// The whole CDJ pass: the timing header, the key lines and the file.
void WriteCdjFile(ProgramState& state, Host& host);
std::string BuildCdjKeyLines(ProgramState& state, Host& host, int32_t& totalTime);
std::string EncodeCdjForm(ProgramState& state, Host& host, const std::string& form, int32_t& totalTime);
void ResolveStopExtent(ProgramState& state, Host& host, int32_t average);
// Writes the assembled text to "Slinke Library/<name>.cde" beside the
// program and returns the file's path.
std::string WriteSlinkFile(ProgramState& state, const std::string& name);

// The folder of the code files.
std::string SlinkeLibrary(const ProgramState& state);

}  // namespace corvale
