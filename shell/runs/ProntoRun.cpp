#include "shell/runs/ProntoRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "defs/Subroutines.h"
#include "details/Details.h"
#include "formats/prontohex/ShortPronto.h"
#include "host/Files.h"
#include "pronto/Database.h"
#include "pronto/Pronto.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/Library.h"
#include "shell/RunGuard.h"
#include "shell/runs/DatabaseCommands.h"

namespace corvale {

namespace fs = std::filesystem;

namespace {

void ShowStatus(ProgramState& state) {
    const IRCodeRecord& r = state.IRCodeRecord;
    state.F.status.Text =
        "Function=" + r.Label + " (" + std::to_string(r.ButtonID) + "," + std::to_string(r.FunctionID) + ")";
}

void SaveCurrentCode(ProgramState& state, Host& host) {
    const F& f = state.F;
    SaveIRCode(state, host, state.IRCodeRecord, f.Model.Text, f.DvcTypeList.Text, f.DvcMfglist.Text);
}

std::string DatabaseFolder(const ProgramState& state) {
    return JoinPath(OutputFolder(state.ProgramFolder), "Generated Corvales");
}
std::string TemplatePath(const ProgramState& state) { return ProgramDataFile(state.ProgramFolder, "Empty_Tamsel.mdb"); }

// The dialogs start in the folder of the last database chosen, else in the
// database folder beside the program, made for the purpose.
FileDialogRequest DatabaseDialog(const ProgramState& state) {
    std::string folder = state.DatabaseFolderUsed;
    if (folder.empty() || !FolderExists(folder)) {
        folder = DatabaseFolder(state);
        std::error_code error;
        fs::create_directories(folder, error);
    }
    return {"MDB Files (*.mdb)|*.mdb", JoinPath(folder, "*.mdb")};
}

constexpr size_t kRecentDatabases = 8;

void RememberFolder(ProgramState& state, const std::string& chosen) {
    const std::string folder = fs::path(chosen).parent_path().string();
    if (!folder.empty()) state.DatabaseFolderUsed = folder;
}

void RememberDatabase(ProgramState& state, const std::string& path) {
    auto& recent = state.RecentDatabases;
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecentDatabases) recent.resize(kRecentDatabases);
}

void OpenedState(ProgramState& state) {
    F& f = state.F;
    f.LoadDB.Caption = "Close";
    f.DBmfgDEL.Enabled = f.DBtypDEL.Enabled = f.DBdvcDel.Enabled = true;
}

// A failed step of making a database file, told as the program's own error.
void CheckWrite(const std::error_code& error, const std::string& path) {
    if (error) throw FileError("Can not write the data base " + path + ": " + error.message());
}

constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};

