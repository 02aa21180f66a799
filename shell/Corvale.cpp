#include "shell/Corvale.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "corvale_version.h"
#include "defs/Subroutines.h"
#include "export/Export.h"
#include "host/Files.h"
#include "shell/InputSelection.h"
#include "shell/Library.h"
#include "shell/runs/DatabaseCommands.h"
#include "shell/runs/LirEditor.h"

namespace corvale {

namespace {
constexpr int kWindowWidth = 8900;  // twips
}

std::string VersionCaption() {
    return "Corvale Version(" + std::to_string(CORVALE_VERSION_MAJOR) + "." + std::to_string(CORVALE_VERSION_MINOR) +
           " R" + std::to_string(CORVALE_VERSION_PATCH) + ")";
}

std::string RunningProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working folder is used. If that fails too, the error code keeps
    // it from throwing and the result is empty, which makes FindDeviceLibrary search nothing.
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

bool StartProgram(ProgramState& state, Host& host) {
    LoadF(state, host);
    InitMainWindow(state, host);
    // InitMainWindow returns nothing; Ended is the sign that no library was found. Going on would
    // scan an empty path and set Visible again on a program that has ended.
    if (state.Ended) return false;
    ListDeviceFiles(state);
    state.F.Check1.Value = false;
    state.F.Visible = true;
    return true;
}

void LoadF(ProgramState& state, Host& host) {
    F& f = state.F;
    // The width is set before Left is worked out from it: on a screen 19200 twips wide, Left
    // becomes (19200 - 8900) / 2 = 5150.
    f.Width = kWindowWidth;
    ScreenSize screen = host.Screen();
    f.Top = (screen.Height - f.Height) / 2;
    f.Left = (screen.Width - f.Width) / 2;
    f.Caption = VersionCaption();
    f.Slnk.Left = f.DBI.Left;
    f.ADI.Left = f.DBI.Left;
    f.Exp.Left = f.DBI.Left;
    f.ExportFormat.Clear();
    for (const std::string& entry : ExportFormatEntries()) f.ExportFormat.AddItem(entry);
    f.ExportFormat.ListIndex = 0;
}

std::string FindDeviceLibrary(const std::string& programFolder) {
    // The program folder first, then every folder above it up to the root.
    std::string start = programFolder;
    // ParentPath has to give an empty string above the root, or the loop would not end. From
    // /opt/app/bin the candidates are /opt/app/bin/Device Library, then /opt/app/Device Library,
    // and so on.
    while (!start.empty()) {
        std::string candidate = JoinPath(start, "Device Library");
        if (FolderExists(candidate)) return candidate;
        start = ParentPath(start);
    }
    return {};
}

void InitMainWindow(ProgramState& state, Host& host) {
    F& f = state.F;
    f.DC.Text.clear();
    f.FFC.Text.clear();
    f.LFC.Text.clear();
    f.Model.Text.clear();

    f.Output.Clear();
    for (const char* entry : {"Philips Pronto", "Nirvis TX Only", "Nirvis Tx/Rx", "ADI Leopard", "Export File"})
        f.Output.AddItem(entry);
    f.Output.ListIndex = 0;
    Output_Click(state, host);

    f.DBI.Visible = true;
    f.Slnk.Visible = false;
    f.ADI.Visible = false;
    f.Exp.Visible = false;
    state.Output = OutputKind::Pronto;

    f.dbnlbl.Visible = true;
    f.dbname.Visible = true;
    f.Label5.Caption = "Select Device";
    f.Lex.ListIndex = -1;
    f.Lex.Visible = true;
    f.Autogen.Value = false;
    f.LoadDB.Caption = "Open";
    state.DatabaseOpen = false;

    f.DvcMfglist.Clear();
    f.DvcTypeList.Clear();
    f.DvcModelList.Clear();
    f.dbname.Text.clear();
    f.DBmfgDEL.Enabled = false;
    f.DBtypDEL.Enabled = false;
    f.DBdvcDel.Enabled = false;

    if (!LocateDeviceLibrary(state, host)) {
        EndProgram(state, host);
        return;
    }

    // The window is up while the protocol files are read.
    f.Visible = true;
    host.ProcessEvents();
    ListProtocolFiles(state);
    ListDeviceFiles(state);
    f.Visible = true;
}

bool LocateDeviceLibrary(ProgramState& state, Host& host) {
    // A library named on the command line replaces the search.
    state.DeviceLibraryPath = FindLibrary(state.DeviceLibraryPath, state.ProgramFolder);
    if (!state.DeviceLibraryPath.empty()) return true;
    host.MsgBox("Can not locate Device Library");
    return false;
}

void ListDeviceFiles(ProgramState& state) {
    state.DeviceFiles = ListFilesWithExtension(state.DeviceLibraryPath, ".dvc");
    const std::vector<std::string>& files = state.DeviceFiles;
    auto stem = [&](size_t i) { return files[i].substr(0, files[i].size() - 4); };
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) names.push_back(UpperCase(stem(i)));
    // Files whose names differ only in case would show as one entry, and
    // one of them could not be chosen: those show as on disk, with the
    // extension where only its case differs. The list is sorted without
    // case, so such names stand together.
    state.DeviceNames.clear();
    // Each pass takes one group of names that are equal without case. Sony.dvc alone shows as
    // SONY; tv.dvc and TV.dvc show as tv and TV; tv.dvc and tv.DVC have the same stem, so both
    // show with their extension.
    for (size_t first = 0, end = 0; first < files.size(); first = end) {
        while (end < files.size() && names[end] == names[first]) ++end;
        for (size_t i = first; i < end; ++i) {
            std::string entry = end - first > 1 ? stem(i) : names[i];
            for (size_t j = first; j < end; ++j)
                if (j != i && stem(j) == entry) entry = files[i];
            // One name is added for each file, in the same order, so DeviceNames[i] belongs to
            // DeviceFiles[i]; DeviceFilePath depends on this.
            state.DeviceNames.push_back(std::move(entry));
        }
    }
    state.F.Lex.Clear();
    FilterDevices(state);
}

