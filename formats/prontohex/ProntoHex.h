// Pronto hex text: one code per line, optionally "NAME:" or "NAME<TAB>"
// before it; learned codes (0000) and the short forms of RC5 and RC6.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// Learned codes become keys of durations, short ones key lines of the
// bundled RC5 and RC6 protocols.
std::vector<KeyRemote> ReadProntoHex(const std::string& text, const std::string& path, ImportMessages& messages);
// 1 when some line ends in at least four words of four hexadecimal digits.
int RecogniseProntoHex(const std::string& text);

// One "NAME: code" line per key, with the standard frequency word; a key
// with an RcCode of a remote with a short form is written in that form.
std::unique_ptr<SignalWriter> MakeProntoHexWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
std::string WriteProntoHex(const KeyRemote& remote);

}  // namespace corvale
