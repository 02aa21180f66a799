// LIRC's lircd.conf: remotes of pulse-distance, pulse-width or bi-phase
// bits with their timings, or of raw codes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// Every remote of the file becomes a protocol of its timing and a remote of
// key lines of it (raw_codes remotes: keys of durations).
std::vector<KeyRemote> ReadLircdConf(const std::string& text, const std::string& path, ImportMessages& messages);
// 1 when some line starts with "begin remote".
int RecogniseLircd(const std::string& text);

// One remote named MANUFACTURER-MODEL: the parametric form where one of
// lircd's models sends every key exactly as rendered (formats/lircd/LircdFit.h),
// else raw codes.
std::unique_ptr<SignalWriter> MakeLircdWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
std::string WriteLircd(const KeyRemote& remote);

// A name fit for a lircd.conf key or remote: the writers' name
// (formats/WriterSupport.h), its blanks and "#" (a comment) as underscores.
std::string LircName(const std::string& name);

}  // namespace corvale
