// The Slink-e frame: its set-up and the Slink-e run.
#pragma once

namespace corvale {

class Host;
struct ProgramState;

void SelectNirvisTxOnly(ProgramState& state);
void SelectNirvisTxRx(ProgramState& state);
void ShowSlinkOptions(ProgramState& state);
void RunSlinke(ProgramState& state, Host& host);

// Event handlers of the frame.
void cmdSlinkXqt_Click(ProgramState& state, Host& host);
void CmdSlinkDone_Click(ProgramState& state, Host& host);

}  // namespace corvale
