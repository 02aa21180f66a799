#include "shell/Library.h"

#include <filesystem>

#include "defs/Device.h"
#include "defs/Subroutines.h"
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

}  // namespace

ProtocolLibrary LibraryOf(ProgramState& state) { return {state.DeviceLibraryPath, &state.ProtocolFiles}; }

bool LoadProtocol(ProgramState& state, Host& window, const std::string& name) {
    MessageBatch host(window);
    std::optional<ProtocolDef> protocol = LibraryOf(state).Read(name, host);
    if (!protocol) return false;
    state.ProtocolDef = std::move(*protocol);
    SelectFormat(state.F.format, state.ProtocolDef.ProtocolName);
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
    DeviceFile device =
        ReadDeviceFile(text, std::filesystem::path(path).filename().string(), std::move(start), LibraryOf(state), host);

    state.ProtocolDef = std::move(device.Protocol);
    state.KeyTable = std::move(device.KeyTable);
    state.Switches = device.Switches;
    if (device.RawListed && (f.format.List.empty() || f.format.List[0] != "RAW"))
        f.format.List.insert(f.format.List.begin(), "RAW");
    state.MissingFormat = device.MissingFormat;
    if (!device.MissingFormat.empty()) {
        f.format.Select(-1);
    } else if (device.FormatChoice) {
        if (*device.FormatChoice == "RAW")
            f.format.Select(0);
        else
            SelectFormat(f.format, *device.FormatChoice);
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
