// The ADI record set in memory, and the buttons of the ADI frame that edit
// it and answer the waiting encoder.
#pragma once

#include <string>

namespace corvale {

class Host;
struct LirRecord;
struct ProgramState;

void OpenLirFile(ProgramState& state, Host& host);
// True when the set was written. Without `askOverOwnFile`, the file the set
// came from is written over without asking (the user has just said to save).
bool SaveLirFile(ProgramState& state, Host& host, bool askOverOwnFile = true);
void ShowLirRecord(ProgramState& state);
void AddLirRecord(ProgramState& state, Host& host, const LirRecord& record);
void DeleteLirRecord(ProgramState& state);
void ReplaceLirRecord(ProgramState& state, const LirRecord& record);
void PriorLirRecord(ProgramState& state);
void NextLirRecord(ProgramState& state);
// Makes the record numbered by the record field current; a text that numbers
// no record of the set is told, and the current number shown again.
void GoToLirRecord(ProgramState& state, Host& host);

// Makes the set the records read from `path`, showing record 1, and holds
// the file (an advisory lock) until another is chosen. False, after a
// message, when another program holds it. Bytes after the last whole record
// are told in a message. `create` makes a missing file,
// empty: saving over it asks nothing, and it goes again if nothing is.
bool LoadLirSet(ProgramState& state, Host& host, const std::string& path, bool create = false);
// Empties the set (element 0 only, zeroed).
void EmptyLirSet(ProgramState& state);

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