// A new file beside `beside`, under a name of its own; removed again unless
// it is moved to its place. It is locked (flock, which the engine's own locks
// do not touch) while this object has it, so that the clean-up of another
// New leaves it alone.
struct ScratchFile {
    std::string path;
    int fd = -1;
    explicit ScratchFile(const std::string& beside) : path(beside + ".new-XXXXXX") {
        fd = mkstemp(path.data());
        if (fd < 0) throw FileError("Can not write the data base " + beside + ": " + std::strerror(errno));
        flock(fd, LOCK_EX | LOCK_NB);
    }
    ~ScratchFile() {
        if (!path.empty()) {
            std::error_code error;
            fs::remove(path, error);
            for (const char* journal : kJournals) fs::remove(path + journal, error);
        }
        if (fd >= 0) close(fd);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    // Let go of at once: the engine's connection that opens the file at its
    // place would lose its locks when another descriptor of it is closed.
    void MoveTo(const std::string& target) {
        std::error_code error;
        fs::rename(path, target, error);
        CheckWrite(error, target);
        path.clear();
        close(fd);
        fd = -1;
    }
};

// Removes the scratch files (and their journals) that a New of `target`
// left when it was killed: those no New under way holds locked.
void RemoveScratchLeftovers(const std::string& target) {
    const fs::path file = target;
    const std::string prefix = file.filename().string() + ".new-";
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            candidates.push_back(it->path());
    }
    for (const fs::path& candidate : candidates) {
        std::string name = candidate.filename().string();
        std::string base = candidate.string();
        for (const char* journal : kJournals) {
            const size_t n = std::strlen(journal);
            if (name.size() > n && name.compare(name.size() - n, n, journal) == 0) {
                base.resize(base.size() - n);
                name.resize(name.size() - n);
                break;
            }
        }
        // A name of mkstemp's: six letters or digits after the prefix.
        if (name.size() != prefix.size() + 6 ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        const int fd = open(base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            const bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (free) fs::remove(candidate, ec);
            close(fd);
        } else if (errno == ENOENT) {
            fs::remove(candidate, ec);  // a journal whose file went before it
        }
    }
}

void SwitchSetRun(ProgramState& state, Host& host, const AutoGenerateRange& range) {
    F& f = state.F;
    const SwitchState switches = state.Switches;
    const std::string fixed =
        UpperCase(NibbleToHex(switches.VaryingSwitch == 1 ? switches.SecondSwitch : switches.FirstSwitch));
    for (int v = 0; v <= 15 && !RunStopping(state); ++v) {
        const std::string varying = UpperCase(NibbleToHex(v));
        const std::string first = switches.VaryingSwitch == 1 ? varying : fixed;
        const std::string second = switches.VaryingSwitch == 1 ? fixed : varying;
        for (size_t k = 1; k < state.KeyTable.size(); ++k) {
            if (state.KeyTable[k].OnceCount > 0)
                state.KeyTable[k].Codes[0].DeviceCode = DeviceCodeFromSwitches(state.Switches, host, first, second);
        }
        f.Model.Text = "RC68-" + first + "/" + second;
        host.ProcessEvents();
        GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last);
        FillDatabaseLists(state);
    }
}

}  // namespace

namespace {

class ProntoTarget : public CodeTarget {
public:
    explicit ProntoTarget(ProgramState& state) : state_(state) {}
    ExpansionOptions Options() const override { return {true, false}; }
    void Take(const Code&, Host& host, int k, const std::string& formatName) override {
        const std::string& protocol = state_.ProtocolDef.ProtocolName;
        if (!ShortProntoOf(protocol)) {
            EncodeProntoCode(state_, host, formatName, [&] { ShowCodeDetails(state_, host, formatName); });
            return;
        }
        const bool isKey = !state_.F.Autogen.Value && k >= 1 && k < static_cast<int>(state_.KeyTable.size());
        if (isKey) {
            EncodeRC5RC6Code(state_, host, state_.KeyTable[k], protocol);
            return;
        }
        // An auto-generated code has no key entry: it is one code, named as
        // its record names it.
        KeyEntry generated;
        generated.Label = CodeName(state_, k);
        generated.Codes.push_back({protocol, state_.Codes.CurrentDevice, state_.Codes.CurrentFunction, 1});
        generated.OnceCount = 1;
        EncodeRC5RC6Code(state_, host, generated, protocol);
    }
    std::optional<DetailsListing> Listing(bool hex) const override {
        return DetailsListing{ProntoListing(state_.IRCodeRecord, state_.ProtocolDef.Frequency, hex), true};
    }

private:
    ProgramState& state_;
};

}  // namespace

