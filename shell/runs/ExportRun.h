// The export frame: its set-up and the export run, which writes one file
// for today's IR equipment from the codes of a run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "decode/Decode.h"
#include "export/Export.h"
#include "generate/CodeTarget.h"

namespace corvale {

class Host;
struct AutoGenerateFields;
struct ProgramState;

// The export output: the keys of the window's run, collected until it ends.
class ExportTarget : public CodeTarget {
public:
    explicit ExportTarget(ProgramState& state) : state_(state) {}
    // The same expansion as the Pronto output's, which `corvale render` shows.
    ExpansionOptions Options() const override { return {true, false}; }
    // A learned device's durations are exported as they are.
    bool TakesRawKeys() const override { return true; }
    void Take(const Code& code, Host& host, int k, const std::string& formatName) override;
    std::optional<DetailsListing> Listing(bool hex) const override;
    // Code k of the run as the writers take it, made in `key` (whose room it
    // keeps): its name and durations, and the forms of its codes that some
    // formats write. `label` is the code's own.
    void MakeKey(KeySignal& key, int k, const BurstSequence& sequence, const std::string& label);

    KeyRemote Device;  // the keys collected by the window's run
    // Whether the keys get the Flipper's parsed entries (the format written
    // takes them); unset: they do.
    std::optional<bool> FlipperEntries;

private:
    ProgramState& state_;
    // The library's protocols of the Flipper's entries, made at the first
    // key that needs them: a key of another protocol whose durations one of
    // them sends is written as its entry.
    std::shared_ptr<const Decoder> twins_;
};

std::shared_ptr<CodeTarget> MakeExportTarget(ProgramState& state);

void SelectExportOutput(ProgramState& state);
// Runs the keys and returns what they render, with what the writers need of
// the device and protocol (of `format` alone, when one is given); nothing
// when the run could not start, was stopped (the program ended) or gave no
// code.
std::optional<KeyRemote> CollectExport(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                       const ForeignFormat* format = nullptr);
// Runs the keys and hands the text of the file in `format` to `sink` in
// pieces as the keys come; false when the run could not start, was stopped
// (the program ended) or gave no code, and what was handed on is then no
// file. The command line's run: the same keys, taken straight from the
// driver without showing each, and never held all at once.
bool RunExport(ProgramState& state, Host& host, const AutoGenerateFields& fields, const ForeignFormat& format,
               bool smartIr, const ExportWriter::Sink& sink);
// The same, returning the whole text; nothing when the run gave no file.
std::optional<std::string> RunExport(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                     const ForeignFormat& format, bool smartIr);

// Proposes the export file from the device chosen and the format: its
// MANUFACTURER-MODEL with the format's suffix, in the folder of the file
// the field names (the last export) or else the home folder. A name the user
// typed or chose for this device is kept.
void ProposeExportFile(ProgramState& state);

// The code on show in the details window as the Pronto hex export writes it
// (its "NAME: ..." line); the empty text, with a message, when that format
// cannot hold it.
std::string ProntoHexOfCode(ProgramState& state, Host& host);

// Event handlers of the frame.
void ExportFormat_Click(ProgramState& state, Host& host);
void cmdExportFile_Click(ProgramState& state, Host& host);
void cmdExportXqt_Click(ProgramState& state, Host& host);
void CmdExportDone_Click(ProgramState& state, Host& host);

}  // namespace corvale
