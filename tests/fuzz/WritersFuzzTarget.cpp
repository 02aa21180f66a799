#include <string>

#include "defs/Errors.h"
#include "formats/Formats.h"
#include "tests/fuzz/FuzzTargets.h"

namespace corvale::fuzz {

namespace {

// The bytes read in turn; past the end, zeros.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
    bool AtEnd() const { return at_ == end_; }
    uint8_t Byte() { return at_ == end_ ? 0 : *at_++; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

// A remote of the bytes: its carrier and the protocol's timings, then keys
// of a name and durations, each duration either a length of its own or one
// of the timings (so that the lircd.conf fitter finds forms to try).
KeyRemote RemoteOf(Bytes& in, bool& smartIr) {
    KeyRemote remote;
    remote.Manufacturer = "Fuzz";
    remote.Model = "Remote";
    const uint8_t flags = in.Byte();
    smartIr = (flags & 1) != 0;
    if (flags & 2) remote.Short = ShortPronto::Rc5;
    if (flags & 4) remote.Short = ShortPronto::Rc6;
    remote.Frequency = static_cast<int32_t>(in.Word()) * 16;
    if (flags & 8) {
        BitTiming& b = remote.Bits.emplace();
        for (int32_t* t : {&b.OneMark, &b.OneSpace, &b.ZeroMark, &b.ZeroSpace}) *t = in.Word();
    }
    if (flags & 16) remote.HalfBit = in.Word();
    const BitTiming bits = remote.Bits.value_or(BitTiming{});
    const int32_t half = remote.HalfBit;
    const int32_t timings[] = {bits.OneMark, -bits.OneSpace, bits.ZeroMark, -bits.ZeroSpace,
                               half,         -half,          2 * half,      -2 * half};
    while (!in.AtEnd() && remote.Keys.size() < 64) {
        KeySignal& key = remote.Keys.emplace_back();
        for (uint8_t n = in.Byte() % 16; n > 0; --n) key.Name += static_cast<char>(in.Byte());
        const size_t once = in.Byte(), repeat = in.Byte() % 64;
        for (size_t i = 0; i < once + repeat; ++i) {
            const uint16_t w = in.Word();
            const int32_t d = w < 8 ? timings[w] : static_cast<int16_t>(w) * 7;
            (i < once ? key.Once : key.Repeat).push_back(d);
        }
        const uint8_t extras = in.Byte();
        if (extras & 1) key.RcCode = {{in.Byte(), in.Byte()}};
        if (extras & 2) key.Flipper = FlipperMessage{"NEC", in.Byte(), in.Byte()};
    }
    return remote;
}

}  // namespace

void Writers(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    bool smartIr = false;
    const KeyRemote remote = RemoteOf(in, smartIr);
    for (const ForeignFormat& format : ForeignFormats()) {
        if (format.MakeWriter == nullptr) continue;  // only read
        std::string text;
        try {
            auto writer = format.MakeWriter(remote, smartIr, [&](std::string_view piece) { text += piece; });
            for (const KeySignal& key : remote.Keys) writer->Add(key);
            writer->Finish();
        } catch (const CorvaleError&) {
            continue;  // a key the format cannot hold, refused by name
        }
        if (format.Read == nullptr) continue;
        ImportMessages messages;
        messages.File = "fuzz";
        format.Read(text, "/fuzz/a/b.txt", messages);
    }
}

}  // namespace corvale::fuzz
