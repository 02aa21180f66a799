#include "formats/prontohex/ShortPronto.h"

#include <algorithm>
#include <cmath>

#include "formats/WriterSupport.h"
#include "pronto/Pronto.h"

namespace corvale {

namespace {

// The bundled RC5 and RC6 protocols' field widths (device, function).
struct Fields {
    uint32_t deviceMax, functionMax;
};

Fields FieldsOf(ShortPronto form) { return form == ShortPronto::Rc5 ? Fields{31, 63} : Fields{255, 255}; }

}  // namespace

int ProntoFrequencyWord(int32_t frequency) {
    if (frequency <= 0) return 0;
    const double word = std::nearbyint(1e6 / (frequency * kProntoClockUnit));
    return static_cast<int>(std::min(word, 65535.0));
}

void AppendShortPronto(std::string& out, ShortPronto form, int frequencyWord, int32_t device, int32_t function) {
    out += form == ShortPronto::Rc5 ? "5000 " : "6000 ";
    formats::AppendHex4(out, static_cast<unsigned>(frequencyWord));
    out += " 0000 0001 ";
    formats::AppendHex4(out, static_cast<unsigned>(device));
    out += ' ';
    formats::AppendHex4(out, static_cast<unsigned>(function));
}

std::optional<ShortPronto> ShortProntoOfType(uint32_t type) {
    if (type == 0x5000) return ShortPronto::Rc5;
    if (type == 0x6000) return ShortPronto::Rc6;
    return std::nullopt;
}

const char* ShortProntoProtocol(ShortPronto form) { return form == ShortPronto::Rc5 ? "RC5" : "RC6"; }

bool ReadShortPronto(ShortPronto form, const std::vector<uint32_t>& data, uint32_t& device, uint32_t& function,
                     std::string& problem) {
    const std::string protocol = ShortProntoProtocol(form);
    if (data.size() == 2) {
        device = data[0];
        function = data[1];
    } else if (data.size() == 4 && data[0] == 0 && data[2] == 0) {
        device = data[1];
        function = data[3];
    } else {
        problem = "the " + protocol + " Pronto code does not hold one device and one function word";
        return false;
    }
    const Fields fields = FieldsOf(form);
    if (device > fields.deviceMax || function > fields.functionMax) {
        problem = "the " + protocol + " code " + std::to_string(device) + "," + std::to_string(function) +
                  " is wider than the bundled " + protocol + " protocol's fields";
        return false;
    }
    return true;
}

}  // namespace corvale
