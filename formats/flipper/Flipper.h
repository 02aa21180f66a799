// The Flipper Zero's .ir files ("Filetype: IR signals file"): raw entries of
// durations, and parsed entries of the Flipper's protocols
// (formats/flipper/FlipperProtocols.h maps them onto key lines and back).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// Raw signals become keys of durations (the once part as written), parsed
// ones key lines of the bundled protocol that sends what the Flipper sends.
std::vector<KeyRemote> ReadFlipperFile(const std::string& text, const std::string& path, ImportMessages& messages);
// 2 when the first line is a "Filetype:" line.
int RecogniseFlipper(const std::string& text);

// A parsed entry for a key with a Flipper message, else a raw entry with
// the remote's frequency, duty cycle 0.33 and the once part.
std::unique_ptr<SignalWriter> MakeFlipperWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
std::string WriteFlipper(const KeyRemote& remote);

}  // namespace corvale
