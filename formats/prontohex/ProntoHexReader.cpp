#include <cmath>
#include <sstream>

#include "defs/DeviceText.h"
#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/prontohex/ProntoHex.h"
#include "host/Files.h"
#include "pronto/Pronto.h"

namespace corvale {

namespace {

using formats::Shown;

bool ReadKey(const std::string& line, int number, KeySignal& key, std::string& problem) {
    std::string code = line;
    const size_t split = line.find_last_of(":\t");
    if (split != std::string::npos) {
        key.Name = Trim(line.substr(0, split));
        code = line.substr(split + 1);
    } else {
        key.Name = "KEY " + std::to_string(number);
    }
    std::vector<uint32_t> words;
    std::istringstream in(code);
    std::string word;
    while (in >> word) {
        uint64_t value = 0;
        if (word.size() != 4 || !formats::ParseUnsigned(word, 0xFFFF, value, 16)) {
            problem = "\"" + Shown(word) + "\" is not a word of a Pronto code (four hexadecimal digits)";
            return false;
        }
        if (words.size() > 4 + kMaxKeyDurations) {
            problem =
                "the Pronto code has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
            return false;
        }
        words.push_back(static_cast<uint32_t>(value));
    }
    if (words.size() < 4) {
        problem = "a Pronto code has at least four words";
        return false;
    }
    const uint32_t type = words[0], carrier = words[1], once = words[2], repeat = words[3];
    const size_t expected = 4 + 2 * (static_cast<size_t>(once) + repeat);
    if (words.size() != expected) {
        problem = "the Pronto code announces " + std::to_string(once) + "+" + std::to_string(repeat) +
                  " burst pairs but has " + std::to_string(words.size() - 4) + " words after its header";
        return false;
    }
    if (type == 0x0000) {
        if (carrier == 0) {
            problem = "the learned Pronto code has no carrier (frequency word 0000)";
            return false;
        }
        if (once + repeat == 0) {
            problem = "the learned Pronto code has no durations";
            return false;
        }
        const double unit = carrier * kProntoClockUnit;  // microseconds per carrier cycle
        key.Frequency = ToLong(1e6 / unit);
        if (!CarrierInRange(key.Frequency)) {
            problem = "the learned Pronto code has a carrier of " + std::to_string(key.Frequency) + " Hz, not " +
                      CarrierRange();
            return false;
        }
        for (size_t i = 4; i < words.size(); ++i) {
            const double micro = words[i] * unit;
            if (micro > kMaxDuration) {
                problem = "a duration of " + std::to_string(ToLong(micro)) + " us is longer than the " +
                          std::to_string(kMaxDuration) + " us a key takes";
                return false;
            }
            const int32_t d = ToLong(micro);
            if (d == 0) {
                problem = "the learned Pronto code has a duration of 0";
                return false;
            }
            (i - 4 < 2u * once ? key.Once : key.Repeat).push_back(i % 2 == 0 ? d : -d);
        }
        return true;
    }
    if (const auto form = ShortProntoOfType(type)) {
        const std::vector<uint32_t> data(words.begin() + 4, words.end());
        uint32_t device = 0, function = 0;
        if (!ReadShortPronto(*form, data, device, function, problem)) return false;
        key.Format = ShortProntoProtocol(*form);
        KeyCodes codes;
        codes.Once.push_back({"", device, function, 0});
        key.Codes = KeyCodesText(codes);
        return true;
    }
    std::ostringstream hex;
    hex << std::hex << std::uppercase << type;
    problem = "Pronto codes of type " + hex.str() + " are not taken (only 0000, 5000 and 6000)";
    return false;
}

}  // namespace

std::vector<KeyRemote> ReadProntoHex(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "Pronto hex";
    SourceFile file(text);
    int number = 0;
    while (!file.AtEnd()) {
        const std::string line = Trim(file.ReadLine());
        if (line.empty() || line[0] == '#') continue;
        KeySignal key;
        std::string problem;
        if (!ReadKey(line, ++number, key, problem)) {
            messages.Add(file.LineNumber(), problem + "; the line is left out");
            continue;
        }
        if (remote.Keys.size() == kMaxKeys) {
            messages.Add(file.LineNumber(), "more than " + std::to_string(kMaxKeys) +
                                                " keys in one file; this and the following lines are left out");
            break;
        }
        remote.Keys.push_back(std::move(key));
    }
    return {remote};
}

int RecogniseProntoHex(const std::string& text) {
    formats::LineViews file(text);  // views: a long line of another format is not copied
    while (!file.AtEnd()) {
        const std::string_view line = TrimView(file.Next());
        // A line ending in at least four words of four hexadecimal digits.
        int words = 0;
        size_t i = line.size();
        while (i >= 4) {
            size_t j = i;
            while (j > 0 && std::isxdigit(static_cast<unsigned char>(line[j - 1]))) --j;
            if (i - j != 4) break;
            ++words;
            if (j == 0) break;
            if (line[j - 1] != ' ') break;
            i = j;
            while (i > 0 && line[i - 1] == ' ') --i;
        }
        if (words >= 4) return 1;
    }
    return 0;
}

}  // namespace corvale
