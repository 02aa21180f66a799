// The buttons of the ADI frame that edit the record set and answer the
// waiting encoder.
#pragma once

namespace corvale {

class Host;
struct ProgramState;

void cmdAdiNew_Click(ProgramState& state, Host& host);
void cmdADIOpen_Click(ProgramState& state, Host& host);
void cmdADIsave_Click(ProgramState& state, Host& host);
void CmdADIadd_Click(ProgramState& state, Host& host);
void cmdadiall_Click(ProgramState& state, Host& host);
void cmdADInxtKey_Click(ProgramState& state, Host& host);
void cmdadiDelete_Click(ProgramState& state, Host& host);
void cmdADIrpl_Click(ProgramState& state, Host& host);
void cmdADIprior_Click(ProgramState& state, Host& host);
void cmdADINext_Click(ProgramState& state, Host& host);
// Enter in the record number field.
void ADIRecnmb_Enter(ProgramState& state, Host& host);
void cmdADIdone_Click(ProgramState& state, Host& host);

}  // namespace corvale
