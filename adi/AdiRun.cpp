#include "adi/AdiRun.h"

#include "shell/Corvale.h"

namespace corvale {

void ShowAdiOptions(ProgramState& state) {
    F& f = state.F;
    f.Slnk.Visible = false;
    f.DBI.Visible = false;
    f.ADI.Visible = true;
    for (Button* button : {&f.cmdADIxqt, &f.cmdADInxtKey, &f.cmdadiall, &f.cmdADIsave, &f.CmdADIadd, &f.cmdADIrpl,
                           &f.cmdadiDelete, &f.cmdADINext, &f.cmdADIprior})
        button->Enabled = false;
    f.cmdAdiNew.Enabled = true;
    f.cmdADIOpen.Enabled = true;
    state.DBG.Skip.Visible = true;
    state.OutputTarget = OutputTargetFlags{false, false, false, true};
}

}  // namespace corvale
