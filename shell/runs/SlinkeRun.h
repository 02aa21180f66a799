// The Slink-e frame: its set-up and the Slink-e run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "generate/CodeTarget.h"
#include "shell/Generation.h"

namespace corvale {

class Host;
struct ProgramState;

// The Slink-e code file in its raw form (Nirvis TX Only) and in its CDJ
// form (Nirvis Tx/Rx), which encodes the keys itself from the forms.
std::shared_ptr<CodeTarget> MakeSlinkeRawTarget(ProgramState& state);
std::shared_ptr<CodeTarget> MakeSlinkeCdjTarget(ProgramState& state);

void SelectNirvisTxOnly(ProgramState& state);
void SelectNirvisTxRx(ProgramState& state);
void ShowSlinkOptions(ProgramState& state);
// A run over the Auto Generate fields given, as its Process button starts it.
void RunSlinke(ProgramState& state, Host& host, const AutoGenerateFields& fields);

// Appends the current code's raw line to `text`, the code file being
// assembled.
void AddRawKeyLine(ProgramState& state, Host& host, std::string& text, const std::string& label,
                   const std::function<void()>& showDetails = {});
// The whole CDJ pass: the timing header from the Slink-e options and the key
// lines after `text`, and the file `name`; none when a key cannot be written
// in the CDJ form.
void WriteCdjFile(ProgramState& state, Host& host, std::string& text, const std::string& name);

// Event handlers of the frame.
void cmdSlinkXqt_Click(ProgramState& state, Host& host);
void CmdSlinkDone_Click(ProgramState& state, Host& host);

}  // namespace corvale
