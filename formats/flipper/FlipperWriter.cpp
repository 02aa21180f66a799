#include <cstdio>

#include "defs/Subroutines.h"
#include "formats/WriterSupport.h"
#include "formats/flipper/Flipper.h"

namespace corvale {

namespace {

using formats::Durations;

// The fastest carrier the Flipper's transmitter sends: it refuses a raw
// signal above it.
constexpr int32_t kFlipperMaxCarrier = 56000;
using formats::LengthMemo;

// The rest of its line is a signal's name to the Flipper, blanks and all,
// in UTF-8 (a byte that is no part of a UTF-8 character is Latin-1's); an
// empty name is none.
std::string FlipperName(const std::string& name) {
    std::string out = Utf8(formats::WrittenName(name));
    return out.empty() ? "_" : out;
}

std::string FlipperBytes(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X %02X %02X %02X", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                  value >> 24);
    return buffer;
}

// The decimal digits of a length.
struct Decimal {
    uint8_t size = 0;
    char digits[11] = {};
};

// The lengths of the durations, each after a blank, appended: written in
// place, as a file of thousands of codes spends its time here otherwise.
void AppendLengths(std::string& out, const Durations& durations, LengthMemo<Decimal>& decimals) {
    const size_t start = out.size();
    out.resize(start + 12 * durations.size());  // a blank and at most 11 digits each
    char* at = out.data() + start;
    for (const int32_t d : durations) {
        const Decimal& length = decimals.Of(d, [](int32_t value) {
            Decimal made;
            const auto magnitude = static_cast<uint32_t>(std::abs(static_cast<int64_t>(value)));
            made.size = static_cast<uint8_t>(std::to_chars(made.digits, made.digits + 11, magnitude).ptr - made.digits);
            return made;
        });
        *at++ = ' ';
        std::memcpy(at, length.digits, sizeof length.digits);  // all of them: a copy of a fixed size is quick
        at += length.size;
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

class FlipperWriter : public formats::TextWriter {
public:
    FlipperWriter(const KeyRemote& remote, Sink sink)
        : TextWriter(std::move(sink)),
          frequency_(remote.Frequency),
          rawHead_("type: raw\nfrequency: " + std::to_string(remote.Frequency) + "\nduty_cycle: 0.330000\ndata:") {
        text_ = "Filetype: IR signals file\nVersion: 1\n";
    }

    std::string Add(const KeySignal& key) override {
        if (!key.Flipper && !formats::HasMark(RawPart(key))) return formats::NoMark(key);
        if (!key.Flipper && !CarrierInRange(frequency_)) return formats::CarrierLeftOut(key, frequency_);
        if (!key.Flipper && frequency_ > kFlipperMaxCarrier)
            return "The carrier of " + std::to_string(frequency_) + " Hz is above the " +
                   std::to_string(kFlipperMaxCarrier) + " Hz a Flipper sends; the key " +
                   formats::WrittenName(key.Name) + " is not written";
        text_ += "#\nname: ";
        text_ += names_.Take(FlipperName(key.Name));
        text_ += '\n';
        if (key.Flipper) {
            text_ += "type: parsed\nprotocol: " + key.Flipper->Protocol +
                     "\naddress: " + FlipperBytes(key.Flipper->Address) +
                     "\ncommand: " + FlipperBytes(key.Flipper->Command) + "\n";
        } else {
            text_ += rawHead_;
            AppendLengths(text_, formats::Alternating(RawPart(key), joined_), decimals_);
            text_ += '\n';
        }
        Added();
        return {};
    }

private:
    int32_t frequency_;
    std::string rawHead_;                // the lines of a raw entry before its durations
    Durations joined_;                   // room for a key's durations, joined
    LengthMemo<Decimal> decimals_;       // of the lengths
    formats::UniqueNames names_{false};  // the Flipper finds a signal by its exact name
};

}  // namespace

std::unique_ptr<SignalWriter> MakeFlipperWriter(const KeyRemote& remote, bool, SignalWriter::Sink sink) {
    return std::make_unique<FlipperWriter>(remote, std::move(sink));
}

std::string WriteFlipper(const KeyRemote& remote) {
    return formats::WriteWhole(remote, [&](SignalWriter::Sink sink) { return MakeFlipperWriter(remote, false, sink); });
}

}  // namespace corvale
