#include "cli/CommandLine.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "adi/LirFile.h"
#include "cli/DecodeCommand.h"
#include "corvale_version.h"
#include "defs/Subroutines.h"
#include "host/Files.h"
#include "host/LircdClient.h"
#include "import/Import.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/Library.h"
#include "shell/runs/AdiRun.h"
#include "shell/runs/DatabaseCommands.h"
#include "shell/runs/ExportRun.h"
#include "shell/runs/LirEditor.h"
#include "shell/runs/ProntoRun.h"
#include "shell/runs/SendRun.h"
#include "shell/runs/SlinkeRun.h"

namespace corvale::cli {

namespace {

// The input shared by the commands: a device, or an Auto Generate range.
struct Input {
    std::string library;
    std::string device;
    std::string format;
    int32_t deviceCode = 0;
    std::string functions;
    bool repeat = false;
};

void AddInputOptions(CLI::App& command, Input& input) {
    command.add_option("--library", input.library, "Device Library folder (instead of searching upward)");
    command.add_option("DEVICE", input.device, "device name as the window lists it (any case)");
    command.add_option("--format", input.format, "protocol of an Auto Generate run");
    command.add_option("--device-code", input.deviceCode, "device code of an Auto Generate run");
    command.add_option("--functions", input.functions, "function codes FIRST-LAST of an Auto Generate run");
    command.add_flag("--repeat", input.repeat, "make the codes repeat parts (default: 1 Time)");
}

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command lists only the device it names, with its file found as a name
// missing from the window's list is: the exact name, else the name in any
// case, looked for in the pass over the folder that reads the protocol files.
// A library of thousands of devices is not listed, nor read twice.
void ListNamedDevice(ProgramState& state, const std::string& device) {
    if (device.empty()) return;
    const std::string file = device + ".dvc";
    std::error_code ec;
    const std::string found = std::filesystem::is_regular_file(JoinPath(state.DeviceLibraryPath, file), ec)
                                  ? file
                                  : state.ProtocolFiles.ReadFindingFile(state.DeviceLibraryPath, file);
    if (found.empty()) return;
    state.DeviceNames = {device};
    state.DeviceFiles = {found};
}

// The program state of a command: its library and the output chosen.
// False (after the message) when there is no library.
bool OpenLibrary(ProgramState& state, HeadlessHost& host, const Input& input, int outputEntry) {
    state.ProgramFolder = RunningProgramFolder();
    state.DeviceLibraryPath = input.library;
    if (!LocateDeviceLibrary(state, host)) return false;
    state.ProtocolFiles.WatchForChanges(false);
    state.ProtocolFiles.UseCache(true);
    ListNamedDevice(state, input.device);
    ListProtocolFiles(state);
    SelectOutput(state, outputEntry);
    if ((!input.format.empty()) == (!input.device.empty()))
        throw UsageError("give either DEVICE or --format with --device-code and --functions");
    return true;
}

// The file of DEVICE in the library; empty, after the message, when it has none.
std::string DeviceFileOf(const ProgramState& state, const std::string& device) {
    std::string path = DeviceFilePath(state, device);
    if (path.empty()) std::cerr << "No device " << device << " in " << state.DeviceLibraryPath << '\n';
    return path;
}

// The Auto Generate fields the options give.
AutoGenerateFields FieldsOf(const Input& input) {
    if (input.format.empty()) return {};
    const size_t dash = input.functions.find('-', 1);
    if (dash == std::string::npos) throw UsageError("--functions takes FIRST-LAST, for example 0-255");
    return {std::to_string(input.deviceCode), input.functions.substr(0, dash), input.functions.substr(dash + 1)};
}

// Chooses the input of a run as the window's input choice does: the device,
// or Auto Generate with its protocol. False after a message when it cannot.
bool ChooseInput(ProgramState& state, HeadlessHost& host, const Input& input) {
    if (input.format.empty())
        return !DeviceFileOf(state, input.device).empty() && ChooseDevice(state, host, input.device);
    F& f = state.F;
    f.Autogen.Value = true;
    SelectOption(input.repeat ? f.RPT : f.Ot, input.repeat ? f.Ot : f.RPT);
    SelectFormat(f.format, input.format);
    if (Normalize(f.format.Text) != Normalize(input.format)) {
        std::cerr << "No protocol " << input.format << " in " << state.DeviceLibraryPath << '\n';
        return false;
    }
    return true;
}

// Appends the durations as a JSON array named `name` (given with its quotes
// and colon); the numbers go straight into the buffer, which has room for
// twelve characters a duration.
char* WriteDurations(char* out, std::string_view name, const BurstSequence& sequence, int from, int count) {
    *out++ = ',';
    out = std::copy(name.begin(), name.end(), out);
    // A signal repeats a few durations: each is formatted once, with the
    // comma before it, and copied.
    struct Formatted {
        int32_t value = 0;
        uint8_t length = 2;
        char text[15] = {',', '0'};
    };
    static Formatted memo[64];
    char* const open = out;
    for (int i = 1; i <= count; ++i) {
        const int32_t d = sequence.Durations[from + i];
        Formatted& f = memo[(static_cast<uint32_t>(d) * 2654435761u) >> 26];
        if (f.value != d) {
            f.value = d;
            f.length = static_cast<uint8_t>(std::to_chars(f.text + 1, f.text + sizeof f.text, d).ptr - f.text);
        }
        std::memcpy(out, f.text, sizeof f.text);
        out += f.length;
    }
    // The first duration's comma opens the list.
    if (out == open)
        *out++ = '[';
    else
        *open = '[';
    *out++ = ']';
    return out;
}

char* WriteNumber(char* out, std::string_view name, int32_t n) {
    *out++ = ',';
    out = std::copy(name.begin(), name.end(), out);
    return std::to_chars(out, out + 12, n).ptr;
}

// One code as one line of JSON, written through a buffer kept from line to
// line: a run of thousands of codes spends its time here otherwise.
void WriteCode(const std::string& key, const Code& code, int32_t frequency) {
    static std::vector<char> line;
    const BurstSequence& sequence = code.Sequence;
    // Most names are printable ASCII, which JSON takes as it is in quotes.
    const bool plain =
        std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
    const std::string escaped = plain ? std::string() : JsonString(Utf8(key));
    // The name and its quotes, twelve characters a duration and its comma,
    // and the 15 bytes a copy of one writes.
    const size_t room =
        key.size() + escaped.size() + 12 * static_cast<size_t>(sequence.OnceLength + sequence.RepeatLength) + 128;
    if (line.size() < room) line.resize(room);
    char* out = line.data();
    constexpr std::string_view start = "{\"key\":";
    out = std::copy(start.begin(), start.end(), out);
    if (plain) {
        *out++ = '"';
        out = std::copy(key.begin(), key.end(), out);
        *out++ = '"';
    } else {
        out = std::copy(escaped.begin(), escaped.end(), out);
    }
    out = WriteNumber(out, "\"device\":", code.ButtonID);
    out = WriteNumber(out, "\"function\":", code.FunctionID);
    // The codes of a run have the protocol's frequency: it is formatted again
    // only when it changes.
    static int32_t lastFrequency = 0;
    static std::string frequencyText = "0";
    if (frequency != lastFrequency) {
        lastFrequency = frequency;
        frequencyText = std::to_string(frequency);
    }
    constexpr std::string_view frequencyName = ",\"frequency\":";
    out = std::copy(frequencyName.begin(), frequencyName.end(), out);
    out = std::copy(frequencyText.begin(), frequencyText.end(), out);
    out = WriteDurations(out, "\"once\":", sequence, 0, sequence.OnceLength);
    out = WriteDurations(out, "\"repeat\":", sequence, sequence.OnceLength, sequence.RepeatLength);
    *out++ = '}';
    *out++ = '\n';
    std::fwrite(line.data(), 1, static_cast<size_t>(out - line.data()), stdout);
}

// Holds the messages told while a device's keys are run as they are read,
// and tells them once the file is read to the end: the reader's messages
// come first, as when the whole file was read before the run.
class LaterMessages : public Host {
public:
    explicit LaterMessages(Host& inner) : inner_(inner) {}

