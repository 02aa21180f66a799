#include "shell/runs/LirEditor.h"

#include <cstdlib>
#include <filesystem>

#include "adi/LirFile.h"
#include "defs/Subroutines.h"
#include "shell/Corvale.h"
#include "shell/Library.h"
#include "shell/runs/AdiRun.h"

namespace corvale {

namespace fs = std::filesystem;

namespace {

int LastRecord(const ProgramState& state) { return static_cast<int>(state.LirRecords.size()) - 1; }

void ShowCount(ProgramState& state) { state.F.adiFsize.Caption = std::to_string(LastRecord(state)); }

void ShowNumber(ProgramState& state) { state.F.ADIRecnmb.Text = std::to_string(state.LirRecordNumber); }

FileDialogRequest LirDialog(const std::string& folder) {
    return {"LIR Files (*.lir)|*.lir", JoinPath(folder, "*.lir")};
}

std::string InUse(const std::string& path) { return "The ADI file " + path + " is in use by another program"; }

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string AdiLibrary(const ProgramState& state) { return JoinPath(OutputFolder(state.ProgramFolder), "ADI Library"); }

// Open starts in the folder of the set opened or saved last, else where Save
// writes a new set.
std::string OpenFolder(const ProgramState& state) {
    const std::string& name = state.F.ADIFileName.Text;
    if (name != "NEW" && !name.empty()) {
        const std::string folder = fs::path(name).parent_path().string();
        if (!folder.empty() && FolderExists(folder)) return folder;
    }
    const std::string library = AdiLibrary(state);
    return FolderExists(library) ? library : HomeFolder();
}

}  // namespace

void EmptyLirSet(ProgramState& state) { state.LirRecords.assign(1, LirRecord{}); }

bool LoadLirSet(ProgramState& state, Host& host, const std::string& path, bool create) {
    // The file is held before it is read, so no other program writes it
    // between this read and the save.
    FileLock lock;
    if (!state.LirLock.Holds(path) && lock.Take(path, "The ADI file", create) == FileLock::Result::InUse) {
        host.MsgBox(InUse(path));
        return false;
    }
    // Read first: a file that cannot be read leaves the set as it was.
    size_t leftOver = 0;
    std::vector<LirRecord> records = ReadLirRecords(path, &leftOver);
    if (lock.Held()) state.LirLock = std::move(lock);
    EmptyLirSet(state);
    for (LirRecord& record : records) state.LirRecords.push_back(std::move(record));
    // A file without a whole record gives an empty set: nothing is current.
    state.LirRecordNumber = LastRecord(state) > 0 ? 1 : 0;
    ShowNumber(state);
    ShowLirRecord(state);
    ShowCount(state);
    state.LirModified = false;
    // The records are kept; what is left is told, as a save drops it.
    if (leftOver > 0) host.MsgBox(LirLeftOverMessage(path, leftOver));
    return true;
}

void OpenLirFile(ProgramState& state, Host& host) {
    F& f = state.F;
    const auto chosen = host.OpenFileDialog(LirDialog(OpenFolder(state)));
    if (!chosen) {
        host.MsgBox("Cancel was selected.");
        return;
    }
    try {
        if (!LoadLirSet(state, host, *chosen)) return;
    } catch (const CorvaleError& e) {
        host.MsgBox(e.what());
        return;
    }
    f.ADIFileName.Text = *chosen;
    for (Button* on :
         {&f.cmdADIxqt, &f.cmdADIsave, &f.CmdADIadd, &f.cmdadiDelete, &f.cmdADIrpl, &f.cmdADINext, &f.cmdADIprior})
        on->Enabled = true;
    // New and Open stay available: another set can be started or opened
    // whenever no run is going.
    for (Button* off : {&f.cmdADInxtKey, &f.cmdadiall}) off->Enabled = false;
}

bool SaveLirFile(ProgramState& state, Host& host, bool askOverOwnFile) {
    F& f = state.F;
    auto ask = [&]() -> std::optional<std::string> {
        const std::string folder = AdiLibrary(state);
        std::error_code ec;
        if (!FolderExists(folder)) fs::create_directories(folder, ec);
        const FileDialogRequest dialog = LirDialog(folder);
        std::optional<std::string> chosen = host.SaveFileDialog(dialog);
        if (chosen) *chosen = WithFilterSuffix(*chosen, dialog.Filter);
        return chosen;
    };
    std::optional<std::string> name;
    if (f.ADIFileName.Text == "NEW" || f.ADIFileName.Text.empty()) {
        name = ask();
    } else if (FileExists(f.ADIFileName.Text) && !(state.LirLock.Made() && state.LirLock.Holds(f.ADIFileName.Text)) &&
               (askOverOwnFile || !state.LirLock.Holds(f.ADIFileName.Text))) {
        const MsgAnswer answer = host.MsgBox(f.ADIFileName.Text + " Already exists\r\nDo you wish to write Over it?",
                                             MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) return false;
        name = answer == MsgAnswer::Yes ? std::optional<std::string>(f.ADIFileName.Text) : ask();
    } else {
        name = f.ADIFileName.Text;
    }
    if (!name || name->empty()) return false;
    // A file another program holds is not written over; the set is then
    // the new file's, held from the moment it takes the old one's place.
    FileLock old;
    if (!state.LirLock.Holds(*name) && old.Take(*name, "The ADI file") == FileLock::Result::InUse) {
        host.MsgBox(InUse(*name));
        return false;
    }
    f.ADIFileName.Text = *name;
    WriteLirRecords(*name, std::vector<LirRecord>(state.LirRecords.begin() + 1, state.LirRecords.end()),
                    &state.LirLock);
    state.LirModified = false;
    f.status.Text = Counted(static_cast<int>(state.LirRecords.size()) - 1, "record") + " saved to " + *name;
    return true;
}

void ShowLirRecord(ProgramState& state) {
    F& f = state.F;
    const int current = state.LirRecordNumber;
    const std::string text =
        current >= 0 && current <= LastRecord(state) ? state.LirRecords[current].Description : std::string();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        f.ADIFileDevice.Text = f.AdiFileKey.Text = "??????????";
        return;
    }
    f.AdiFileKey.Text = Trim(text.substr(colon + 1));
    f.ADIFileDevice.Text = Trim(text.substr(0, colon));
}

