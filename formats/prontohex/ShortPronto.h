// The short Pronto forms of the bundled bi-phase protocols, both ways: type
// word 5000 (RC5) or 6000 (RC6), the standard frequency word, 0000 0001, then
// the device and function words. Also the standard frequency word itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvale {

enum class ShortPronto : uint16_t { Rc5 = 0x5000, Rc6 = 0x6000 };

// The short form of the protocol of this name (RC5, RC6); nothing for others,
// whose codes are written out as learned ones.
inline std::optional<ShortPronto> ShortProntoOf(std::string_view protocolName) {
    if (protocolName == "RC5") return ShortPronto::Rc5;
    if (protocolName == "RC6") return ShortPronto::Rc6;
    return std::nullopt;
}

// The standard Pronto frequency word: round(1000000 / (f x 0.241246)), 0
// for no carrier, at most FFFF.
int ProntoFrequencyWord(int32_t frequency);

// The words of a short code, appended (upper-case hexadecimal, blanks between).
void AppendShortPronto(std::string& out, ShortPronto form, int frequencyWord, int32_t device, int32_t function);

// The bundled protocol of a type word's short form; nothing for another type.
std::optional<ShortPronto> ShortProntoOfType(uint32_t type);
const char* ShortProntoProtocol(ShortPronto form);
// The device and function of a short code from the words after its four
// header words (two, or four with the high words 0), within the bundled
// protocol's fields; false with `problem` set otherwise.
bool ReadShortPronto(ShortPronto form, const std::vector<uint32_t>& data, uint32_t& device, uint32_t& function,
                     std::string& problem);

}  // namespace corvale
