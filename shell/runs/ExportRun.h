// The export frame: its set-up and the export run, which writes one file
// for today's IR equipment from the codes of a run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "export/Export.h"
#include "generate/CodeTarget.h"

namespace corvale {

class Host;
struct AutoGenerateFields;
struct ProgramState;

std::unique_ptr<CodeTarget> MakeExportTarget(ProgramState& state);

void SelectExportOutput(ProgramState& state);
// Runs the keys and returns what they render, with what the writers need of
// the device and protocol (of `format` alone, when one is given); nothing
// when the run could not start, was stopped (the program ended) or gave no
// code.
std::optional<ExportDevice> CollectExport(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                          std::optional<ExportFormat> format = std::nullopt);
// Runs the keys and hands the text of the file in `format` to `sink` in
// pieces as the keys come; false when the run could not start, was stopped
// (the program ended) or gave no code, and what was handed on is then no
// file. The command line's run: the same keys, taken straight from the
// driver without showing each, and never held all at once.
bool RunExport(ProgramState& state, Host& host, const AutoGenerateFields& fields, ExportFormat format, bool smartIr,
               const ExportWriter::Sink& sink);
// The same, returning the whole text; nothing when the run gave no file.
std::optional<std::string> RunExport(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                     ExportFormat format, bool smartIr);

// Event handlers of the frame.
void cmdExportFile_Click(ProgramState& state, Host& host);
void cmdExportXqt_Click(ProgramState& state, Host& host);
void CmdExportDone_Click(ProgramState& state, Host& host);

}  // namespace corvale
