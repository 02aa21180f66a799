// Files for today's IR equipment, written from the rendered codes of a run:
// LIRC's lircd.conf, the Flipper Zero's .ir, Broadlink packets (base64, and
// SmartIR's JSON) and Pronto hex text. Pure: text in, text out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/FlipperProtocols.h"

namespace corvale {

enum class ExportFormat { Lircd, Flipper, Broadlink, ProntoHex };

// The format of a --to word or of an entry of the frame's list ("lircd",
// "flipper", "broadlink", "pronto-hex"); nothing for another word.
std::optional<ExportFormat> ExportFormatNamed(const std::string& word);
// The entries of the frame's list, in ExportFormat's order.
const std::vector<std::string>& ExportFormatEntries();

struct ExportKey {
    std::string Name;
    std::vector<int32_t> Once, Repeat;  // signed microseconds, marks positive
    // The Flipper's parsed entry that sends the same, where there is one.
    std::optional<FlipperMessage> Flipper;
    // The one (device, function) code of an RC5 or RC6 key, for Pronto's short form.
    std::optional<std::pair<int32_t, int32_t>> RcCode;
};

// A pulse-distance or pulse-width protocol's bits, lengths in microseconds.
struct BitTiming {
    int32_t OneMark = 0, OneSpace = 0, ZeroMark = 0, ZeroSpace = 0;
};

struct ExportDevice {
    std::string Manufacturer, Model, Type;
    int32_t Frequency = 0;   // hertz
    std::string RcProtocol;  // "RC5", "RC6" or empty
    // The bits of the protocol in force when it sends a mark and a space per
    // bit; lircd.conf's parametric form is tried only then.
    std::optional<BitTiming> Bits;
    // The length of half a bit of a bi-phase protocol (0 for others); the
    // parametric RC5 and RC6 forms of lircd.conf are tried only then.
    int32_t HalfBit = 0;
    std::vector<ExportKey> Keys;
};

// What a raw form sends for a key: the once part, or the repeat part of a
// code that has none (a held button sends it again).
const std::vector<int32_t>& RawPart(const ExportKey& key);

std::string WriteLircd(const ExportDevice& device);
std::string WriteFlipper(const ExportDevice& device);
// One "NAME: code" line per key; with `smartIr` a SmartIR-style JSON file.
std::string WriteBroadlink(const ExportDevice& device, bool smartIr);
std::string WriteProntoHex(const ExportDevice& device);
std::string WriteExport(const ExportDevice& device, ExportFormat format, bool smartIr);

// A file written from the keys of a run as they come, its text handed to
// `sink` in pieces: a run of thousands of keys holds neither its whole text
// nor its keys. (lircd.conf keeps each key's code while a form of the remote
// sends them all, and the keys themselves once the remote is raw.)
class ExportWriter {
public:
    using Sink = std::function<void(std::string_view)>;
    // `device` gives what the file says of the device; its keys are not read.
    ExportWriter(const ExportDevice& device, ExportFormat format, bool smartIr, Sink sink);
    ~ExportWriter();
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    void Add(const ExportKey& key);
    // Hands on the rest of the text; nothing is added after it.
    void Finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The learned-code packet of a key's durations and its base64 text; a
// packet too long for its 16-bit length throws CapacityError.
std::vector<uint8_t> BroadlinkPacket(const std::vector<int32_t>& durations);
std::string Base64(const std::vector<uint8_t>& bytes);
// The standard Pronto frequency word: round(1000000 / (f x 0.241246)).
int ProntoFrequencyWord(int32_t frequency);

// A name fit for a lircd.conf key or remote: blanks become underscores.
std::string LircName(const std::string& name);

}  // namespace corvale