void FilterDevices(ProgramState& state) {
    ListBox& lex = state.F.Lex;
    std::vector<std::string> words;
    std::istringstream filter(UpperCase(state.F.txtFilter.Text));
    for (std::string word; filter >> word;) words.push_back(std::move(word));
    // The device chosen stays chosen while the filter lets it through.
    const std::string chosen = lex.Text();
    lex.Clear();
    for (const std::string& name : state.DeviceNames) {
        // With an empty filter there are no words and all_of is true, so the whole list shows.
        // Words may match in any order and anywhere in the name.
        if (!std::all_of(words.begin(), words.end(),
                         [&](const std::string& word) { return name.find(word) != std::string::npos; }))
            continue;
        // ListCount before AddItem is the index this entry is about to get.
        if (name == chosen) lex.ListIndex = lex.ListCount();
        lex.AddItem(name);
    }
}

std::string DeviceFilePath(const ProgramState& state, const std::string& name) {
    const std::vector<std::string>& names = state.DeviceNames;
    const auto entry = std::find(names.begin(), names.end(), name);
    if (entry != names.end() && names.size() == state.DeviceFiles.size())
        return JoinPath(state.DeviceLibraryPath, state.DeviceFiles[static_cast<size_t>(entry - names.begin())]);
    return FindFileNoCase(state.DeviceLibraryPath, name + ".dvc");
}

void txtFilter_Change(ProgramState& state, Host& host) {
    Guarded(host, [&] { FilterDevices(state); });
}

void ListProtocolFiles(ProgramState& state) {
    // The index reads every protocol file once; later look-ups by name use it.
    for (std::string& name : state.ProtocolFiles.FirstNames(state.DeviceLibraryPath))
        state.F.format.AddItem(std::move(name));
    state.FormatPositions.clear();  // the names are indexed again when next looked up
}

void EndProgram(ProgramState& state, Host& host) {
    if (state.DatabaseOpen) CloseCodeDatabase(state);
    state.F.Visible = false;
    state.Ended = true;
    host.EndProgram();
}

void quit_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { EndProgram(state, host); });
}

bool UnsavedRecordsSettled(ProgramState& state, Host& host) {
    if (!state.LirModified) return true;
    const MsgAnswer answer =
        host.MsgBox("The ADI records have changes that are not saved.\r\nSave them first?", MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel) return false;
    return answer == MsgAnswer::No || SaveLirFile(state, host, false);
}

bool F_QueryUnload(ProgramState& state, Host& host) {
    // Only the user's answer about unsaved records keeps the window; a
    // failure on the way out is passed over.
    try {
        if (!UnsavedRecordsSettled(state, host)) return false;
    } catch (const std::exception& e) {
        host.MsgBox(e.what());
        return false;
    }
    try {
        EndProgram(state, host);
    } catch (...) {
        // EndProgram may have thrown before it set Ended, for instance while closing the database,
        // so its last two steps are done here and the window can still close.
        state.Ended = true;
        host.EndProgram();
    }
    return true;
}

void Check1_Click(ProgramState&, Host&) {}

void cmdStop_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { state.StopRequested = true; });
}

void cmdOpenFolder_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const std::string& folder = state.F.ResultFolder;
        if (!folder.empty() && !host.OpenFolder(folder))
            host.MsgBox("No file manager could show the folder " + folder +
                        "; the desktop has no program set to open folders");
    });
}

}  // namespace corvale
