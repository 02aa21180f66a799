// The details window's behaviour: showing a code and waiting for the user.
#pragma once

#include <string>

namespace corvale {

class Host;
struct ProgramState;

// Shows the current code and returns when the user has pressed Next, Skip
// or Finish (or the program is ending).
void ShowCodeDetails(ProgramState& state, Host& host, const std::string& formatName);
void FillBurstList(ProgramState& state);
// Names the protocol of the library that sends the code on show and its
// values ("NEC1 D=4 F=8", or "not recognised"), and the others that send it
// the same. The window opening makes the library's decoder again if the
// library or its protocols are not the ones it was made for.
void RecogniseCode(ProgramState& state, bool opening);

// Event handlers of DBG.
void Next_Click(ProgramState& state, Host& host);
void Skip_Click(ProgramState& state, Host& host);
void Finish_Click(ProgramState& state, Host& host);
void HexOPT_Click(ProgramState& state, Host& host);
void Option1_Click(ProgramState& state, Host& host);
void Command1_Click(ProgramState& state, Host& host);
void cmdSuffixReset_Click(ProgramState& state, Host& host);
void cmdCopy_Click(ProgramState& state, Host& host);
void cmdCopyProntoHex_Click(ProgramState& state, Host& host);
// Sends the key on show once through lircd, as `corvale send` does.
void cmdSend_Click(ProgramState& state, Host& host);

}  // namespace corvale
