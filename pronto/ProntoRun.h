// The Pronto frame: its set-up, the database commands and the Pronto run.
#pragma once

namespace corvale {

struct ProgramState;

void SelectProntoOutput(ProgramState& state);

}  // namespace corvale
