#include "shell/runs/LirEditor.h"

#include "adi/LirFile.h"
#include "shell/Corvale.h"
#include "shell/runs/AdiRun.h"

namespace corvale {

void cmdAdiNew_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        F& f = state.F;
        // New and Open stay available, so the records on hand are not
        // dropped without asking.
        if (!UnsavedRecordsSettled(state, host)) return;
        f.ADIFileName.Text = "NEW";
        f.cmdADIxqt.Enabled = f.cmdADIsave.Enabled = true;
        f.cmdADInxtKey.Enabled = f.cmdadiall.Enabled = false;
        EmptyLirSet(state);
        // The new set is no file's yet.
        state.LirLock.Release();
        ShowLirRecord(state);
    });
}

void cmdADIOpen_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (UnsavedRecordsSettled(state, host)) OpenLirFile(state, host);
    });
}

void cmdADIsave_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { SaveLirFile(state, host); });
}

void CmdADIadd_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        AddLirRecord(state, host, AdiRecord(state));
        // A waiting encoder goes on without adding the key a second time.
        state.AdiKeyAction = 1;
    });
}

void cmdadiall_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { state.AdiKeyAction = 2; });
}

void cmdADInxtKey_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { state.AdiKeyAction = 1; });
}

void cmdadiDelete_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { DeleteLirRecord(state); });
}

void cmdADIrpl_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { ReplaceLirRecord(state, AdiRecord(state)); });
}

void cmdADIprior_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { PriorLirRecord(state); });
}

void cmdADINext_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { NextLirRecord(state); });
}

void ADIRecnmb_Enter(ProgramState& state, Host& host) {
    Guarded(host, [&] { GoToLirRecord(state, host); });
}

void cmdADIdone_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        // Changes not saved yet are not lost without asking.
        if (UnsavedRecordsSettled(state, host)) EndProgram(state, host);
    });
}

}  // namespace corvale
