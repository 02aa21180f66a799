// The doors of the IR-code database: its opening and closing, the rows the
// Pronto run stores, and the lists and deletions of the Pronto frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

class Host;
struct IRCodeRecord;
struct ProgramState;

void OpenCodeDatabase(ProgramState& state, const std::string& path);
void CloseCodeDatabase(ProgramState& state);
// Stores the record in the open database, counted as a code of the run.
void SaveIRCode(ProgramState& state, Host& host, const IRCodeRecord& record, const std::string& model,
                const std::string& deviceType, const std::string& manufacturer);
void DeleteManufacturer(ProgramState& state, Host& host);
void DeleteDeviceType(ProgramState& state, Host& host);
// kind 0: the model named in the model list; 1: every device of the
// manufacturer id `key`; 2: every device of the type id `key`.
void DeleteDevices(ProgramState& state, Host& host, int16_t kind, const std::string& key = {});
void DeleteDevice(ProgramState& state, const std::string& model);
void ShowModelOwner(ProgramState& state);
void FillDatabaseLists(ProgramState& state);
// The codes stored for the model `model` (the device a run of it adds to).
int64_t StoredCodeCount(ProgramState& state, const std::string& model);
// The three lists name what the open database holds: the model chosen in
// the model list (else its first), that model's type and manufacturer, and
// its codes in the code table; nothing when no database is open or it holds
// no model. A run writes its device's names into the lists' texts.
void ShowStoredModel(ProgramState& state);
// Fills the code table with the rows of the model named in the model list;
// empties it when no database is open or no device has that model.
void ShowModelCodes(ProgramState& state);
// The code table's selected rows (all of them when none is selected) as the
// Pronto hex export writes codes, a "LABEL: CODE" line each; `leftOut` gets
// a message for each row that has no Pronto hex form.
std::string StoredCodesAsProntoHex(ProgramState& state, std::vector<std::string>& leftOut);

}  // namespace corvale
