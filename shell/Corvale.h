// The main module: program-wide state, start-up, the library scan and the
// ways the program ends.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "adi/LirFile.h"
#include "defs/Device.h"
#include "defs/Protocol.h"
#include "defs/ProtocolIndex.h"
#include "details/DBG.h"
#include "equation/Equation.h"
#include "generate/CodeTarget.h"
#include "generate/CurrentCode.h"
#include "host/Files.h"
#include "host/Host.h"
#include "pronto/Database.h"
#include "shell/F.h"
#include "shell/Library.h"

namespace corvale {

// The outputs of "Generate For", in the order of its entries.
enum class OutputKind { Pronto, SlinkeRaw, SlinkeCdj, Adi, Export };

constexpr size_t kOutputKinds = 5;

// The target of each output's run in progress, or of its last run: its data
// lasts until that output's next run begins (the ADI record of the last key
// stays for "Add" and "RPL" whatever the other outputs do meanwhile).
// Shared, so that a run's handler keeps its own target whatever the state
// holds meanwhile.
struct OutputRun {
    std::array<std::shared_ptr<CodeTarget>, kOutputKinds> Targets;
    std::shared_ptr<CodeTarget>& Of(OutputKind kind) { return Targets[static_cast<size_t>(kind)]; }
};

struct ProgramState {
    corvale::F F;
    corvale::DBG DBG;
    std::string ProgramFolder;      // the folder of the program file
    std::string DeviceLibraryPath;  // found at start-up, never changed after
    ProtocolIndex ProtocolFiles;    // the name lines of the library's protocols
    // The first position of each normalised name of the format list, for
    // a list of FormatPositionsOf entries; built again when its size changes.
    std::unordered_map<std::string, int> FormatPositions;
    size_t FormatPositionsOf = 0;
    std::string ImportFolder;  // where the last files imported came from
    // The manufacturer and type the last import was given: offered again
    // for more files of that folder.
    ImportNames ImportNamesGiven;
    // The export file's name as last proposed, and the device it was proposed
    // for: a name the user typed for that device is kept.
    std::string ExportProposed, ExportNamedFor;
    // Every device of the library, and the file of each; the device list
    // shows those the filter lets through.
    std::vector<std::string> DeviceNames;
    std::vector<std::string> DeviceFiles;
    corvale::ProtocolDef ProtocolDef;
    corvale::KeyTable KeyTable = corvale::KeyTable(1);
    SwitchState Switches;
    std::string MissingFormat;               // the chosen device's FORMAT that no protocol file has
    OutputKind Output = OutputKind::Pronto;  // the output chosen
    OutputRun Run;

    // The IR-code database.
    std::unique_ptr<Database> CodeDatabase;
    std::string DatabasePath;                  // of the open database
    std::string DatabaseFolderUsed;            // where the last database was chosen
    std::vector<std::string> RecentDatabases;  // the latest first
    int16_t FunctionIDCounter = 0;
    // Told of every code stored (the command line lists them).
    std::function<void(const corvale::IRCodeRecord&)> CodeStored;

    // The Slink-e code files.
    std::string SlinkFilePath;  // the file the last run wrote
    std::string SlinkeFolder;   // set by the command line; else beside the program

    // The ADI key file in memory; element 0 holds no record.
    std::vector<LirRecord> LirRecords = std::vector<LirRecord>(1);
    int16_t LirRecordNumber = 0;
    bool LirModified = false;
    FileLock LirLock;  // on the set's file, so that no other program writes it
    // The ADI encoder's answer for the key on show (0 none, 1 go on, 2 all).
    int16_t AdiKeyAction = 0;

    // The code being generated.
    CurrentCodes Codes;
    BurstSequence CurrentSequence;
    int CodeKey = 0;  // the key of the code being generated, as the run's targets take it
    corvale::IRCodeRecord IRCodeRecord;
    int16_t SuffixAdjust = 0;  // of the waveform display
    bool DatabaseOpen = false;
    // The window asks before a run replaces a code file or adds the codes of
    // a model stored already once more; the command line is asked to replace
    // the file and keeps adding.
    bool AskBeforeReplacing = false;
    bool Ended = false;          // set once the program has been told to end
    bool StopRequested = false;  // Stop was pressed: the run ends after its current code
    int CodesWritten = 0;        // by the run in progress (or the last one)
    // Whether the run driver's last run went through its whole range; a run
    // refused or stopped on the way leaves it false.
    bool RunCompleted = false;
};

// The window's caption: "Corvale Version(" major "." minor " R" revision ")".
std::string VersionCaption();

// The program file's folder, from the running process.
std::string RunningProgramFolder();

// The start-up of the program up to the event loop: load of F,
// InitMainWindow, the second device scan, Show Details cleared, F shown.
// Returns false when the program ended on the way (no library found).
bool StartProgram(ProgramState& state, Host& host);

void LoadF(ProgramState& state, Host& host);
// The "Device Library" folder in the program folder or the nearest above it.
std::string FindDeviceLibrary(const std::string& programFolder);
void InitMainWindow(ProgramState& state, Host& host);
// The library named, or else the one found from the program folder; false
// after "Can not locate Device Library" when there is none.
bool LocateDeviceLibrary(ProgramState& state, Host& host);
void ListDeviceFiles(ProgramState& state);
// The file of the device `name`: the file of that entry of the device list,
// else the file of that name (whatever its case) in the library.
std::string DeviceFilePath(const ProgramState& state, const std::string& name);
// Lists the devices whose names hold every word of the filter field.
void FilterDevices(ProgramState& state);
void txtFilter_Change(ProgramState& state, Host& host);
void ListProtocolFiles(ProgramState& state);

// Closes an open IR database, unloads the window and ends the program.
void EndProgram(ProgramState& state, Host& host);

// Runs one event handler: any failure inside becomes a message box and the
// program goes on.
template <class Handler>
void Guarded(Host& host, Handler&& handler) {
    try {
        handler();
    } catch (const CorvaleError& e) {
        host.MsgBox(e.what());
    } catch (const std::exception& e) {
        host.InternalError(e.what());
    } catch (...) {
        host.InternalError("an unknown failure");
    }
}

// Asks what becomes of ADI records not saved yet; false when the user
// cancels (or the save did not happen), and the program goes on.
bool UnsavedRecordsSettled(ProgramState& state, Host& host);

// Begins a run of the output `kind` with a fresh target of its own.
template <class Target>
std::shared_ptr<Target> BeginRun(ProgramState& state, OutputKind kind) {
    auto target = std::make_shared<Target>(state);
    state.Run.Of(kind) = target;
    return target;
}

// Whether the run in progress is to end: Stop, or the end of the program.
inline bool RunStopping(const ProgramState& state) { return state.Ended || state.StopRequested; }

// Event handlers of F handled by the main module.
void cmdStop_Click(ProgramState& state, Host& host);
void cmdOpenFolder_Click(ProgramState& state, Host& host);
void quit_Click(ProgramState& state, Host& host);
// False when the user keeps the window open over unsaved ADI records.
bool F_QueryUnload(ProgramState& state, Host& host);
void Check1_Click(ProgramState& state, Host& host);

}  // namespace corvale
