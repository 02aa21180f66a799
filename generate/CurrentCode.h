// The code being generated: its signal and its record.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "defs/Errors.h"

namespace corvale {

constexpr int kMaxDurations = 1000;

// A signal in signed microseconds: marks positive, spaces negative, the once
// part first, then the repeat part. Durations are numbered 1 to 1000.
struct BurstSequence {
    int16_t Length = 0;
    int16_t OnceLength = 0;
    int16_t RepeatLength = 0;
    std::array<int32_t, kMaxDurations + 1> Durations{};
};

// A mark followed by a space (the space negative).
struct BurstPair {
    int32_t Mark = 0;
    int32_t Space = 0;
};

// A bit's two durations, ONE or ZERO as the protocol gives them: the second
// always has the opposite sign of the first. Written with signs (1,-3 or
// -1,1) they are taken as they are; written as lengths (1,3 or -1,-1) the
// second is negated.
inline BurstPair BitBurst(int32_t first, int32_t second) {
    const bool opposite = first != 0 && second != 0 && (first < 0) != (second < 0);
    return {first, opposite ? second : -second};
}

struct IRCodeRecord {
    int32_t FunctionID = 0;
    int32_t ButtonID = 0;
    std::string Label;
    std::string FullText;
    std::string Details;
    int16_t Carrier = 0;
    int16_t OnceCounter = 0;
    int16_t RepeatCounter = 0;
    std::string IRcode;
};

[[noreturn]] void ThrowTooManyDurations();

// Writes `value` at `index` (1 to 1000) of the target.
inline void PutDuration(BurstSequence& target, int index, int32_t value) {
    if (index < 1 || index > kMaxDurations) ThrowTooManyDurations();
    target.Durations[index] = value;
}

// The length of a duration, whatever its sign; a Long's smallest value has
// no positive twin in 32 bits.
inline int64_t Magnitude(int32_t duration) { return duration < 0 ? -int64_t{duration} : duration; }

// The sum of two durations or times, failing with an overflow past 32 bits.
inline int32_t AddTime(int32_t a, int64_t b) {
    const int64_t sum = int64_t{a} + b;
    if (sum < INT32_MIN || sum > INT32_MAX) throw OverflowError();
    return static_cast<int32_t>(sum);
}

inline void AppendBurstPair(BurstSequence& target, int16_t& index, const BurstPair& pair, int32_t& elapsed) {
    PutDuration(target, index + 1, pair.Mark);
    PutDuration(target, index + 2, pair.Space);
    index = static_cast<int16_t>(index + 2);
    elapsed = AddTime(AddTime(elapsed, Magnitude(pair.Mark)), Magnitude(pair.Space));
}

// Joins neighbouring durations of the same sign (a 0 joins nothing); a
// leading space is dropped.
void MergeAdjacentDurations(BurstSequence& target, int16_t& length);

// Copies durations 1 to `count` of `from` after position `at` of `to`.
void AppendDurations(BurstSequence& to, int at, const BurstSequence& from, int count);

// `n` with at least `digits` digits: 7 with 3 gives 007, -5 with 2 gives -05.
std::string ZeroPad(int64_t n, int digits);

// The durations of a signal in microseconds, as the details window lists them.
std::string RawBurstListing(const BurstSequence& sequence);

}  // namespace corvale
