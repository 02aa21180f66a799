// The ADI frame: its set-up, the ADI encoder and the ADI run.
#pragma once

namespace corvale {

struct ProgramState;

void ShowAdiOptions(ProgramState& state);

}  // namespace corvale
