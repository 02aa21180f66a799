#include "pronto/ProntoRun.h"

#include "shell/Corvale.h"

namespace corvale {

void SelectProntoOutput(ProgramState& state) {
    F& f = state.F;
    f.Slnk.Visible = false;
    f.ADI.Visible = false;
    f.DBI.Visible = true;
    f.Check1.Enabled = true;
    state.DBG.Skip.Visible = false;
    state.OutputTarget = OutputTargetFlags{true, false, false, false};
}

}  // namespace corvale