void EncodeProntoCode(ProgramState& state, Host& host, const std::string& protocolName,
                      const std::function<void()>& showDetails) {
    IRCodeRecord& r = state.IRCodeRecord;
    const int32_t frequency = state.ProtocolDef.Frequency;
    if (r.Label.empty()) r.Label = ZeroPad(state.Codes.CurrentFunction, 3);

    // A carrier the frequency word cannot hold gives no code; the run goes on.
    if (!ProntoCarrierUsable(frequency)) {
        host.MsgBox("The protocol " + protocolName + " has no carrier frequency a Pronto code can hold (" +
                    std::to_string(frequency) + " Hz); the key " + r.Label + " is not stored");
        return;
    }

    ShowStatus(state);
    r.Details = "0x0000";
    host.ShowProgress();
    ProntoCode code = ComputeProntoCode(state.CurrentSequence, frequency);
    r.Carrier = code.Carrier;
    r.OnceCounter = code.OnceCounter;
    r.RepeatCounter = code.RepeatCounter;
    r.IRcode = std::move(code.IRcode);
    if (state.F.Check1.Value && showDetails) showDetails();
    SaveCurrentCode(state, host);
}

void EncodeRC5RC6Code(ProgramState& state, Host& host, const KeyEntry& key, const std::string& protocolName) {
    IRCodeRecord& r = state.IRCodeRecord;
    const F& f = state.F;
    ComputeRC5RC6Code(r, key, protocolName, f.DvcMfglist.Text + "-" + f.Model.Text);
    if (r.Label.empty()) r.Label = ZeroPad(state.Codes.CurrentFunction, 3);
    ShowStatus(state);
    SaveCurrentCode(state, host);
}

std::shared_ptr<CodeTarget> MakeProntoTarget(ProgramState& state) { return std::make_shared<ProntoTarget>(state); }

void SelectProntoOutput(ProgramState& state) {
    F& f = state.F;
    ShowTargetFrame(f, f.DBI);
    // Another output's run left its device's names in the lists.
    ShowStoredModel(state);
    f.Check1.Enabled = true;
    state.DBG.Skip.Visible = false;
    state.Output = OutputKind::Pronto;
}

void xqtcmd_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (!InputChosen(state, host)) return;
        WaitPointer wait(host);
        RunProntoDatabase(state, host, AutoGenerateFieldsOf(state));
    });
}

void RunProntoDatabase(ProgramState& state, Host& host, const AutoGenerateFields& fields) {
    F& f = state.F;
    const struct {
        bool missing;
        const char* message;
    } checks[] = {
        {!state.DatabaseOpen, "No Data base has been selected, Please open a data Base"},
        {f.MFG.Text.empty(), "Please Enter the name of the Manufacturer"},
        {f.Model.Text.empty(), "Please Enter the name of the Device Model"},
        {f.Device.Text.empty(), "Please Enter the name of the Device Type"},
        {f.format.Text.empty(), "Please Select the IR Protocol"},
    };
    for (const auto& check : checks) {
        if (check.missing) {
            ShowRunRefused(state);
            host.MsgBox(check.message);
            return;
        }
    }
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range)) {
        ShowRunRefused(state);
        return;
    }
    // A model run again gets every code once more: the window asks first
    // (a switch set names its models as it goes).
    const bool switchSet = f.format.Text == "XANTECH" && state.Switches.SwitchVaries;
    if (state.AskBeforeReplacing && !switchSet) {
        const int64_t stored = StoredCodeCount(state, f.Model.Text);
        if (stored > 0 &&
            host.MsgBox("This model already has " + std::to_string(stored) + " codes in the data base: add them again?",
                        MsgButtons::YesNo) != MsgAnswer::Yes) {
            ShowRunRefused(state);
            f.status.Text = "No codes stored; " + f.Model.Text + " keeps its " + std::to_string(stored) + " codes";
            return;
        }
    }

    RunGuard guard(f);
    StartRun(state);
    const std::string stored = " stored in " + fs::path(state.DatabasePath).filename().string();
    // The lists then show what the file holds: the model written, else the one shown before.
    const std::string shownBefore =
        f.DvcModelList.ListIndex >= 0 && f.DvcModelList.ListIndex < f.DvcModelList.ListCount()
            ? f.DvcModelList.List[f.DvcModelList.ListIndex]
            : std::string();
    auto showStored = [&] {
        FillDatabaseLists(state);
        const std::string shown = state.CodesWritten > 0 ? f.Model.Text : shownBefore;
        // The newest entry of a name is the model written.
        for (int i = f.DvcModelList.ListCount() - 1; i >= 0; --i)
            if (UpperCase(f.DvcModelList.List[i]) == UpperCase(shown)) {
                f.DvcModelList.ListIndex = i;
                break;
            }
        ShowStoredModel(state);
    };
    // One target for the run, however many walks a switch set makes.
    BeginRun<ProntoTarget>(state, OutputKind::Pronto);
    try {
        if (switchSet) {
            SwitchSetRun(state, host, range);
        } else {
            state.FunctionIDCounter = 0;
            GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last);
        }
    } catch (const CorvaleError&) {
        // A run stopped by a failure (the row limit, the disk) still says what it stored.
        f.status.Text = "Stopped: " + Counted(state.CodesWritten, "code") + stored;
        try {
            showStored();
        } catch (const CorvaleError&) {
            // The failure of the run is the one told.
        }
        throw;
    }
    showStored();
    ShowRunResult(state, Counted(state.CodesWritten, "code") + stored,
                  fs::path(state.DatabasePath).parent_path().string());
}

