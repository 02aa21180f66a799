#include <cmath>

#include "formats/WriterSupport.h"
#include "formats/prontohex/ProntoHex.h"
#include "pronto/Pronto.h"

namespace corvale {

namespace {

using formats::Durations;
using formats::LengthMemo;
using formats::PutHex4;

unsigned ProntoUnits(int32_t duration, double period) {
    const double units = std::nearbyint(std::abs(static_cast<double>(duration)) / period);
    return static_cast<unsigned>(std::clamp(units, 1.0, 65535.0));
}

// The four digits of a Pronto word.
struct HexWord {
    char digits[4] = {};
};

// Whether a key's short code sends what the key sends: its frame once for a
// press, and again while the button is held. A press of two frames (a
// count of 2) or a held code of its own is written out as learned.
bool SendsAsShort(const KeySignal& key, std::optional<ShortPronto> shortForm) {
    return shortForm && key.RcCode && (key.Repeat.empty() || key.Repeat == key.Once);
}

// The Pronto hex words of one key (without its name), appended; `units`
// are of the frequency's period.
void AppendProntoHex(std::string& out, const KeySignal& key, int32_t frequency, std::optional<ShortPronto> shortForm,
                     LengthMemo<HexWord>& units) {
    const int word = ProntoFrequencyWord(frequency);
    if (SendsAsShort(key, shortForm)) {
        AppendShortPronto(out, *shortForm, word, key.RcCode->first, key.RcCode->second);
        return;
    }
    const double period = word > 0 ? word * kProntoClockUnit : 1.0;
    // Pairs of a mark and a space; a part ending on a mark gets a space of
    // one carrier period.
    Durations joinedOnce, joinedRepeat;
    const Durations* oncePart = &formats::Alternating(key.Once, joinedOnce);
    const Durations* repeatPart = &formats::Alternating(key.Repeat, joinedRepeat);
    // A repeat part starting with a space (the gap before each repeat, which
    // no pair starts with): the once part and each repeat end with it.
    int64_t lead = 0;
    for (const int32_t d : key.Repeat) {
        if (d > 0) break;
        lead -= d;
    }
    if (lead > 0) {
        for (auto [part, made] : {std::pair{&oncePart, &joinedOnce}, std::pair{&repeatPart, &joinedRepeat}}) {
            if ((*part)->empty()) continue;
            if (*part != made) *made = **part;
            *part = made;
            if (made->back() < 0) {
                made->back() = static_cast<int32_t>(std::max<int64_t>(int64_t{made->back()} - lead, -INT32_MAX));
            } else {
                made->push_back(static_cast<int32_t>(-std::min<int64_t>(lead, INT32_MAX)));
            }
        }
    }
    const Durations& once = *oncePart;
    const Durations& repeat = *repeatPart;
    const size_t oncePairs = (once.size() + 1) / 2, repeatPairs = (repeat.size() + 1) / 2;
    const unsigned closing = ProntoUnits(static_cast<int32_t>(std::lround(period)), period);
    const size_t start = out.size();
    out.resize(start + 5 * (4 + 2 * (oncePairs + repeatPairs)) - 1);
    char* at = out.data() + start;
    at = PutHex4(at, 0);
    for (const size_t n : {static_cast<size_t>(word), oncePairs, repeatPairs}) {
        *at++ = ' ';
        at = PutHex4(at, static_cast<unsigned>(n));
    }
    for (const Durations* part : {&once, &repeat}) {
        for (const int32_t d : *part) {
            *at++ = ' ';
            const HexWord& units4 = units.Of(d, [period](int32_t value) {
                HexWord made;
                PutHex4(made.digits, ProntoUnits(value, period));
                return made;
            });
            std::memcpy(at, units4.digits, 4);
            at += 4;
        }
        if (part->size() % 2 == 1) {
            *at++ = ' ';
            at = PutHex4(at, closing);
        }
    }
}

class ProntoHexWriter : public formats::TextWriter {
public:
    ProntoHexWriter(const KeyRemote& remote, Sink sink)
        : TextWriter(std::move(sink)), frequency_(remote.Frequency), short_(remote.Short) {
        const int word = ProntoFrequencyWord(frequency_);
        worded_ = word > 0 ? static_cast<int32_t>(std::lround(1e6 / (word * kProntoClockUnit))) : 0;
    }

    std::string Add(const KeySignal& key) override {
        const bool shortForm = SendsAsShort(key, short_);
        if (!shortForm && !formats::HasMark(key.Once) && !formats::HasMark(key.Repeat)) return formats::NoMark(key);
        // The frequency word of a carrier outside receivers' is wrong or none.
        // The words are coarse at the ends: the carrier a word gives back must
        // be within them too (500 kHz is 0008, which is 518 kHz).
        if (!CarrierInRange(frequency_)) return formats::CarrierLeftOut(key, frequency_);
        if (!CarrierInRange(worded_))
            return "The carrier of " + std::to_string(frequency_) + " Hz is " + std::to_string(worded_) +
                   " Hz as a Pronto frequency word, not " + CarrierRange() + "; the key " +
                   formats::WrittenName(key.Name) + " is not written";
        text_ += names_.Take(formats::LineName(key.Name));
        text_ += ": ";
        AppendProntoHex(text_, key, frequency_, short_, words_);
        text_ += '\n';
        Added();
        return {};
    }

private:
    int32_t frequency_;
    int32_t worded_;  // the carrier its frequency word gives
    std::optional<ShortPronto> short_;
    LengthMemo<HexWord> words_;  // of the Pronto words of lengths
    formats::UniqueNames names_{false};
};

}  // namespace

std::unique_ptr<SignalWriter> MakeProntoHexWriter(const KeyRemote& remote, bool, SignalWriter::Sink sink) {
    return std::make_unique<ProntoHexWriter>(remote, std::move(sink));
}

std::string WriteProntoHex(const KeyRemote& remote) {
    return formats::WriteWhole(remote,
                               [&](SignalWriter::Sink sink) { return MakeProntoHexWriter(remote, false, sink); });
}

}  // namespace corvale
