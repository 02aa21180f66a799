#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "defs/Subroutines.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"

namespace corvale::fuzz {

namespace {

class QuietHost : public Host {
public:
    MsgAnswer MsgBox(const std::string&, MsgButtons buttons) override {
        return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::No;
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return {}; }
    void ProcessEvents() override {}
    void SetWaitPointer(bool) override {}
    void EndProgram() override {}
    ScreenSize Screen() override { return {}; }
    // Only the program's own failures may reach a handler.
    void InternalError(const std::string& what) override {
        std::fprintf(stderr, "internal error: %s\n", what.c_str());
        std::abort();
    }
};

void IgnoreCode(ProgramState&, Host&, int, const std::string&) {}

// One library folder per process, rewritten for every input and removed at
// the end.
struct Folder {
    std::string path;
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& LibraryFolder() {
    static const Folder folder{[] {
        auto path = std::filesystem::temp_directory_path() / ("corvale-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::ofstream(path / "base.irp", std::ios::binary)
            << "PROTOCOL=BASE\r\nFREQUENCY=38000\r\nTIMEBASE=560\r\nONE=1,3\r\nZERO=1,1\r\n"
               "DEFINE S = [16 -8]\r\nFORM=S,D:8,F:8,[1 ^108000]\r\n";
        return path.string();
    }()};
    return folder.path;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream(JoinPath(LibraryFolder(), name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

void ProtocolReader(const uint8_t* data, size_t size) {
    WriteFile("fuzz.irp", data, size);
    ProgramState state;
    QuietHost host;
    state.DeviceLibraryPath = LibraryFolder();
    ListProtocolFiles(state);
    // Each protocol is loaded and a few of its codes are generated.
    state.F.Autogen.Value = true;
    for (int i = 0; i < state.F.format.ListCount(); ++i) {
        state.F.format.Select(i);
        Guarded(host, [&] { LoadProtocol(state, host, state.F.format.Text); });
        ShowDeviceInfo(state, host);
        Guarded(host, [&] { GenerateCodes(state, host, state.F.format.Text, 3, 0, 2, IgnoreCode); });
    }
}

void DeviceReader(const uint8_t* data, size_t size) {
    WriteFile("fuzz.dvc", data, size);
    ProgramState state;
    QuietHost host;
    state.DeviceLibraryPath = LibraryFolder();
    ListProtocolFiles(state);
    ListDeviceFiles(state);
    state.F.Lex.ListIndex = 0;
    Lex_Click(state, host);
    // Every key of the device is expanded, for every kind of output.
    state.F.Output.List = {"Philips Pronto", "Nirvis TX Only", "Nirvis Tx/Rx", "ADI Leopard"};
    for (int output = 0; output < 4; ++output) {
        state.F.Output.ListIndex = output;
        Output_Click(state, host);
        Guarded(host, [&] { GenerateCodes(state, host, state.F.format.Text, 0, 0, 0, IgnoreCode); });
    }
}

}  // namespace corvale::fuzz
