#include "formats/broadlink/Broadlink.h"

#include <cmath>
#include <cstring>

#include "defs/Errors.h"
#include "defs/Subroutines.h"
#include "formats/WriterSupport.h"
#include "formats/smartir/SmartIr.h"

namespace corvale {

namespace {

using formats::Durations;
using formats::LengthMemo;

constexpr double kBroadlinkTick = 32.84;  // microseconds, as python-broadlink counts

// The bytes of a length in a Broadlink packet: its ticks, a value above 255
// as 0x00 and two bytes big-endian.
struct TickBytes {
    uint8_t size = 0;
    uint8_t bytes[3] = {};
};

// The learned-code packet of the durations, made in `packet`: 0x26, the
// repeat byte 0, the number of duration bytes (16-bit little-endian), the
// durations, then 0x0D 0x05. False, with no packet, when its bytes do not
// fit its 16-bit length.
bool MakeBroadlinkPacket(std::vector<uint8_t>& packet, const Durations& durations, Durations& joined,
                         LengthMemo<TickBytes>& ticks) {
    const Durations& alternating = formats::Alternating(durations, joined);
    // Three bytes at most a duration, and the head and tail.
    packet.resize(6 + 3 * alternating.size());
    packet[0] = 0x26;
    packet[1] = 0x00;
    uint8_t* at = packet.data() + 4;
    for (int32_t d : alternating) {
        const TickBytes& length = ticks.Of(d, [](int32_t value) {
            const double count = std::nearbyint(std::abs(static_cast<double>(value)) / kBroadlinkTick);
            const auto t = static_cast<unsigned>(std::clamp(count, 1.0, 65535.0));
            TickBytes made;
            if (t > 255) {
                made.bytes[made.size++] = 0x00;
                made.bytes[made.size++] = static_cast<uint8_t>(t >> 8);
            }
            made.bytes[made.size++] = static_cast<uint8_t>(t & 0xFF);
            return made;
        });
        std::memcpy(at, length.bytes, sizeof length.bytes);
        at += length.size;
    }
    packet.resize(static_cast<size_t>(at - packet.data()));
    const size_t length = packet.size() - 4;
    if (length > 0xFFFF) {
        packet.clear();
        return false;
    }
    packet[2] = static_cast<uint8_t>(length & 0xFF);
    packet[3] = static_cast<uint8_t>(length >> 8);
    packet.push_back(0x0D);
    packet.push_back(0x05);
    return true;
}

void AppendBase64(std::string& out, const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* at = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n =
            static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        at[0] = kAlphabet[(n >> 18) & 63];
        at[1] = kAlphabet[(n >> 12) & 63];
        at[2] = kAlphabet[(n >> 6) & 63];
        at[3] = kAlphabet[n & 63];
        at += 4;
    }
    if (i < bytes.size()) {
        // One or two bytes left: padded with '='.
        const bool two = i + 1 < bytes.size();
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 | (two ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0);
        at[0] = kAlphabet[(n >> 18) & 63];
        at[1] = kAlphabet[(n >> 12) & 63];
        at[2] = two ? kAlphabet[(n >> 6) & 63] : '=';
        at[3] = '=';
    }
}

// The packets of keys made one after the other, with room kept between them.
class Packets {
public:
    const std::vector<uint8_t>& Of(const KeySignal& key) {
        if (!MakeBroadlinkPacket(packet_, RawPart(key), joined_, ticks_))
            throw CapacityError("The Broadlink packet would pass 65535 bytes for the key " +
                                formats::WrittenName(key.Name) + "; the run stops");
        return packet_;
    }

private:
    Durations joined_;             // room for a key's durations, joined
    std::vector<uint8_t> packet_;  // room for a packet
    LengthMemo<TickBytes> ticks_;  // of the packets' lengths
};

// "NAME: code" lines, the code after `prefix`.
class BroadlinkWriter : public formats::TextWriter {
public:
    BroadlinkWriter(std::string prefix, Sink sink) : TextWriter(std::move(sink)), prefix_(std::move(prefix)) {}

    std::string Add(const KeySignal& key) override {
        if (!formats::HasMark(RawPart(key))) return formats::NoMark(key);
        text_ += names_.Take(formats::LineName(key.Name));
        text_ += ": ";
        text_ += prefix_;
        AppendBase64(text_, packets_.Of(key));
        text_ += '\n';
        Added();
        return {};
    }

private:
    std::string prefix_;
    Packets packets_;
    formats::UniqueNames names_{false};  // of the lines
};

}  // namespace

std::vector<uint8_t> BroadlinkPacket(const std::vector<int32_t>& durations) {
    std::vector<uint8_t> packet;
    Durations joined;
    LengthMemo<TickBytes> ticks;
    if (!MakeBroadlinkPacket(packet, durations, joined, ticks))
        throw CapacityError("The Broadlink packet would pass 65535 bytes");
    return packet;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    AppendBase64(out, bytes);
    return out;
}

std::unique_ptr<SignalWriter> MakeBroadlinkWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink) {
    if (!smartIr) return std::make_unique<BroadlinkWriter>("", std::move(sink));
    // SmartIR's Broadlink controller puts "b64:" before the code itself.
    auto packets = std::make_shared<Packets>();
    return MakeSmartIrWriter(
        remote, {"Broadlink", "Base64"},
        [packets](const KeySignal& key, std::string& problem) {
            if (!formats::HasMark(RawPart(key))) {
                problem = formats::NoMark(key);
                return std::string();
            }
            return Base64(packets->Of(key));
        },
        std::move(sink));
}

std::unique_ptr<SignalWriter> MakeHomeAssistantWriter(const KeyRemote&, bool, SignalWriter::Sink sink) {
    return std::make_unique<BroadlinkWriter>("b64:", std::move(sink));
}

std::string WriteBroadlink(const KeyRemote& remote, bool smartIr) {
    return formats::WriteWhole(remote,
                               [&](SignalWriter::Sink sink) { return MakeBroadlinkWriter(remote, smartIr, sink); });
}

}  // namespace corvale