void LoadDB_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        F& f = state.F;
        if (state.DatabaseOpen) {
            CloseCodeDatabase(state);
            f.LoadDB.Caption = "Open";
            f.DvcMfglist.Clear();
            f.DvcTypeList.Clear();
            f.DvcModelList.Clear();
            f.dbname.Text.clear();
            f.DBmfgDEL.Enabled = f.DBtypDEL.Enabled = f.DBdvcDel.Enabled = false;
            ShowModelCodes(state);
            return;
        }
        const auto chosen = host.OpenFileDialog(DatabaseDialog(state));
        if (!chosen) return;
        RememberFolder(state, *chosen);
        f.dbname.Text = *chosen;
        OpenCodeDatabase(state, *chosen);
        OpenedState(state);
        RememberDatabase(state, *chosen);
        ShowStoredModel(state);
    });
}

bool NewCodeDatabase(ProgramState& state, Host& host, const std::string& path) {
    const std::string templatePath = TemplatePath(state);
    if (!FileExists(templatePath)) {
        host.MsgBox("Could not locate Empty Data base template");
        if (!FileExists(path)) return false;
        OpenCodeDatabase(state, path);
        OpenedState(state);
        return true;
    }
    // Every step that can fail comes before the old file is replaced, and the
    // old file is held all the while, so no other program writes into it.
    const std::string password = DatabasePassword();
    std::unique_ptr<Database> old;
    std::error_code error;
    if (fs::exists(path, error)) old = Database::Open(path, password);
    // The old file is kept as name.bak.
    const std::string backup = (path.size() >= 3 ? path.substr(0, path.size() - 3) : path) + "bak";
    RemoveScratchLeftovers(path);
    RemoveScratchLeftovers(backup);

    ScratchFile fresh(path);
    fs::copy_file(templatePath, fresh.path, fs::copy_options::overwrite_existing, error);
    CheckWrite(error, path);
    try {
        Database::OpenTemplateCopy(fresh.path, password);
    } catch (const DatabaseError& e) {
        throw DatabaseError(std::string("The Empty Data base template can not be used: ") + e.what());
    }
    if (old) {
        ScratchFile copy(backup);
        old->BackupTo(copy.path, password);
        fs::permissions(copy.path, fs::status(path, error).permissions(), error);
        CheckWrite(error, backup);
        // An empty journal, so that none of its rows can be read into the new
        // file should this program be stopped before it lets go of the old one.
        old->Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        for (const char* journal : {"-wal", "-journal"}) {
            fs::remove(backup + journal, error);
            CheckWrite(error, backup + journal);
        }
        copy.MoveTo(backup);
    }
    fresh.MoveTo(path);
    old.reset();
    OpenCodeDatabase(state, path);
    OpenedState(state);
    return true;
}

