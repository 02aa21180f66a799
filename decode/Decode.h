// Recognises a learned code: which protocols of the library send it, and
// with which codes. Each protocol's matcher is made from its definition (its
// forms, bits and defines), and every answer is rendered again through the
// expansion and compared with the capture before it is given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "defs/Protocol.h"

namespace corvale {

class Host;

// A learned signal: signed microseconds, marks positive, and its carrier
// (0 when the capture gives none: then it is matched on timing alone).
struct Capture {
    int32_t Frequency = 0;
    std::vector<int32_t> Durations;
};

// The tolerance of a duration, as receivers measure: a capture's duration
// matches a nominal one when it is within 30 % of it or 100 us (whichever
// is more: short marks are lengthened and spaces shortened by about that
// much by an IR receiver's detector, whatever their length). The last space
// of a frame and any silence of 10 ms or more are taken leniently: a sender
// waits between frames as long as it likes, so any space from 10 ms (or 70 %
// of the nominal, when that is less) up is taken. A carrier matches within
// 10 % (the band of a receiver's filter).
constexpr double kRelativeTolerance = 0.30;
constexpr int32_t kAbsoluteTolerance = 100;
constexpr int32_t kSilence = 10000;
constexpr double kCarrierTolerance = 0.10;
// The longest capture taken: ten thousand durations hold a first frame and
// dozens of repeats of any protocol.
constexpr size_t kMaxCaptureDurations = 10000;
// A longer duration is no mark nor space of a code: a capture is refused.
constexpr int32_t kMaxCaptureDuration = 2000000;

// One protocol that sends the capture.
struct DecodeMatch {
    std::string Protocol;
    int32_t Device = 0, Function = 0;
    // The labels of the form with their values (D, F and the others).
    std::vector<std::pair<std::string, int32_t>> Values;
    int Repeats = 0;          // frames of the repeat part after the first frame
    bool Exact = false;       // every frame of the capture was one of the protocol's
    double Error = 0;         // mean relative difference of the strict durations
    double CarrierError = 0;  // relative difference of the carriers; 0 without the capture's
    int Preference = 0;       // the protocol file's PREFERENCE
};

struct DecodeResult {
    // Best first: exact structure, then the smaller timing error, then the
    // nearer carrier, then the higher preference.
    std::vector<DecodeMatch> Matches;
    std::string Reason;    // why nothing matched, or why the capture was refused
    bool Refused = false;  // the capture is no signal (empty, zeros, too long)
};

// The protocols of the library, with each one's matcher made once. A
// decoder renders its answers in work space of its own: one thread at a time.
class Decoder {
public:
    explicit Decoder(std::vector<ProtocolDef> protocols);
    ~Decoder();
    Decoder(Decoder&&) noexcept;
    Decoder& operator=(Decoder&&) noexcept;

    DecodeResult Decode(const Capture& capture) const;
    size_t ProtocolCount() const;

private:
    struct Entry;
    std::vector<Entry> entries_;
};

// Every protocol of the library folder, each read from its file; problems
// of a file go to `host`.
std::vector<ProtocolDef> ReadLibraryProtocols(const std::string& folder, Host& host);

// What is wrong with a capture as a signal; empty when nothing is.
std::string CaptureProblem(const std::vector<int32_t>& durations);

}  // namespace corvale
