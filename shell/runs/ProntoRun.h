// The Pronto frame: its set-up, its database buttons, the doors of the
// Pronto encoders and the Pronto run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "generate/CodeTarget.h"
#include "shell/Generation.h"

namespace corvale {

class Host;
struct KeyEntry;
struct ProgramState;

// The Pronto database output.
std::shared_ptr<CodeTarget> MakeProntoTarget(ProgramState& state);

void SelectProntoOutput(ProgramState& state);
// The current code as a learned Pronto code, stored in the open database.
void EncodeProntoCode(ProgramState& state, Host& host, const std::string& protocolName,
                      const std::function<void()>& showDetails = {});
// The key's codes in the RC5 or RC6 form, stored in the open database.
void EncodeRC5RC6Code(ProgramState& state, Host& host, const KeyEntry& key, const std::string& protocolName);

// A run over the Auto Generate fields given, as its Process button starts it.
void RunProntoDatabase(ProgramState& state, Host& host, const AutoGenerateFields& fields);

// Event handlers of the frame.
void xqtcmd_Click(ProgramState& state, Host& host);
void LoadDB_Click(ProgramState& state, Host& host);
void NewDB_Click(ProgramState& state, Host& host);
void DBmfgDEL_Click(ProgramState& state, Host& host);
void DBtypDEL_Click(ProgramState& state, Host& host);
void DBdvcDel_Click(ProgramState& state, Host& host);
void DvcModelList_Click(ProgramState& state, Host& host);
// Opens a database of the recent list, closing the one open; one gone
// since is told and left out of the list.
void OpenRecentDatabase(ProgramState& state, Host& host, const std::string& path);
// Copies the code table, a line a row and a tab between cells.
void cmdCopyCodes_Click(ProgramState& state, Host& host);
// Copies the stored codes table's selected rows (all when none is selected)
// as Pronto hex, as the export writes it.
void cmdCopyCodesProntoHex_Click(ProgramState& state, Host& host);

// Makes `path` from the template (keeping an existing file as its .bak) and
// opens it; false after a message when it cannot.
bool NewCodeDatabase(ProgramState& state, Host& host, const std::string& path);

}  // namespace corvale