void NewDB_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (state.DatabaseOpen) return;
        const FileDialogRequest dialog = DatabaseDialog(state);
        auto chosen = host.SaveFileDialog(dialog);
        if (!chosen) return;
        *chosen = WithFilterSuffix(*chosen, dialog.Filter);
        // The database folder beside the program is made for the dialogs; a
        // database chosen elsewhere does not need it.
        std::error_code error;
        fs::create_directories(DatabaseFolder(state), error);
        RememberFolder(state, *chosen);
        state.F.dbname.Text = *chosen;
        if (NewCodeDatabase(state, host, *chosen)) RememberDatabase(state, *chosen);
        ShowStoredModel(state);
    });
}

void DBmfgDEL_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (state.F.DvcMfglist.Text.empty()) {
            host.MsgBox("No Manufacturer selected, Request Cancelled");
            return;
        }
        if (host.MsgBox("This will delete all devices of this Manufacturer, Proceed?", MsgButtons::YesNo) ==
            MsgAnswer::Yes)
            DeleteManufacturer(state, host);
        ShowModelCodes(state);
    });
}

void DBtypDEL_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (state.F.DvcTypeList.Text.empty()) return;
        if (host.MsgBox("This will delete all devices of this type, Proceed?", MsgButtons::YesNo) == MsgAnswer::Yes)
            DeleteDeviceType(state, host);
        ShowModelCodes(state);
    });
}

void DBdvcDel_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        // Asked as the other two deletions are; with no model chosen the deletion says so.
        if (!state.F.DvcModelList.Text.empty() &&
            host.MsgBox("This will delete this model and all its codes, Proceed?", MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        DeleteDevices(state, host, 0);
        ShowModelCodes(state);
    });
}

void DvcModelList_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        ShowModelOwner(state);
        ShowModelCodes(state);
    });
}

void OpenRecentDatabase(ProgramState& state, Host& host, const std::string& path) {
    Guarded(host, [&] {
        if (!state.F.LoadDB.Enabled) return;  // a run is going
        F& f = state.F;
        if (!FileExists(path)) {
            state.RecentDatabases.erase(std::remove(state.RecentDatabases.begin(), state.RecentDatabases.end(), path),
                                        state.RecentDatabases.end());
            host.MsgBox("The data base " + path + " is no longer there");
            return;
        }
        if (state.DatabaseOpen) CloseCodeDatabase(state);
        f.dbname.Text = path;
        RememberFolder(state, path);
        try {
            OpenCodeDatabase(state, path);
        } catch (...) {
            f.LoadDB.Caption = "Open";
            f.DvcMfglist.Clear();
            f.DvcTypeList.Clear();
            f.DvcModelList.Clear();
            f.DBmfgDEL.Enabled = f.DBtypDEL.Enabled = f.DBdvcDel.Enabled = false;
            ShowModelCodes(state);
            throw;
        }
        OpenedState(state);
        RememberDatabase(state, path);
        ShowStoredModel(state);
    });
}

void cmdCopyCodes_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const Table& table = state.F.DBCodes;
        std::string text;
        auto line = [&text](const std::vector<std::string>& cells) {
            for (size_t i = 0; i < cells.size(); ++i) text += (i ? "\t" : "") + cells[i];
            text += '\n';
        };
        line(table.Columns);
        for (const auto& row : table.Rows) line(row);
        host.CopyText(text);
    });
}

void cmdCopyCodesProntoHex_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        std::vector<std::string> leftOut;
        const std::string text = StoredCodesAsProntoHex(state, leftOut);
        for (const std::string& message : leftOut) host.MsgBox(message);
        if (!text.empty()) host.CopyText(text);
    });
}

}  // namespace corvale
