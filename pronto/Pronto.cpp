#include "pronto/Pronto.h"

#include <cmath>
#include <cstdlib>

#include "defs/Device.h"
#include "defs/Subroutines.h"
#include "formats/prontohex/ShortPronto.h"

namespace corvale {

namespace {

// The carrier value stored for a frequency word: the word less a step that
// grows with it.
int16_t ReducedWord(int16_t w) {
    if (w > 248) return static_cast<int16_t>(w - 9);
    if (w > 220) return static_cast<int16_t>(w - 8);
    if (w > 192) return static_cast<int16_t>(w - 7);
    if (w > 165) return static_cast<int16_t>(w - 6);
    if (w > 137) return static_cast<int16_t>(w - 5);
    if (w > 110) return static_cast<int16_t>(w - 4);
    if (w > 82) return static_cast<int16_t>(w - 3);
    if (w > 55) return static_cast<int16_t>(w - 2);
    if (w > 27) return static_cast<int16_t>(w - 1);
    return w;
}

}  // namespace

int16_t FrequencyWord(int32_t frequency) { return ToInteger(1e6 / (frequency * kProntoClockUnit)); }

float EffectiveCarrier(int32_t frequency) {
    return static_cast<float>(1e6 / (FrequencyWord(frequency) * kProntoClockUnit));
}

int16_t CarrierWord(int32_t frequency) {
    if (frequency <= 0) return 0;
    return ReducedWord(FrequencyWord(frequency));
}

bool ProntoCarrierUsable(int32_t frequency) {
    if (frequency <= 0) return false;
    try {
        FrequencyWord(frequency);
    } catch (const OverflowError&) {
        return false;
    }
    return true;
}

ProntoCode ComputeProntoCode(const BurstSequence& sequence, int32_t frequency) {
    ProntoCode code;
    // The cycle counts use the unreduced word; the stored carrier is reduced.
    const float period = static_cast<float>(1e6 / static_cast<double>(EffectiveCarrier(frequency)));
    code.Carrier = CarrierWord(frequency);
    code.OnceCounter = ToInteger(sequence.OnceLength / 2.0);
    code.RepeatCounter = ToInteger(sequence.RepeatLength / 2.0);
    for (int i = 1; i <= sequence.Length; ++i)
        code.IRcode += std::to_string(ToLong(std::abs(static_cast<double>(sequence.Durations[i])) / period)) + " ";
    return code;
}

void ComputeRC5RC6Code(IRCodeRecord& r, const KeyEntry& key, const std::string& protocolName,
                       const std::string& deviceName) {
    r.Label = key.Label;
    const int n = static_cast<int>(key.OnceCount);
    r.OnceCounter = ToInteger(n);
    r.Details = "0x" + std::to_string((ShortProntoOf(protocolName) == ShortPronto::Rc5 ? 5000 : 6000) + n - 1);
    r.RepeatCounter = 0;
    r.Carrier = 0;
    r.IRcode.clear();
    for (int j = 0; j < n; ++j) {
        const KeyCode& code = key.Codes[j];
        const std::string pair = "(" + std::to_string(code.DeviceCode) + "," + std::to_string(code.FunctionCode) + ")";
        if (j == 0)
            r.FullText = deviceName + " " + pair;
        else
            r.FullText += "-" + pair;
        r.FunctionID = code.DeviceCode;
        r.ButtonID = code.FunctionCode;
        r.IRcode += ZeroPad(code.DeviceCode, 2) + " " + ZeroPad(code.FunctionCode, 2) + " ";
    }
    r.IRcode = Trim(r.IRcode);
}

std::string ProntoListing(const IRCodeRecord& r, int32_t frequency, bool hex) {
    std::string codes = r.IRcode;
    std::string list = "0000 " + FormatListValue(std::to_string(CarrierWord(frequency)), hex) +
                       FormatListValue(std::to_string(r.OnceCounter), hex) +
                       FormatListValue(std::to_string(r.RepeatCounter), hex) + "\r\n";
    const int words = (r.OnceCounter + r.RepeatCounter) * 2;
    for (int i = 0; i < words; ++i) list += FormatListValue(GetToken(codes, " "), hex);
    return list;
}

std::string FormatListValue(std::string text, bool hex) {
    const double number = LeadingValue(GetToken(text, " "));
    if (hex) return Hex4(number) + " ";
    return ZeroPad(ToLong(number), 4) + " ";
}

std::string Hex4(double number) {
    // The low four digits; a negative number shows its two's complement.
    uint32_t v = static_cast<uint32_t>(ToLong(number));
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text.insert(0, UpperCase(NibbleToHex(static_cast<int>(v % 16))));
        v /= 16;
    }
    return text;
}

}  // namespace corvale
