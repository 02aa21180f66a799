// The Slink-e frame: its set-up and the Slink-e run.
#pragma once

namespace corvale {

struct ProgramState;

void SelectNirvisTxOnly(ProgramState& state);
void SelectNirvisTxRx(ProgramState& state);
void ShowSlinkOptions(ProgramState& state);

}  // namespace corvale