    void Tell() {
        for (const std::string& text : held_) inner_.MsgBox(text, MsgButtons::OK);
        held_.clear();
    }

    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override {
        // A question is answered at once (a render asks none).
        if (buttons != MsgButtons::OK) return inner_.MsgBox(text, buttons);
        held_.push_back(text);
        return MsgAnswer::OK;
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override {
        return inner_.OpenFileDialog(request);
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override {
        return inner_.SaveFileDialog(request);
    }
    void ProcessEvents() override { inner_.ProcessEvents(); }
    void SetWaitPointer(bool wait) override { inner_.SetWaitPointer(wait); }
    void EndProgram() override { inner_.EndProgram(); }
    ScreenSize Screen() override { return inner_.Screen(); }

private:
    Host& inner_;
    std::vector<std::string> held_;
};

// The codes of a device, each key expanded and written as soon as its line
// is read: a device of a million keys is never held.
int RenderDevice(ProgramState& state, HeadlessHost& host, const Input& input, const AutoGenerateFields& fields) {
    const std::string path = DeviceFileOf(state, input.device);
    if (path.empty()) return 1;
    const auto unreadable = [&] { return FileError("The device file " + path + " can not be read"); };
    SourceFile file;
    if (!SourceFile::Stream(path, file)) throw unreadable();
    const ProtocolLibrary library = LibraryOf(state);
    DeviceReader reader(std::move(file), std::filesystem::path(path).filename().string(), {}, library, host);
    // An aborted load leaves no device chosen; its message has been given.
    if (!reader.ReadHeader()) return 1;
    const DeviceFile& device = reader.Device();
    // A copy: the reader's own gives the key lines their count.
    ProtocolDef protocol = device.Protocol;
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range)) return 1;

