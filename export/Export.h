// The export's files for today's IR equipment, written from the rendered
// codes of a run in one of the foreign formats (formats/Formats.h): the
// format of a --to word or of the frame's list, and the writer of the run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// The written format of a --to word or of an entry of the frame's list
// ("lircd", "flipper", "broadlink", "pronto-hex"); null for another word.
const ForeignFormat* ExportFormatNamed(const std::string& word);
// The entries of the frame's list, in the table's order.
const std::vector<std::string>& ExportFormatEntries();
// The --to words as the command line lists them: "lircd, flipper, broadlink
// or pronto-hex".
const std::string& ExportFormatWords();
// The words of the formats that write SmartIR's JSON with --smartir.
const std::string& SmartIrFormatWords();

// The messages of the keys left out go to `leftOut` when one is given.
std::string WriteExport(const KeyRemote& device, const ForeignFormat& format, bool smartIr,
                        std::vector<std::string>* leftOut = nullptr);

// A file written from the keys of a run as they come, its text handed to
// `sink` in pieces: a run of thousands of keys holds neither its whole text
// nor its keys. (lircd.conf keeps each key's code while a form of the remote
// sends them all, and the keys themselves once the remote is raw.)
class ExportWriter {
public:
    using Sink = SignalWriter::Sink;
    // `device` gives what the file says of the device; its keys are not read.
    ExportWriter(const KeyRemote& device, const ForeignFormat& format, bool smartIr, Sink sink)
        : writer_(format.MakeWriter(device, smartIr, std::move(sink))) {}

    // The message of a key left out, empty when it is written.
    std::string Add(const KeySignal& key) { return writer_->Add(key); }
    // Hands on the rest of the text; nothing is added after it.
    void Finish() { writer_->Finish(); }

private:
    std::unique_ptr<SignalWriter> writer_;
};

}  // namespace corvale
