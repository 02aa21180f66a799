// The IR-code database: the only code that reads or writes its tables.
#pragma once

#include <cstdint>
#include <string>

namespace corvale {

class Host;
struct IRCodeRecord;
struct ProgramState;

void OpenCodeDatabase(ProgramState& state, const std::string& path);
void CloseCodeDatabase(ProgramState& state);
void SaveIRCode(ProgramState& state, Host& host, const IRCodeRecord& record, const std::string& model,
                const std::string& deviceType, const std::string& manufacturer);
int32_t GetDeviceID(ProgramState& state, Host& host, const std::string& model, const std::string& deviceType,
                    const std::string& manufacturer, bool lookupOnly);
int16_t GetDeviceTypeID(ProgramState& state, Host& host, const std::string& name);
int16_t GetManufacturerID(ProgramState& state, Host& host, const std::string& name);
void DeleteManufacturer(ProgramState& state, Host& host);
void DeleteDeviceType(ProgramState& state, Host& host);
// kind 0: the model named in the model list; 1: every device of the
// manufacturer id `key`; 2: every device of the type id `key`.
void DeleteDevices(ProgramState& state, Host& host, int16_t kind, const std::string& key = {});
void DeleteDevice(ProgramState& state, const std::string& model);
void ShowModelOwner(ProgramState& state);
void FillDatabaseLists(ProgramState& state);
// Fills the code table with the rows of the model named in the model list;
// empties it when no database is open or no device has that model.
void ShowModelCodes(ProgramState& state);

}  // namespace corvale