    const std::shared_ptr<CodeTarget> output = RunTarget(state);
    CurrentCodes codes;
    Expansion x{protocol, codes, library, output->Options(), device.Manufacturer + "-" + device.Model};
    const bool never = false;
    KeyTable keys(1);  // the key being run
    RunInput run{
        x,    keys, device.FormatChoice.value_or(""), false, range, input.repeat, !input.repeat, output->TakesRawKeys(),
        never};
    LaterMessages later(host);
    // However the run ends, the reader's messages of the lines left, then the run's.
    const auto finish = [&] {
        keys.resize(1);
        while (reader.NextKey(keys)) keys.resize(1);
        later.Tell();
    };
    bool completed = true;
    try {
        while (completed && reader.NextKey(keys)) {
            completed = GenerateCodes(
                run, later, [&](int k, Code& code) { WriteCode(CodeName(run, k), code, protocol.Frequency); });
            keys.resize(1);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (reader.File().Failed()) throw unreadable();
    return completed ? 0 : 1;
}

// The codes of a device or an Auto Generate range, expanded from values read
// from the library, as the chosen output would take them.
int Render(const Input& input, const std::string& target) {
    const int entry = target == "pronto" ? 0 : target == "slinke" ? 1 : target == "slinke-cdj" ? 2 : 3;
    ProgramState state;
    HeadlessHost host;
    if (!OpenLibrary(state, host, input, entry)) return 1;
    const AutoGenerateFields fields = FieldsOf(input);
    if (input.format.empty()) return RenderDevice(state, host, input, fields);
    const ProtocolLibrary library = LibraryOf(state);
    std::optional<ProtocolDef> chosen = library.Read(input.format, host);
    if (!chosen) {
        std::cerr << "No protocol " << input.format << " in " << state.DeviceLibraryPath << '\n';
        return 1;
    }
    ProtocolDef protocol = std::move(*chosen);
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range) ||
        (!protocol.Domains.empty() && !FunctionRangeFits(protocol, range, host)))
        return 1;

