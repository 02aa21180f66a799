// The Pronto frame: its set-up, the database commands and the Pronto run.
#pragma once

#include <memory>
#include <string>

#include "generate/CodeTarget.h"
#include "shell/Generation.h"

namespace corvale {

class Host;
struct ProgramState;

// The Pronto database output.
std::shared_ptr<CodeTarget> MakeProntoTarget(ProgramState& state);

void SelectProntoOutput(ProgramState& state);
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

// Makes `path` from the template (keeping an existing file as its .bak) and
// opens it; false after a message when it cannot.
bool NewCodeDatabase(ProgramState& state, Host& host, const std::string& path);

}  // namespace corvale
