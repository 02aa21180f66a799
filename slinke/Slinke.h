// The Slink-e code file: its raw form (every key as its durations) and its
// CDJ form (every key as a bit string under a timing header).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "defs/Device.h"
#include "generate/CurrentCode.h"

namespace corvale {

class Host;
struct Expansion;

// One key in the raw form: its durations, ":" and its name.
std::string RawKeyLine(const BurstSequence& sequence, const std::string& label);

// The timing header of the CDJ form, each field as the file writes it.
struct CdjHeader {
    std::string Carrier;  // hertz with two decimals
    std::string Repeat;
    std::string Zero;   // a zero bit's "on off" microseconds
    std::string One;    // a one bit's
    std::string Start;  // the bursts before the bits
    std::string Stop;   // the bursts after them; an extent "^" stands for the frame's length
};

// The key lines of the CDJ form, and the average time of one key's bits.
struct CdjKeyLines {
    std::string Text;
    int32_t AverageTime = 0;
    bool Failed = false;  // a key the CDJ form cannot hold: no file is to be written
};

// Told the number (from 1) and the label of each key before it is encoded.
using CdjProgress = std::function<void(int, const std::string&)>;

// Every key of `keys` as its bit string, each key's first code encoded in the
// protocol of `x` or the one the code names. A key whose protocol is not in
// the library is told and gets no line; the first key that the CDJ form
// cannot hold is told and ends the pass.
CdjKeyLines BuildCdjKeyLines(Expansion& x, const KeyTable& keys, const CdjHeader& header, Host& host,
                             const CdjProgress& progress);
// The bit string of `form` for the current codes of `x`; adds the time of its
// bits to `totalTime`. Nothing (after the message) when the form holds raw
// data or timing inside.
std::optional<std::string> EncodeCdjForm(Expansion& x, Host& host, const CdjHeader& header, const std::string& form,
                                         int64_t& totalTime);
// The stop text with each extent replaced by the gap that completes a frame
// of the start and `average` microseconds of bits.
std::string ResolveStopExtent(const std::string& start, const std::string& stop, int32_t average, Host& host);
// The timing header (its Stop already resolved by ResolveStopExtent) and
// the key lines, after the Desc, type and sleep lines the run writes.
std::string CdjFile(const CdjHeader& header, const std::string& keyLines);

// Writes `text` and one more line end to "<folder>/<name>.cde" and returns
// the file's path.
std::string WriteSlinkFile(const std::string& folder, const std::string& name, const std::string& text);
// The folder of the code files: `override` when given, else "Slinke Library"
// beside the program.
std::string SlinkeLibrary(const std::string& programFolder, const std::string& override);

}  // namespace corvale
