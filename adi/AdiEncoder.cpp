#include "adi/AdiEncoder.h"

#include "defs/Subroutines.h"

namespace corvale {

namespace {

constexpr int kUnit = 40;        // microseconds in one unit of a code byte
constexpr int kMostUnits = 126;  // in one byte
constexpr uint8_t kMarkBit = 128;
constexpr double kAdiClock = 4608000;  // hertz, divided by CarrierDivisor + 1

}  // namespace

bool EncodeAdiDurations(const int32_t* durations, int count, std::array<uint8_t, kCodeBytes>& bytes) {
    bytes.fill(0);
    size_t p = 0;
    auto put = [&](int value) {
        if (p >= bytes.size()) return false;
        bytes[p++] = static_cast<uint8_t>(value);
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const int64_t n = (static_cast<int64_t>(durations[i]) + 39) / kUnit;  // toward zero
        if (n >= 0) {
            int64_t m = n + 2;
            for (; m > kMostUnits; m -= kMostUnits)
                if (!put(kMarkBit + kMostUnits)) return false;
            if (!put(static_cast<int>(kMarkBit + m))) return false;
        } else {
            int64_t m = -n;
            if (m > 2) m -= 2;
            for (; m > kMostUnits; m -= kMostUnits)
                if (!put(kMostUnits)) return false;
            if (!put(static_cast<int>(m))) return false;
        }
    }
    return true;
}

uint8_t AdiCarrierDivisor(int32_t frequency) { return static_cast<uint8_t>(ToLong(kAdiClock / frequency - 1) & 0xFF); }

}  // namespace corvale
