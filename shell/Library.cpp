#include "shell/Library.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "defs/Device.h"
#include "defs/Subroutines.h"
#include "host/Files.h"
#include "host/MessageBatch.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

// Unselects the device and the format and clears the names; the key table and protocol already
// copied into the state stay.
void AbortDeviceLoad(F& f) {
    f.Lex.ListIndex = -1;
    f.format.Select(-1);
    f.MFG.Text.clear();
    f.Model.Text.clear();
    f.Device.Text.clear();
}

// Selects the format list's first entry named `name`, as SelectFormat does,
// through the index of the list's names: a large library's list is not
// normalised entry by entry at every protocol load.
void SelectListedFormat(ProgramState& state, const std::string& name) {
    ComboBox& format = state.F.format;
    // A changed entry count means the index is out of date; a change that keeps the count is
    // caught by the comparison further down.
    if (state.FormatPositionsOf != format.List.size() || state.FormatPositions.empty()) {
        state.FormatPositions.clear();
        // emplace does not replace an existing key, so of two equal names the first keeps its
        // place.
        for (int i = 0; i < format.ListCount(); ++i) state.FormatPositions.emplace(Normalize(format.List[i]), i);
        state.FormatPositionsOf = format.List.size();
    }
    const std::string wanted = Normalize(name);
    const auto it = state.FormatPositions.find(wanted);
    if (it == state.FormatPositions.end()) return;
    // A list changed in place since: the entries are compared after all.
    if (Normalize(format.List[it->second]) != wanted) {
        // An empty index makes the next call build it anew.
        state.FormatPositions.clear();
        SelectFormat(format, name);
        return;
    }
    format.Select(it->second);
}

constexpr const char* kLibraryName = "Device Library";

// share/corvale/ beside the program's bin/ folder.
std::string InstalledDataFolder(std::string programFolder) {
    const std::string prefix = ParentPath(programFolder);
    return prefix.empty() ? std::string() : JoinPath(JoinPath(prefix, "share"), "corvale");
}

// The user's copy of the installed library, made whole under another name
// and renamed, so that an interrupted copy is never taken for a library.
// Empty when it cannot be made.
std::string UserLibrary(const std::string& installed) {
    const std::string data = UserDataFolder();
    if (data.empty()) return {};
    const std::string library = JoinPath(data, kLibraryName);
    if (FolderExists(library)) return library;
    if (installed.empty()) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string part = library + ".part" + std::to_string(getpid());
    fs::create_directories(data, ec);
    if (!ec) fs::copy(installed, part, fs::copy_options::recursive, ec);
    if (!ec) fs::rename(part, library, ec);
    fs::remove_all(part, ec);
    // Another program may have made it at the same moment.
    return FolderExists(library) ? library : std::string();
}

}  // namespace

std::string UserDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return JoinPath(xdg, "corvale");
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return JoinPath(JoinPath(JoinPath(home, ".local"), "share"), "corvale");
    return {};
}

std::string FindLibrary(const std::string& named, const std::string& programFolder) {
    if (!named.empty()) return FolderExists(named) ? named : std::string();
    if (const char* variable = std::getenv("CORVALE_LIBRARY"); variable != nullptr && *variable != '\0')
        return FolderExists(variable) ? variable : std::string();
    if (std::string beside = FindDeviceLibrary(programFolder); !beside.empty()) return beside;
    const std::string installedData = InstalledDataFolder(programFolder);
    std::string installed = installedData.empty() ? std::string() : JoinPath(installedData, kLibraryName);
    if (!FolderExists(installed)) installed.clear();
    if (std::string own = UserLibrary(installed); !own.empty()) return own;
    return installed;
}

std::string OutputFolder(const std::string& programFolder) {
    // An installed program's folder is no place for data, even for root, who
    // can write there.
    const std::string installedData = InstalledDataFolder(programFolder);
    const bool installed = !installedData.empty() && FolderExists(installedData);
    if (!installed && access(programFolder.c_str(), W_OK) == 0) return programFolder;
    const std::string data = UserDataFolder();
    return data.empty() ? programFolder : data;
}

std::string ProgramDataFile(const std::string& programFolder, const std::string& name) {
    const std::string beside = JoinPath(programFolder, name);
    if (FileExists(beside)) return beside;
    const std::string installedData = InstalledDataFolder(programFolder);
    const std::string installed = installedData.empty() ? std::string() : JoinPath(installedData, name);
    return !installed.empty() && FileExists(installed) ? installed : beside;
}

// The result points at the state's own protocol index, so it must not outlive the state.
ProtocolLibrary LibraryOf(ProgramState& state) { return {state.DeviceLibraryPath, &state.ProtocolFiles}; }

bool LoadProtocol(ProgramState& state, Host& window, const std::string& name) {
    MessageBatch host(window);
    std::optional<ProtocolDef> protocol = LibraryOf(state).Read(name, host);
    if (!protocol) return false;
    state.ProtocolDef = std::move(*protocol);
    SelectListedFormat(state, state.ProtocolDef.ProtocolName);
    return true;
}

bool LoadDeviceFile(ProgramState& state, Host& window, const std::string& name) {
    if (name.empty()) return false;
    MessageBatch host(window);
    F& f = state.F;
    f.MFG.Text.clear();
    f.Model.Text.clear();
    f.Device.Text.clear();
    f.txtcertify.Text.clear();
    state.KeyTable.assign(1, KeyEntry{});
    state.Switches.SwitchVaries = false;
    state.MissingFormat.clear();

    const std::string path = DeviceFilePath(state, name);
    std::string text;
    if (path.empty() || !ReadTextFile(path, text)) return false;
    DeviceReadStart start{std::move(state.ProtocolDef), f.format.Text == "RAW", state.Switches};
    DeviceFile device = ReadDeviceFile(std::move(text), std::filesystem::path(path).filename().string(),
                                       std::move(start), LibraryOf(state), host);

    state.ProtocolDef = std::move(device.Protocol);
    state.KeyTable = std::move(device.KeyTable);
    state.Switches = device.Switches;
    if (device.RawListed && (f.format.List.empty() || f.format.List[0] != "RAW")) {
        f.format.List.insert(f.format.List.begin(), "RAW");
        f.format.Changed();
    }
    state.MissingFormat = device.MissingFormat;
    if (!device.MissingFormat.empty()) {
        f.format.Select(-1);
    } else if (device.FormatChoice) {
        if (*device.FormatChoice == "RAW")
            f.format.Select(0);
        else
            SelectListedFormat(state, *device.FormatChoice);
    }
    f.MFG.Text = device.Manufacturer;
    f.Model.Text = device.Model;
    f.Device.Text = device.Device;
    f.txtcertify.Text = device.Certified;
    if (device.Stopped) AbortDeviceLoad(f);
    return !device.Stopped;
}

void SelectFormat(ComboBox& format, const std::string& name) {
    const std::string wanted = Normalize(name);
    for (int i = 0; i < format.ListCount(); ++i) {
        if (Normalize(format.List[i]) == wanted) {
            format.Select(i);
            return;
        }
    }
}

}  // namespace corvale
