// Global Caché's sendir command (iTach, GC-100), one "NAME: sendir,..." line
// per key: sendir,<connector>,<ID>,<frequency>,<repeat>,<offset>, then the
// on and off lengths in periods of the carrier. The once part and the
// repeat part go in one sequence, the offset pointing at the repeat part:
// <repeat> 1 sends both once, a larger one sends the repeat part again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// The sendir lines of a file (compressed ones, whose letters stand for pairs
// met before, are told and left out).
std::vector<KeyRemote> ReadGlobalCache(const std::string& text, const std::string& path, ImportMessages& messages);
// 1 when some line holds a sendir command.
int RecogniseGlobalCache(const std::string& text);

std::unique_ptr<SignalWriter> MakeGlobalCacheWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);

}  // namespace corvale
