// The ADI encoder: a signal as the code bytes of a key record, and the
// carrier as its divisor.
#pragma once

#include <array>
#include <cstdint>

#include "adi/LirFile.h"

namespace corvale {

// The code bytes of the durations, 40 us a unit; false when they do not fit.
bool EncodeAdiDurations(const int32_t* durations, int count, std::array<uint8_t, kCodeBytes>& bytes);
uint8_t AdiCarrierDivisor(int32_t frequency);

}  // namespace corvale
