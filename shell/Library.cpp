#include "shell/Library.h"

#include <filesystem>

#include "defs/Device.h"
#include "defs/Subroutines.h"
#include "host/Files.h"
#include "host/MessageBatch.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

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
    if (state.FormatPositionsOf != format.List.size() || state.FormatPositions.empty()) {
        state.FormatPositions.clear();
        for (int i = 0; i < format.ListCount(); ++i) state.FormatPositions.emplace(Normalize(format.List[i]), i);
        state.FormatPositionsOf = format.List.size();
    }
    const std::string wanted = Normalize(name);
    const auto it = state.FormatPositions.find(wanted);
    if (it == state.FormatPositions.end()) return;
    // A list changed in place since: the entries are compared after all.
    if (Normalize(format.List[it->second]) != wanted) {
        state.FormatPositions.clear();
        SelectFormat(format, name);
        return;
    }
    format.Select(it->second);
}

}  // namespace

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
