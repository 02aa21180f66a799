// The foreign formats: one table of them, each with what it reads and what
// it writes (formats/lircd/, flipper/, prontohex/, broadlink/, smartir/,
// esphome/, tasmota/, globalcache/, one folder a format). A new format is one
// folder and one entry of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/KeySignal.h"

namespace corvale {

// What the readers report: a problem, its file and line. After the first
// hundred, one last line counts the others.
struct ImportMessages {
    std::string File;
    std::vector<std::string> Lines;
    size_t Unlisted = 0;
    void Add(int line, const std::string& problem);
};

// The largest number of durations of one key (once and repeat part together).
constexpr size_t kMaxKeyDurations = 1000;
constexpr size_t kMaxKeys = 10000;  // keys of one remote
// A longer duration cannot be summed a thousand times within 32 bits.
constexpr int32_t kMaxDuration = 2000000;

// The carriers of IR receivers: from 10 kHz to the 455 kHz of the fastest
// remotes, with room. A code on another carrier is refused where it is read
// or written (0, "none given", only where a format allows it).
constexpr int32_t kMinCarrier = 10000;
constexpr int32_t kMaxCarrier = 500000;
inline bool CarrierInRange(int64_t hertz) { return hertz >= kMinCarrier && hertz <= kMaxCarrier; }
// "between 10000 and 500000 Hz", for messages.
std::string CarrierRange();

// A file written from keys as they come, its text handed to a sink in
// pieces: a run of thousands of keys holds neither its whole text nor its
// keys.
class SignalWriter {
public:
    using Sink = std::function<void(std::string_view)>;
    virtual ~SignalWriter() = default;
    // Writes the key; a key the format cannot hold is left out, and the
    // message returned says so by its name (empty when it is written).
    virtual std::string Add(const KeySignal& key) = 0;
    // Hands on the rest of the text; nothing is added after it.
    virtual void Finish() = 0;
};

// A format is named by its entry of the table, found by its --to word or
// its entry of the export frame's list (export/Export.h).
struct ForeignFormat {
    const char* Word;    // of the command line's --to
    const char* Entry;   // of the export frame's list
    const char* Filter;  // of the export file's dialog
    // Whether the writer takes --smartir, and whether it writes the keys'
    // Flipper entries (the export run makes them only for such a format).
    bool SmartIr;
    bool FlipperEntries;
    // How sure the content is of this format: 0 not, 1 by its lines, 2 by a
    // header naming it; null for a format that is only written.
    int (*Recognise)(const std::string& text);
    // The remotes of a file's text; `path` names the file in messages and
    // gives the header its folders name.
    std::vector<KeyRemote> (*Read)(const std::string& text, const std::string& path, ImportMessages& messages);
    // `remote` gives what the file says of the device; its keys are not
    // read. `smartIr` asks a format with SmartIr for SmartIR's JSON, its
    // codes in that format's form. Null for a format that is only read.
    std::unique_ptr<SignalWriter> (*MakeWriter)(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink);
};

const std::vector<ForeignFormat>& ForeignFormats();

// The format a text is recognised as; null when none.
const ForeignFormat* RecogniseFormat(const std::string& text);
// Reads a file of any format that has a reader, recognised from the content.
std::vector<KeyRemote> ReadImportFile(const std::string& text, const std::string& path, ImportMessages& messages);

// The whole text of a remote in the format; the messages of the keys left
// out go to `leftOut` when one is given.
std::string WriteFormat(const KeyRemote& remote, const ForeignFormat& format, bool smartIr,
                        std::vector<std::string>* leftOut = nullptr);

}  // namespace corvale
