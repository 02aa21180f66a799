#include "slinke/SlinkeRun.h"

#include "shell/Corvale.h"

namespace corvale {

void SelectNirvisTxOnly(ProgramState& state) {
    state.OutputTarget.NirvisTxOnly = true;
    state.OutputTarget.NirvisTxRx = false;
    ShowSlinkOptions(state);
}

void SelectNirvisTxRx(ProgramState& state) {
    state.OutputTarget.NirvisTxOnly = false;
    state.OutputTarget.NirvisTxRx = true;
    ShowSlinkOptions(state);
}

void ShowSlinkOptions(ProgramState& state) {
    F& f = state.F;
    f.Slnk.Visible = true;
    f.ADI.Visible = false;
    f.DBI.Visible = false;
    f.Check1.Enabled = true;
    state.DBG.Skip.Visible = false;
    state.OutputTarget.PhilipsPronto = false;
    state.OutputTarget.AdiLeopard = false;
}

}  // namespace corvale
