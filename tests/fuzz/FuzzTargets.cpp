#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "formats/irp/Irp.h"
#include "generate/Expand.h"
#include "host/Files.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/runs/LirEditor.h"

namespace corvale::fuzz {

namespace {

class QuietHost : public corvale::QuietHost {
public:
    MsgAnswer MsgBox(const std::string&, MsgButtons buttons) override {
        return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::No;
    }
    // Only the program's own failures may reach a handler.
    void InternalError(const std::string& what) override {
        std::fprintf(stderr, "internal error: %s\n", what.c_str());
        std::abort();
    }
};

// A property of the program that an input broke: an internal error.
void Check(bool holds, const std::string& what) {
    if (!holds) throw std::logic_error(what);
}

// One library folder per process and target, rewritten for every input and
// removed at the end; each holds a small protocol that inputs can name.
struct Folder {
    std::string path;
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string LibraryFolder(const std::string& target) {
    static const Folder root{
        (std::filesystem::temp_directory_path() / ("corvale-fuzz-" + std::to_string(getpid()))).string()};
    const auto path = std::filesystem::path(root.path) / target;
    if (!std::filesystem::exists(path / "base.irp")) {
        std::filesystem::create_directories(path);
        std::ofstream(path / "base.irp", std::ios::binary)
            << "PROTOCOL=BASE\r\nFREQUENCY=38000\r\nTIMEBASE=560\r\nONE=1,3\r\nZERO=1,1\r\n"
               "DEFINE S = [16 -8]\r\nFORM=S,D:8,F:8,[1 ^108000]\r\n";
    }
    return path.string();
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& content) {
    const std::string path = JoinPath(folder, name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

}  // namespace

namespace {

// What each kind of output asks of the expansion: Pronto and the CDJ form,
// the Slink-e raw form, ADI with "Recognize".
constexpr ExpansionOptions kOutputOptions[] = {{true, false}, {false, false}, {true, true}};

// The keys of `keys`, or `count` auto-generated codes, expanded for every
// kind of output; `protocol` is copied for each.
void GenerateForEveryOutput(const ProtocolDef& protocol, const KeyTable& keys, const std::string& formatName,
                            bool autoGenerate, const ProtocolLibrary& library, Host& host) {
    for (const ExpansionOptions& options : kOutputOptions) {
        ProtocolDef inForce = protocol;
        KeyTable table = keys;
        CurrentCodes codes;
        corvale::Expansion x{inForce, codes, library, options, "M-X"};
        const bool never = false;
        RunInput run{x, table, formatName, autoGenerate, {3, 0, 2}, false, true, !options.MergePpm, never};
        Guarded(host, [&] { GenerateCodes(run, host, [](int, Code&) {}); });
    }
}

}  // namespace

void ProtocolReader(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);
    QuietHost host;
    ProgramState state;
    state.DeviceLibraryPath = LibraryFolder("protocol");
    // The name lines as the library's index reads them.
    SourceFile lines(text);
    std::string name;
    while (!lines.AtEnd()) ReadNameLine(ReadSourceLine(lines), name);
    Guarded(host, [&] {
        state.ProtocolDef = ReadProtocol(text, "fuzz.irp", host);
        ShowDeviceInfo(state, host);
    });
    // A few codes of it are generated.
    GenerateForEveryOutput(state.ProtocolDef, KeyTable(1), state.ProtocolDef.ProtocolName, true, LibraryOf(state),
                           host);
}

void IrpReader(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);
    QuietHost host;
    const IrpTranslation said = ProtocolFromIrp("FUZZ", text);
    Check(said.Text.empty() != said.Problem.empty(), "an IRP text both said and refused, or neither");
    if (!said.Text.empty()) {
        ProgramState state;
        state.DeviceLibraryPath = LibraryFolder("irp");
        ProtocolDef protocol;
        Guarded(host, [&] { protocol = ReadProtocol(said.Text, "fuzz.irp", host); });
        GenerateForEveryOutput(protocol, KeyTable(1), protocol.ProtocolName, true, LibraryOf(state), host);
    }
    IrpProblems problems;
    for (const IrpProtocol& p : ReadIrpFile(text, problems)) ProtocolFromIrp(p.Name, p.Irp);
}

void DeviceReader(const uint8_t* data, size_t size) {
    QuietHost host;
    ProgramState state;
    // The device may name the library's small protocol.
    state.DeviceLibraryPath = LibraryFolder("device");
    const ProtocolLibrary library = LibraryOf(state);
    DeviceFile device;
    Guarded(host, [&] {
        device = ReadDeviceFile(Text(data, size), "fuzz.dvc", {}, library, host);
        state.ProtocolDef = device.Protocol;
        ShowDeviceInfo(state, host);
    });
    if (device.Stopped) return;
    // Every key of the device is expanded, for every kind of output.
    GenerateForEveryOutput(device.Protocol, device.KeyTable, device.FormatChoice.value_or(""), false, library, host);
}

void Expression(const uint8_t* data, size_t size) {
    QuietHost host;
    ProtocolDef protocol;
    Guarded(host, [&] { protocol = ReadProtocol(Text(data, size), "fuzz.irp", host); });
    DefinesTable& table = protocol.Defines;
    const CurrentCodes codes[] = {{0, 0, 0}, {4, 21, 0}, {-1, 65535, 0}};
    for (const CurrentCodes& current : codes) {
        RefreshCodeLabels(table, current);
        // The evaluator reports its own failures and never throws.
        for (size_t i = 1; i < table.size(); ++i) EvaluateLabel(table, current, host, table[i].Label);
    }
}

void Expansion(const uint8_t* data, size_t size) {
    const std::string input = Text(data, size);
    const size_t keys = input.find("[KEYCODES]");
    const std::string keyLines = keys == std::string::npos ? std::string("POWER=1,2\r\nVOL+=3,4,2/5;6\r\nE=7,E=1\r\n")
                                                           : input.substr(keys + std::string("[KEYCODES]").size());
    // All in memory but for the small protocol a key code may switch to.
    ProgramState state;
    QuietHost host;
    state.DeviceLibraryPath = LibraryFolder("expansion");
    const ProtocolLibrary library = LibraryOf(state);
    DeviceFile device;
    Guarded(host, [&] {
        device = ReadDeviceFile("[KEYCODES]\r\n" + keyLines, "fuzz.dvc",
                                DeviceReadStart{ReadProtocol(input.substr(0, keys), "fuzz.irp", host), false, {}},
                                library, host);
        // As a FORMAT line naming the protocol would give them.
        for (KeyEntry& key : device.KeyTable)
            for (KeyCode& code : key.Codes)
                if (code.Protocol.empty()) code.Protocol = device.Protocol.ProtocolName;
        // The start and stop fields.
        state.ProtocolDef = device.Protocol;
        ShowDeviceInfo(state, host);
    });
    // Every key, for what each kind of output asks of the expansion.
    for (const ExpansionOptions options :
         {ExpansionOptions{true, false}, ExpansionOptions{false, false}, ExpansionOptions{true, true}}) {
        ProtocolDef inForce = device.Protocol;
        CurrentCodes codes;
        corvale::Expansion x{inForce, codes, library, options, "M-X"};
        KeyTable table = device.KeyTable;
        for (size_t k = 1; k < table.size(); ++k) Guarded(host, [&] { ExpandKey(x, table[k], host); });
    }
}

void LirReader(const uint8_t* data, size_t size) {
    const std::string folder = LibraryFolder("lir");
    const std::string bytes = Text(data, size);
    const std::string path = WriteFile(folder, "fuzz.lir", bytes);
    ProgramState state;
    QuietHost host;
    Guarded(host, [&] {
        LoadLirSet(state, host, path);
        const size_t records = size / kLirRecordSize;
        Check(state.LirRecords.size() == records + 1, "A key file gives a record for every 256 bytes");
        for (size_t i = 1; i <= records; ++i)
            Check(LirBytes(state.LirRecords[i]) == bytes.substr((i - 1) * kLirRecordSize, kLirRecordSize),
                  "A record gives back its bytes");
        // The editor's walk through the set, then a save and a read back.
        while (state.LirRecordNumber < static_cast<int>(state.LirRecords.size()) - 1) NextLirRecord(state);
        PriorLirRecord(state);
        ReplaceLirRecord(state, LirRecord{});
        DeleteLirRecord(state);
        AddLirRecord(state, host, LirRecord{});
        const std::vector<LirRecord> kept(state.LirRecords.begin() + 1, state.LirRecords.end());
        const std::string saved = JoinPath(folder, "saved.lir");
        WriteLirRecords(saved, kept);
        Check(ReadLirRecords(saved) == kept, "A saved key file reads back as it was");
    });
}

}  // namespace corvale::fuzz
