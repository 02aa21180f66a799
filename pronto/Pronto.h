// The Pronto encoders and the listings of a code in the details window.
#pragma once

#include <cstdint>
#include <string>

namespace corvale {

class Host;
struct KeyEntry;
struct ProgramState;

// One unit of the Pronto frequency word, in microseconds.
constexpr double kProntoClockUnit = 0.241246;

// The Pronto frequency word of `frequency` hertz; fails with an overflow
// past 16 bits.
int16_t FrequencyWord(int32_t frequency);
float EffectiveCarrier(int32_t frequency);
int16_t CarrierWord(int32_t frequency);

// The current code as a learned Pronto code, stored in the open database.
void EncodeProntoCode(ProgramState& state, Host& host, const std::string& protocolName);
// The key's codes in the RC5 or RC6 form, stored in the open database.
void EncodeRC5RC6Code(ProgramState& state, Host& host, const KeyEntry& key, const std::string& protocolName);

void ListProntoCode(ProgramState& state);
void ListRawBursts(ProgramState& state);
std::string FormatListValue(std::string text, bool hex);
std::string Hex4(double number);

// `n` with at least `digits` digits: 7 with 3 gives 007, -5 with 2 gives -05.
std::string ZeroPad(int64_t n, int digits);

}  // namespace corvale
