#include <cmath>
#include <sstream>

#include "defs/Subroutines.h"
#include "host/Files.h"
#include "import/ReaderSupport.h"
#include "pronto/Pronto.h"

namespace corvale {

namespace {

using import::Shown;

// The bundled RC5 and RC6 protocols' field widths (device, function).
struct BiPhase {
    const char* format;
    uint32_t deviceMax, functionMax;
};
// The limits are largest values, not bit counts: 31 is five bits, 63 is six.
constexpr BiPhase kRc5{"RC5", 31, 63};
constexpr BiPhase kRc6{"RC6", 255, 255};

bool ReadKey(const std::string& line, int number, ImportedKey& key, std::string& problem) {
    std::string code = line;
    // The last colon or tab divides the line, so a name may itself hold colons: "TV: Mute: 0000
    // ..." names the key "TV: Mute".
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
        // The size test refuses 6D and 00006D alike; in 0x1F the parse stops at the x and fails.
        if (word.size() != 4 || !import::ParseUnsigned(word, 0xFFFF, value, 16)) {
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
    // A burst pair is two words, so counts of 2 and 34 call for 4 + 2 * 36 = 76 words. The split
    // into once and repeat parts below relies on this match.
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
        const double unit = carrier * kProntoClockUnit;  // microseconds per carrier cycle
        // A million microseconds divided by the length of one cycle gives hertz; a carrier of 0,
        // refused above, would divide by zero here.
        key.Frequency = ToLong(1e6 / unit);
        for (size_t i = 4; i < words.size(); ++i) {
            const double micro = words[i] * unit;
            if (micro > kMaxDuration) {
                problem = "a duration of " + std::to_string(ToLong(micro)) + " us is longer than the " +
                          std::to_string(kMaxDuration) + " us a key takes";
                return false;
            }
            // The header is four words long, so an even index is the first word of a pair, kept
            // positive, and an odd one the second, made negative. With counts 1 and 1, words 4 and
            // 5 go to Once, 6 and 7 to Repeat.
            const int32_t d = ToLong(micro);
            (i - 4 < 2u * once ? key.Once : key.Repeat).push_back(i % 2 == 0 ? d : -d);
        }
        return true;
    }
    // These words hold numbers, not times, and the carrier word is not looked at. A single pair is
    // device and function; two pairs carry them in their second words, each after a zero. 5000
    // 0000 0000 0001 0004 0015 gives RC5 with codes "4,21".
    if (type == 0x5000 || type == 0x6000) {
        const BiPhase& p = type == 0x5000 ? kRc5 : kRc6;
        const std::vector<uint32_t> data(words.begin() + 4, words.end());
        uint32_t device = 0, function = 0;
        if (data.size() == 2) {
            device = data[0];
            function = data[1];
        } else if (data.size() == 4 && data[0] == 0 && data[2] == 0) {
            device = data[1];
            function = data[3];
        } else {
            problem = std::string("the ") + p.format + " Pronto code does not hold one device and one function word";
            return false;
        }
        if (device > p.deviceMax || function > p.functionMax) {
            problem = std::string("the ") + p.format + " code " + std::to_string(device) + "," +
                      std::to_string(function) + " is wider than the bundled " + p.format + " protocol's fields";
            return false;
        }
        key.Format = p.format;
        key.Codes = std::to_string(device) + "," + std::to_string(function);
        return true;
    }
    std::ostringstream hex;
    hex << std::hex << std::uppercase << type;
    problem = "Pronto codes of type " + hex.str() + " are not taken (only 0000, 5000 and 6000)";
    return false;
}

}  // namespace

std::vector<ImportedRemote> ReadProntoHex(const std::string& text, const std::string& path, ImportMessages& messages) {
    ImportedRemote remote;
    import::HeaderFromPath(path, remote);
    remote.Source = "Pronto hex";
    SourceFile file(text);
    int number = 0;
    while (!file.AtEnd()) {
        const std::string line = Trim(file.ReadLine());
        if (line.empty() || line[0] == '#') continue;
        ImportedKey key;
        std::string problem;
        // The number goes up for named and refused lines too, so KEY 3 is the third code line
        // whatever became of the first two. The key is new for each line, so whatever was filled
        // in before a refusal is dropped.
        if (!ReadKey(line, ++number, key, problem)) {
            messages.Add(file.LineNumber(), problem + "; the line is left out");
            continue;
        }
        // Tested after the line is read, so a bad line past the limit still gets its own message,
        // and the first good one ends the reading.
        if (remote.Keys.size() == kMaxKeys) {
            messages.Add(file.LineNumber(), "more than " + std::to_string(kMaxKeys) +
                                                " keys in one file; this and the following lines are left out");
            break;
        }
        remote.Keys.push_back(std::move(key));
    }
    return {remote};
}

}  // namespace corvale
