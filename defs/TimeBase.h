// The time-base rule: numbers written smaller than the protocol's time base
// count in time-base units, larger ones are microseconds already. Its
// variants differ only in how a time base below one is taken.
#pragma once

#include <cmath>
#include <cstdint>

#include "defs/Subroutines.h"

namespace corvale {

// After a protocol is read, and for the ONE and ZERO lines of a device file:
// a time base below one microsecond would turn marks into spaces.
inline int16_t EffectiveTimeBase(int16_t written) { return written < 1 ? int16_t{1} : written; }

// At expansion only a time base of 0 (a device file's TIMEBASE=0) counts as 1.
inline int16_t ExpansionTimeBase(int16_t inForce) { return inForce == 0 ? int16_t{1} : inForce; }

// A ONE or ZERO factor as a duration in microseconds.
inline int32_t PulseDuration(float factor, int16_t timeBase) {
    if (factor < timeBase) return ToLong(static_cast<float>(timeBase) * factor);
    return ToLong(factor);
}

// Whether a raw-data time counts in time-base units.
inline bool InTimeBaseUnits(double value, int16_t timeBase) { return std::abs(value) < timeBase; }

// A raw-data time in microseconds; its sign is kept.
inline double ScaleRawTime(double value, int16_t timeBase) {
    return InTimeBaseUnits(value, timeBase) ? value * timeBase : value;
}

// The same in integers, for the expansion's sums: the product of a Long and
// an Integer is exact, so this is what rounding the real product gives.
inline int32_t ScaleRawTime(int32_t value, int16_t timeBase) {
    const int64_t v = value;
    if ((v < 0 ? -v : v) >= timeBase) return value;
    const int64_t scaled = v * timeBase;
    if (scaled < INT32_MIN || scaled > INT32_MAX) throw OverflowError();
    return static_cast<int32_t>(scaled);
}

}  // namespace corvale