    const std::shared_ptr<CodeTarget> output = RunTarget(state);
    CurrentCodes codes;
    Expansion x{protocol, codes, library, output->Options(), "-"};
    const bool never = false;
    KeyTable keys(1);
    RunInput run{x,    keys, protocol.ProtocolName, true, range, input.repeat, !input.repeat, output->TakesRawKeys(),
                 never};
    const bool completed =
        GenerateCodes(run, host, [&](int k, Code& code) { WriteCode(CodeName(run, k), code, protocol.Frequency); });
    return completed ? 0 : 1;
}

int Pronto(const Input& input, const std::string& file, bool makeNew, const std::string& manufacturer,
           const std::string& model, const std::string& type) {
    ProgramState state;
    HeadlessHost host;
    if (!OpenLibrary(state, host, input, 0)) return 1;
    const AutoGenerateFields fields = FieldsOf(input);
    if (!ChooseInput(state, host, input)) return 1;
    F& f = state.F;
    if (!input.format.empty()) {
        f.MFG.Text = UpperCase(manufacturer);
        f.Model.Text = UpperCase(model);
        f.Device.Text = UpperCase(type);
    }
    f.dbname.Text = file;
    try {
        if (makeNew) {
            if (!NewCodeDatabase(state, host, file)) return 1;
        } else {
            OpenCodeDatabase(state, file);
        }
    } catch (const CorvaleError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    int rows = 0;
    state.CodeStored = [&](const IRCodeRecord& r) {
        ++rows;
        // The row's own codes (none: 0 and 0), not the last ones expanded; a
        // compact RC5 or RC6 row keeps its device in FunctionID.
        const bool full = r.Details == "0x0000";
        std::cout << r.Label << '\t' << (full ? r.ButtonID : r.FunctionID) << '\t' << (full ? r.FunctionID : r.ButtonID)
                  << '\t' << r.Details << '\t' << r.IRcode << '\n';
    };
    Guarded(host, [&] { RunProntoDatabase(state, host, fields); });
    std::cout << rows << " rows written\n";
    // A run that stored none of its codes failed, each refusal told.
    return state.RunCompleted && rows > 0 ? 0 : 1;
}

int Slinke(const Input& input, bool cdj, const std::string& description, const std::string& outDir) {
    ProgramState state;
    HeadlessHost host;
    if (!OpenLibrary(state, host, input, cdj ? 2 : 1)) return 1;
    const AutoGenerateFields fields = FieldsOf(input);
    if (!ChooseInput(state, host, input)) return 1;
    if (!description.empty()) state.F.txtdescr.Text = description;
    state.SlinkeFolder = outDir;
    Guarded(host, [&] { RunSlinke(state, host, fields); });
    if (state.SlinkFilePath.empty()) return 1;
    std::cout << state.SlinkFilePath << '\n';
    return 0;
}

std::string RightTrimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

int AdiDump(const std::string& file) {
    size_t leftOver = 0;
    const std::vector<LirRecord> records = ReadLirRecords(file, &leftOver);
    if (leftOver > 0) std::cerr << LirLeftOverMessage(file, leftOver, true) << '\n';
    for (size_t i = 0; i < records.size(); ++i) {
        const LirRecord& r = records[i];
        std::cout << i + 1 << '\t' << static_cast<int>(r.CarrierDivisor) << '\t' << RightTrimmed(r.Description) << '\t';
        for (size_t b = 0; b < r.CodeBytes.size() && r.CodeBytes[b] != 0; ++b)
            std::cout << (b ? " " : "") << static_cast<int>(r.CodeBytes[b]);
        std::cout << '\n';
    }
    return 0;
}

int Adi(const Input& input, const std::string& file, bool transmit) {
    ProgramState state;
    HeadlessHost host;
    if (!OpenLibrary(state, host, input, 3)) return 1;
    const AutoGenerateFields fields = FieldsOf(input);
    if (!ChooseInput(state, host, input)) return 1;
    F& f = state.F;
    if (transmit) SelectOption(f.ADIoptTX, f.ADIoptRX);
    // Held from here to the save: a second run on the file is refused.
    if (!LoadLirSet(state, host, file, true)) return 1;
    f.ADIFileName.Text = file;
    const size_t before = state.LirRecords.size();
    // Every key is added, as "All Keys" answers.
    host.answer = [&] {
        if (state.AdiKeyAction == 0) state.AdiKeyAction = 2;
    };
    Guarded(host, [&] { RunAdi(state, host, fields); });
    // A run refused or stopped on the way leaves the file as it was.
    if (!state.RunCompleted) return 1;
    if (!SaveLirFile(state, host)) return 1;
    for (size_t i = before; i < state.LirRecords.size(); ++i)
        std::cout << i << '\t' << RightTrimmed(state.LirRecords[i].Description) << '\n';
    std::cout << state.LirRecords.size() - 1 << " records\n";
    return 0;
}

// The export's file on standard output, or by a file renamed over FILE.
int Export(const Input& input, const std::string& to, const std::string& out, bool smartIr) {
    const auto format = ExportFormatNamed(to);
    if (format == nullptr) throw UsageError("--to takes " + ExportFormatWords());
    if (smartIr && !format->SmartIr) throw UsageError("--smartir goes with --to " + SmartIrFormatWords());
    ProgramState state;
    HeadlessHost host;
    if (!OpenLibrary(state, host, input, 4)) return 1;
    const AutoGenerateFields fields = FieldsOf(input);
    if (!ChooseInput(state, host, input)) return 1;
    if (!out.empty()) {
        // Written as the keys come; the file replaces FILE once the run is
        // complete. Made first, so a destination that cannot be written is
        // told before the run; a refused run's partial file goes with it.
        ReplacingFile file(out, "The export file");
        if (!RunExport(state, host, fields, *format, smartIr, [&](std::string_view text) { file.Write(text); }))
            return 1;
        file.Commit();
        return 0;
    }
    const auto text = RunExport(state, host, fields, *format, smartIr);
    if (!text) return 1;
    // A failed write of standard output is told when the command ends.
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}

// The key through the LIRC daemon, as the device's lircd.conf export names it.
int Send(const Input& input, const std::string& key, const std::string& socket, int count, double hold) {
    ProgramState state;
    HeadlessHost host;
    if (!OpenLibrary(state, host, input, 4)) return 1;
    if (!ChooseInput(state, host, input)) return 1;
    const std::optional<LircdKey> lircdKey = LircdKeyOf(state, host, {}, key);
    if (!lircdKey) return 1;
    LircdConnection lircd(socket.empty() ? DefaultLircdSocket() : socket);
    if (hold > 0)
        HoldThroughLircd(lircd, *lircdKey, hold);
    else
        SendThroughLircd(lircd, *lircdKey, count);
    return 0;
}

// The library the other commands would use, unless one is given.
int Import(ImportOptions options, const std::vector<std::string>& files) {
    const std::string named = options.Library;
    options.Library = FindLibrary(named, RunningProgramFolder());
    if (options.Library.empty()) {
        std::cerr << "Can not locate Device Library" << (named.empty() ? "" : " " + named) << '\n';
        return 1;
    }
    // Each path as its file is in place, so that what an interrupted import
    // told is there.
    const ImportResult result = ImportFiles(options, files, [](const std::string& path) {
        std::cout << path << '\n';
        std::fflush(stdout);
    });
    for (const std::string& message : result.Messages) std::cerr << message << '\n';
    // Told beside the messages: standard output lists only the files written.
    if (const std::string recognised = RecognisedSummary(result); !recognised.empty()) std::cerr << recognised << '\n';
    return result.FailedFiles == 0 ? 0 : 1;
}

// Whatever was written to standard output reached it; a failed write (a
// full disk) is told on standard error.
bool OutputWritten() {
    errno = 0;
    std::cout.flush();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return true;
    const int error = errno;
    std::cerr << "The output could not be written" << (error ? std::string(": ") + std::strerror(error) : "") << '\n';
    return false;
}

// The commands, in the order the help lists them.
constexpr std::string_view kCommands[] = {"render", "pronto", "slinke", "adi", "export", "import", "send", "decode"};

// The window toolkit's own options (of QGuiApplication and QApplication);
// the toolkit takes "--name" as "-name". Arrays, as sets would be built at
// every start of the program.
constexpr std::string_view kWindowOptionsWithValue[] = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::string_view kWindowFlags[] = {"-reverse", "-widgetcount"};
constexpr std::string_view kWindowOptionsJoined[] = {"-style", "-stylesheet", "-qmljsdebugger"};  // -name=value

template <size_t N>
bool Among(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

int RunCommand(int argc, char** argv) {
    // A mistyped command is named as such, not as a missing one.
    if (argc > 1 && argv[1][0] != '-' && !Among(kCommands, argv[1])) {
        std::string names;
        for (const std::string_view name : kCommands) names.append(names.empty() ? "" : ", ").append(name);
        std::cerr << "Unknown command " << argv[1] << " (the commands are " << names << ")\n"
                  << "Run with --help for more information.\n";
        return 2;
    }
    CLI::App app{
        "Corvale: IR code sets from protocol and device descriptions.\n"
        "Without arguments the window opens."};
    app.require_subcommand(1);
    app.set_version_flag("--version", "corvale " + std::to_string(CORVALE_VERSION_MAJOR) + "." +
                                          std::to_string(CORVALE_VERSION_MINOR) + "." +
                                          std::to_string(CORVALE_VERSION_PATCH));
    // A command's options are set up only when its name is among the
    // arguments, as no other command can be entered; and when the arguments
    // start with a command, the commands not named are left out as well:
    // only the top level's help lists them. Setting all of them up took
    // most of a one-key render's instructions.
    const bool startsWithCommand = argc > 1 && argv[1][0] != '-';
    const auto named = [&](std::string_view name) { return std::find(argv + 1, argv + argc, name) != argv + argc; };
    const auto command = [&](const char* name, const char* description) {
        return !startsWithCommand || named(name) ? app.add_subcommand(name, description) : nullptr;
    };
    const auto entered = [](const CLI::App* subcommand) { return subcommand != nullptr && subcommand->parsed(); };
    Input input;
    std::string target = "pronto";
    CLI::App* render =
        command("render",
                "Write each generated code as one JSON object per line: key, device, function, frequency, "
                "once and repeat durations (signed microseconds).");
    if (named("render")) {
        AddInputOptions(*render, input);
        render->add_option("--target", target, "the output the expansion is made for")
            ->check(CLI::IsMember({"pronto", "slinke", "slinke-cdj", "adi"}));
    }
    std::string db, manufacturer, model, type;
    bool makeNew = false;
    CLI::App* pronto =
        command("pronto",
                "Store the codes in an IR-code database as Process does; one line per stored code "
                "(label, device, function, Details, IRcode) and a last line with the number of rows written.");
    if (named("pronto")) {
        AddInputOptions(*pronto, input);
        pronto->add_option("--db", db, "the database file")->required();
        pronto->add_flag("--new", makeNew,
                         "make the database from the empty template (an existing file is kept as .bak)");
        pronto->add_option("--manufacturer", manufacturer, "manufacturer of an Auto Generate run");
        pronto->add_option("--model", model, "device model of an Auto Generate run");
        pronto->add_option("--type", type, "device type of an Auto Generate run");
    }
    bool cdj = false;
    std::string description, outDir;
    CLI::App* slinke =
        command("slinke", "Write the Slink-e code file as Process does in the Slink-e frame and print its path.");
    if (named("slinke")) {
        AddInputOptions(*slinke, input);
        slinke->add_flag("--cdj", cdj, "the CDJ form (Nirvis Tx/Rx) instead of the raw form (Nirvis TX Only)");
        slinke->add_option("--description", description, "the description (default: manufacturer-model)");
        slinke->add_option("--out-dir", outDir,
                           "the folder of the file (default: Slinke Library in the output folder)");
    }
    std::string lirFile, dump;
    bool transmit = false;
    CLI::App* adi =
        command("adi",
                "Add every key to an ADI key file as Start Processing does with All Keys, save it, and print one "
                "line per record added and the number of records; or --dump a file's records.");
    if (named("adi")) {
        AddInputOptions(*adi, input);
        adi->add_option("--file", lirFile, "the key file (its records are kept and added to)");
        adi->add_flag("--transmit", transmit, "send every code as often as its count (default: Recognize, once)");
        adi->add_option("--dump", dump, "print each record of a key file: number, divisor, description, code bytes");
    }
    std::string exportTo, exportOut;
    bool smartIr = false;
    CLI::App* exportFile =
        command("export",
                "Write the codes as a file for today's equipment: lircd.conf, a Flipper Zero .ir file, Broadlink "
                "codes (base64, or with Home Assistant's b64:), Pronto hex text, ESPHome YAML, Tasmota IRsend or "
                "Global Cache sendir lines; on standard output, or into --out FILE (replaced whole).");
    if (named("export")) {
        AddInputOptions(*exportFile, input);
        exportFile->add_option("--to", exportTo, ExportFormatWords())->required();
        exportFile->add_option("--out", exportOut, "the file to write (default: standard output)");
        exportFile->add_flag("--smartir", smartIr,
                             "with --to " + SmartIrFormatWords() + ": a SmartIR JSON file of the codes in that form");
    }
    ImportOptions importOptions;
    std::vector<std::string> importFiles;
    CLI::App* import = command(
        "import",
        "Make devices of the library from Flipper .ir files, lircd.conf remotes, Pronto hex codes, Broadlink codes, "
        "Home Assistant's stored codes, SmartIR files, ESPHome YAML, Tasmota IRsend and Global Cache sendir lines and "
        "IRDB CSV files (the format is recognised from the content; a folder stands for its .csv files); print the "
        "path of each file written.");
    if (named("import")) {
        import->add_option("--library", importOptions.Library, "Device Library folder (instead of searching upward)");
        import->add_option("--manufacturer", importOptions.Manufacturer, "manufacturer of every device written");
        import->add_option("--type", importOptions.Type, "device type of every device written");
        import->add_option("--model", importOptions.Model, "model of every device written");
        import->add_flag("--keep-raw", importOptions.KeepRaw,
                         "keep learned keys as their durations (by default a key a protocol of the library sends is "
                         "written as that protocol's key)");
        import->add_option("FILE", importFiles, "the files (or folders of IRDB CSV files) to import")->required();
    }
    std::string sendKey, lircdSocket;
    int sendCount = 1;
    double hold = 0;
    CLI::App* send = command(
        "send",
        "Send a key through a running LIRC daemon (lircd), which must have loaded the device's lircd.conf export "
        "(corvale export --to lircd): once, --count times as held, or held for --hold seconds.");
    if (named("send")) {
        send->add_option("--library", input.library, "Device Library folder (instead of searching upward)");
        send->add_option("--lircd", lircdSocket, "lircd's socket (default: $LIRC_SOCKET_PATH, else /run/lirc/lircd)");
        send->add_option("--count", sendCount, "send the key N times as held: its press, then N-1 repeats")
            ->check(CLI::Range(1, 100000));
        send->add_option("--hold", hold, "hold the key down for SECONDS instead")->check(CLI::Range(0.001, 3600.0));
        send->add_option("DEVICE", input.device, "device name as the window lists it (any case)")->required();
        send->add_option("KEY", sendKey, "key name as render names it (any case)")->required();
    }
    std::string decodeLibrary;
    std::vector<std::string> decodeFiles;
    CLI::App* decode = command("decode",
                               "Name the protocol and codes of each learned capture (Flipper .ir raw entries, "
                               "lircd.conf raw codes, Pronto hex, mode2 text; - for standard input): one JSON "
                               "object per capture on a line.");
    if (named("decode")) {
        decode->add_option("--library", decodeLibrary, "Device Library folder (instead of searching upward)");
        decode->add_option("FILE", decodeFiles, "the files of captures")->required();
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help or --version
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    try {
        if (entered(import)) return Import(importOptions, importFiles);
        if (entered(send)) {
            if (hold > 0 && sendCount > 1) throw UsageError("give --count or --hold, not both");
            return Send(input, sendKey, lircdSocket, sendCount, hold);
        }
        if (entered(decode)) return DecodeFiles(decodeLibrary, decodeFiles);
        if (entered(exportFile)) return Export(input, exportTo, exportOut, smartIr);
        if (entered(render)) return Render(input, target);
        if (entered(pronto)) return Pronto(input, db, makeNew, manufacturer, model, type);
        if (entered(slinke)) return Slinke(input, cdj, description, outDir);
        if (entered(adi)) {
            if (!dump.empty()) return AdiDump(dump);
            if (lirFile.empty()) throw UsageError("--file is required");
            return Adi(input, lirFile, transmit);
        }
    } catch (const UsageError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const CorvaleError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // Not one of the program's own failures: a fault of the program.
        std::cerr << "Unexpected error: " << e.what() << '\n';
        return 1;
    }
    return 2;
}

}  // namespace

bool IsCommand(int argc, char** argv) {
    // Only the toolkit's own options, each with its value, are for the window;
    // anything else is a command, or a usage error.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument.rfind("--", 0) == 0) argument.erase(0, 1);
        if (Among(kWindowFlags, argument)) continue;
        if (Among(kWindowOptionsWithValue, argument) && i + 1 < argc) {
            ++i;
            continue;
        }
        const size_t equals = argument.find('=');
        if (equals != std::string::npos && Among(kWindowOptionsJoined, std::string_view(argument).substr(0, equals)))
            continue;
        return true;
    }
    return false;
}

int Run(int argc, char** argv) {
    // Standard output goes out 64 KiB at a time (glibc's own buffer is 4 KiB:
    // a large render made ten thousand writes), and line by line to a
    // terminal, as before. Errors of its writes are told by OutputWritten.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof buffer);
    const int status = RunCommand(argc, argv);
    if (!OutputWritten() && status == 0) return 1;
    return status;
}

}  // namespace corvale::cli
