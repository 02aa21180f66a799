// The Pronto encoders: the record fields of a code, from its signal and
// carrier or from its RC5 or RC6 codes.
#pragma once

#include <cstdint>
#include <string>

#include "generate/CurrentCode.h"

namespace corvale {

struct KeyEntry;

// One unit of the Pronto frequency word, in microseconds.
constexpr double kProntoClockUnit = 0.241246;

// The Pronto frequency word of `frequency` hertz; fails with an overflow
// past 16 bits.
int16_t FrequencyWord(int32_t frequency);
float EffectiveCarrier(int32_t frequency);
int16_t CarrierWord(int32_t frequency);
// Whether a frequency word can hold the carrier.
bool ProntoCarrierUsable(int32_t frequency);

// The record fields of a learned code.
struct ProntoCode {
    int16_t Carrier = 0;
    int16_t OnceCounter = 0;
    int16_t RepeatCounter = 0;
    std::string IRcode;
};
// `sequence` in cycles of the carrier `frequency`, which must be usable.
ProntoCode ComputeProntoCode(const BurstSequence& sequence, int32_t frequency);

// The record fields of the key's codes in the RC5 or RC6 form; `deviceName`
// ("MANUFACTURER-MODEL") starts the full text.
void ComputeRC5RC6Code(IRCodeRecord& record, const KeyEntry& key, const std::string& protocolName,
                       const std::string& deviceName);

// A stored code as the Pronto hex export writes a code: the learned form with
// the standard frequency word its cycle counts were made with, or the short
// form of an RC5 or RC6 record. Empty, with `problem` set, for a record of
// several RC5 or RC6 codes (no short code holds them) or a damaged one.
std::string StoredProntoHex(const IRCodeRecord& record, std::string& problem);

// The details window's listing of a stored code: its Pronto words.
std::string ProntoListing(const IRCodeRecord& record, int32_t frequency, bool hex);
std::string FormatListValue(std::string text, bool hex);
std::string Hex4(double number);

}  // namespace corvale