void AddLirRecord(ProgramState& state, Host& host, const LirRecord& record) {
    if (static_cast<size_t>(LastRecord(state)) >= kMostLirRecords)
        throw CapacityError("The ADI set holds " + std::to_string(kMostLirRecords) +
                            " records, as many as the editor can number; no more can be added");
    state.LirRecords.push_back(record);
    state.LirRecordNumber = static_cast<int16_t>(LastRecord(state));
    ShowNumber(state);
    ShowCount(state);
    ShowLirRecord(state);
    state.LirModified = true;
    host.ShowProgress();
}

void DeleteLirRecord(ProgramState& state) {
    const int last = LastRecord(state);
    if (last < 2) {
        EmptyLirSet(state);
        state.LirRecordNumber = 0;
        ShowNumber(state);
    } else if (state.LirRecordNumber >= 1 && state.LirRecordNumber < last) {
        state.LirRecords.erase(state.LirRecords.begin() + state.LirRecordNumber);
    } else {
        state.LirRecordNumber = static_cast<int16_t>(last - 1);
        state.LirRecords.pop_back();
        ShowNumber(state);
    }
    ShowCount(state);
    ShowLirRecord(state);
    state.LirModified = true;
}

void ReplaceLirRecord(ProgramState& state, const LirRecord& record) {
    // On an empty set there is no record to replace: the record is added.
    if (state.LirRecordNumber < 1 || state.LirRecordNumber > LastRecord(state)) {
        state.LirRecords.push_back(record);
        state.LirRecordNumber = static_cast<int16_t>(LastRecord(state));
        ShowNumber(state);
        ShowCount(state);
    } else {
        state.LirRecords[state.LirRecordNumber] = record;
    }
    ShowLirRecord(state);
    state.LirModified = true;
}

void PriorLirRecord(ProgramState& state) {
    if (state.LirRecordNumber <= 1) return;
    --state.LirRecordNumber;
    ShowNumber(state);
    ShowLirRecord(state);
}

void NextLirRecord(ProgramState& state) {
    if (state.LirRecordNumber == LastRecord(state)) return;
    ++state.LirRecordNumber;
    ShowNumber(state);
    ShowLirRecord(state);
}

void GoToLirRecord(ProgramState& state, Host& host) {
    const std::string text = Trim(state.F.ADIRecnmb.Text);
    const int last = LastRecord(state);
    int number = 0;
    if (!text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos)
        number = std::stoi(text);
    ShowNumber(state);
    if (number < 1 || number > last) {
        host.MsgBox(last == 0 ? std::string("The set has no records")
                              : "Record " + text + " is not in the set: its records are 1 to " + std::to_string(last));
        return;
    }
    state.LirRecordNumber = static_cast<int16_t>(number);
    ShowNumber(state);
    ShowLirRecord(state);
}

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
    Guarded(host, [&] {
        // A deletion cannot be undone: the record on show is named first.
        const int current = state.LirRecordNumber;
        if (current >= 1 && current <= LastRecord(state)) {
            const std::string& description = state.LirRecords[current].Description;
            const std::string named = Trim(description.substr(0, description.find('\0')));
            if (host.MsgBox("Delete record " + std::to_string(current) + (named.empty() ? "" : ", " + named) + "?",
                            MsgButtons::YesNo) != MsgAnswer::Yes)
                return;
        }
        DeleteLirRecord(state);
    });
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
