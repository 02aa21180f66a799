#include "pronto/Pronto.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "defs/Device.h"
#include "defs/Subroutines.h"
#include "formats/WriterSupport.h"
#include "formats/prontohex/ShortPronto.h"

namespace corvale {

namespace {

// The carrier value stored for a frequency word: the word less a step that
// grows with it.
int16_t ReducedWord(int16_t w) {
    // The tests run from the highest bound down and the first match wins, so their order matters.
    // 109 passes `w > 82` and becomes 106; 110 and 111 both become 107; words up to 27 stay as
    // they are.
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

// For 38000 Hz this is 1e6 / (38000 * 0.241246), about 109.08, which gives 109. A lower frequency
// gives a larger word: 126 Hz would need 32898, more than 16 bits hold.
int16_t FrequencyWord(int32_t frequency) { return ToInteger(1e6 / (frequency * kProntoClockUnit)); }

// The carrier after rounding to a whole word: 38000 Hz becomes word 109 and so about 38029 Hz. The
// frequency must have passed ProntoCarrierUsable.
float EffectiveCarrier(int32_t frequency) {
    return static_cast<float>(1e6 / (FrequencyWord(frequency) * kProntoClockUnit));
}

int16_t CarrierWord(int32_t frequency) {
    if (frequency <= 0) return 0;
    return ReducedWord(FrequencyWord(frequency));
}

// Tries the conversion and takes its overflow as the answer, so the test can not drift from what
// FrequencyWord accepts.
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
    // The counters count pairs of durations: a length of 68 gives 34.
    code.OnceCounter = ToInteger(sequence.OnceLength / 2.0);
    code.RepeatCounter = ToInteger(sequence.RepeatLength / 2.0);
    // Durations are read from index 1, and their sign is dropped. With a period of about 26.3, a
    // duration of 9000 becomes 342 cycles.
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

namespace {

// The frequency word that a stored carrier was reduced from. Where two words
// reduce to one value (either side of a step) the smaller is taken: the two
// carriers are within 1 % of each other.
int UnreducedWord(int16_t stored) {
    for (int w = stored; w <= stored + 9 && w <= 0x7FFF; ++w)
        if (ReducedWord(static_cast<int16_t>(w)) == stored) return w;
    return stored;
}

}  // namespace

std::string StoredProntoHex(const IRCodeRecord& r, std::string& problem) {
    problem.clear();
    std::vector<int32_t> words;
    std::istringstream codes(r.IRcode);
    for (std::string token; codes >> token;) {
        const double value = LeadingValue(token);
        if (value < 0 || value > 0xFFFF) {
            problem = "its code holds " + token + ", which is no Pronto word";
            return {};
        }
        words.push_back(static_cast<int32_t>(value));
    }
    std::string text;
    const bool shortForm = r.Carrier == 0 && (r.Details.rfind("0x5", 0) == 0 || r.Details.rfind("0x6", 0) == 0);
    if (shortForm) {
        if (words.size() != 2) {
            problem = words.size() > 2 ? "it holds " + std::to_string(words.size() / 2) +
                                             " RC5 or RC6 codes, which no short Pronto code holds"
                                       : "its RC5 or RC6 code has no device and function";
            return {};
        }
        const ShortPronto form = r.Details[2] == '5' ? ShortPronto::Rc5 : ShortPronto::Rc6;
        AppendShortPronto(text, form, ProntoFrequencyWord(36000), words[0], words[1]);
        return text;
    }
    const size_t count = static_cast<size_t>(std::max(0, r.OnceCounter + r.RepeatCounter)) * 2;
    if (count == 0 || r.OnceCounter < 0 || r.RepeatCounter < 0 || words.size() < count) {
        problem = "its code has not the " + std::to_string(count) + " words its counts give";
        return {};
    }
    text = "0000";
    for (const int32_t word :
         {r.Carrier > 0 ? UnreducedWord(r.Carrier) : 0, int32_t{r.OnceCounter}, int32_t{r.RepeatCounter}}) {
        text += ' ';
        formats::AppendHex4(text, static_cast<unsigned>(word));
    }
    for (size_t i = 0; i < count; ++i) {
        text += ' ';
        formats::AppendHex4(text, static_cast<unsigned>(words[i]));
    }
    return text;
}

std::string ProntoListing(const IRCodeRecord& r, int32_t frequency, bool hex) {
    // A working copy, since GetToken takes the words off its front one by one.
    std::string codes = r.IRcode;
    std::string list = "0000 " + FormatListValue(std::to_string(CarrierWord(frequency)), hex) +
                       FormatListValue(std::to_string(r.OnceCounter), hex) +
                       FormatListValue(std::to_string(r.RepeatCounter), hex) + "\r\n";
    // Each counted pair is two words, so counters of 34 and 2 list 72.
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
    // Digits come out lowest first and are put in front: 106 gives A, then 6, then two zeros, so
    // "006A". Of 70000, which is 11170 in hex, "1170" remains.
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text.insert(0, UpperCase(NibbleToHex(static_cast<int>(v % 16))));
        v /= 16;
    }
    return text;
}

}  // namespace corvale
