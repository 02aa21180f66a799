#include "shell/InputSelection.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "formats/ReaderSupport.h"
#include "generate/RawText.h"
#include "import/Import.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/runs/AdiRun.h"
#include "shell/runs/ExportRun.h"
#include "shell/runs/ProntoRun.h"
#include "shell/runs/SlinkeRun.h"

namespace corvale {

namespace {

// The text of the label named by a whole form item, or the empty text.
std::string ItemText(const ProtocolDef& protocol, const std::string& item) {
    const int index = FindDefine(protocol.Defines, item);
    return index != 0 ? protocol.Defines[index].Text : std::string();
}

// Removes the first and last characters, so "[100 200]" gives "100 200"; an item shorter than two
// characters gives the empty text.
std::string Inner(const std::string& item) {
    return item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string();
}

}  // namespace

bool ChooseDevice(ProgramState& state, Host& host, const std::string& name) {
    F& f = state.F;
    ResetDefines(state.ProtocolDef.Defines);
    const bool read = LoadDeviceFile(state, host, name);
    f.txtdescr.Text = f.MFG.Text + "-" + f.Model.Text;
    f.Autogen.Value = false;
    f.Label5.Caption = "Device Selected";
    ShowDeviceInfo(state, host);
    ProposeExportFile(state);
    return read;
}

void Lex_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const std::string name = state.F.Lex.Text();
        if (!name.empty()) ChooseDevice(state, host, name);
    });
}

namespace {

// At most this many lines of each kind in the box; the rest is counted.
constexpr size_t kListedLines = 20;

// Each line is put after a line break; 23 lines give the first 20 and then "... and 3 more".
void ListLines(std::string& text, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size() && i < kListedLines; ++i) text += "\n" + lines[i];
    if (lines.size() > kListedLines) text += "\n... and " + std::to_string(lines.size() - kListedLines) + " more";
}

}  // namespace

void ListLibraryAfresh(ProgramState& state) {
    F& f = state.F;
    // What was chosen stays chosen.
    const std::string chosen = f.Lex.Text();
    ListDeviceFiles(state);
    for (int i = 0; i < f.Lex.ListCount(); ++i)
        if (f.Lex.List[i] == chosen) f.Lex.ListIndex = i;
    const std::string format = f.format.Text;
    const int formatIndex = f.format.ListIndex;
    f.format.List.clear();
    ListProtocolFiles(state);
    f.format.ListIndex = -1;
    for (int i = 0; i < f.format.ListCount() && formatIndex >= 0; ++i)
        if (f.format.List[i] == format) f.format.ListIndex = i;
    f.format.Text = format;
}

void LibraryFolder_Change(ProgramState& state, Host& host) {
    Guarded(host, [&] { ListLibraryAfresh(state); });
}

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The names the import of `files` gives its devices of itself: from the
// folders of the first file and, for one file, its name; an empty model
// leaves each file its own.
ImportNames OwnImportNames(const std::vector<std::string>& files) {
    KeyRemote own;
    formats::HeaderFromPath(files.front(), own);
    ImportNames names{own.Manufacturer, own.Type, files.size() == 1 ? own.Model : std::string(), {}};
    names.Files = files.size() == 1 ? FileNameOf(files.front()) : std::to_string(files.size()) + " files";
    return names;
}

// Selects and loads the device of the file `name` in the device list,
// clearing a filter that hides it.
void ShowImportedDevice(ProgramState& state, Host& host, const std::string& name) {
    F& f = state.F;
    const auto file = std::find(state.DeviceFiles.begin(), state.DeviceFiles.end(), name);
    if (file == state.DeviceFiles.end() || state.DeviceNames.size() != state.DeviceFiles.size()) return;
    const std::string& entry = state.DeviceNames[static_cast<size_t>(file - state.DeviceFiles.begin())];
    auto listed = [&] { return std::find(f.Lex.List.begin(), f.Lex.List.end(), entry); };
    if (listed() == f.Lex.List.end()) {
        f.txtFilter.Text.clear();
        FilterDevices(state);
    }
    if (listed() == f.Lex.List.end()) return;
    f.Lex.ListIndex = static_cast<int>(listed() - f.Lex.List.begin());
    ChooseDevice(state, host, entry);
}

}  // namespace

void ImportIntoLibrary(ProgramState& state, Host& host, const std::vector<std::string>& files) {
    if (files.empty()) return;
    F& f = state.F;
    const size_t slash = files.front().find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : files.front().substr(0, slash + 1);
    // The names are asked, offered as the files' place gives them; more
    // files of the last import's folder are offered the names given then.
    const ImportNames own = OwnImportNames(files);
    ImportNames names = own;
    if (!folder.empty() && folder == state.ImportFolder) {
        names.Manufacturer = state.ImportNamesGiven.Manufacturer;
        names.Type = state.ImportNamesGiven.Type;
    }
    if (!host.AskImportNames(names)) return;
    for (std::string* name : {&names.Manufacturer, &names.Type, &names.Model}) *name = Trim(*name);
    if (!folder.empty()) state.ImportFolder = folder;
    state.ImportNamesGiven = {names.Manufacturer, names.Type, {}, {}};

    ImportResult result;
    {
        WaitPointer wait(host);
        ImportOptions options;
        options.Library = state.DeviceLibraryPath;
        // A name left as the file gives it is no override: each file, and
        // each remote of a file, keeps its own.
        if (names.Manufacturer != own.Manufacturer) options.Manufacturer = names.Manufacturer;
        if (names.Type != own.Type) options.Type = names.Type;
        if (names.Model != own.Model) options.Model = names.Model;
        result = ImportFiles(options, files);
    }
    ListLibraryAfresh(state);

    size_t devices = 0;
    std::vector<std::string> written;
    std::string firstDevice;
    for (const std::string& path : result.Written) {
        written.push_back(FileNameOf(path));
        if (!UpperCase(written.back()).ends_with(".DVC")) continue;
        if (devices++ == 0) firstDevice = written.back();
    }
    // The device written first is the one on show.
    if (!firstDevice.empty()) ShowImportedDevice(state, host, firstDevice);
    const size_t protocols = written.size() - devices;
    std::string summary = std::to_string(devices) + (devices == 1 ? " device" : " devices");
    if (protocols > 0) summary += " and " + std::to_string(protocols) + (protocols == 1 ? " protocol" : " protocols");
    summary += " written to the Device Library";
    f.status.Text = summary;
    std::string text = summary + (written.empty() ? "." : ":");
    ListLines(text, written);
    if (const std::string recognised = RecognisedSummary(result); !recognised.empty())
        text += "\n\n" + recognised + ".";
    if (result.FailedFiles > 0) {
        text += "\n\n" + std::to_string(result.FailedFiles) + " of " + std::to_string(files.size()) +
                (files.size() == 1 ? " file" : " files") + " not imported in full:";
        ListLines(text, result.Messages);
    }
    host.MsgBox(text);
}

void cmdImport_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        ImportIntoLibrary(state, host,
                          host.OpenFilesDialog({"Codes to import (*.ir *.conf *.txt *.hex)|*.ir;*.conf;*.txt;*.hex|"
                                                "All Files (*)|*",
                                                state.ImportFolder}));
    });
}

void Autogen_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        F& f = state.F;
        const bool ticked = f.Autogen.Value;
        // Ticking also selects the RPT option; unticking swaps the controls back but leaves that
        // option as it is.
        if (ticked) SelectOption(f.Ot, f.RPT);
        f.Frame2.Visible = ticked;
        f.Lex.Visible = !ticked;
        f.txtFilter.Visible = !ticked;
        f.Label5.Visible = !ticked;
        f.Frame4.Visible = ticked;
    });
}

namespace {

// The outputs, in the order of OutputKind: a word of the entry of "Generate
// For", the maker of a run's target, and the set-up of the output's frame.
struct OutputEntry {
    const char* word;
    OutputKind kind;
    std::shared_ptr<CodeTarget> (*make)(ProgramState&);
    void (*select)(ProgramState&);
};
constexpr OutputEntry kOutputs[] = {
    {"PRONTO", OutputKind::Pronto, MakeProntoTarget, SelectProntoOutput},
    {"ONLY", OutputKind::SlinkeRaw, MakeSlinkeRawTarget, SelectNirvisTxOnly},
    {"TX/RX", OutputKind::SlinkeCdj, MakeSlinkeCdjTarget, SelectNirvisTxRx},
    {"LEOPARD", OutputKind::Adi, MakeAdiTarget, ShowAdiOptions},
    {"EXPORT", OutputKind::Export, MakeExportTarget, SelectExportOutput},
};
constexpr bool KeyedByKind() {
    for (size_t i = 0; i < std::size(kOutputs); ++i)
        if (static_cast<size_t>(kOutputs[i].kind) != i) return false;
    return true;
}
static_assert(KeyedByKind() && std::size(kOutputs) == kOutputKinds);

const OutputEntry& EntryOf(OutputKind kind) { return kOutputs[static_cast<size_t>(kind)]; }

}  // namespace

std::shared_ptr<CodeTarget> RunTarget(ProgramState& state) {
    std::shared_ptr<CodeTarget>& target = state.Run.Of(state.Output);
    if (!target) target = EntryOf(state.Output).make(state);
    return target;
}

void ShowTargetFrame(F& f, Frame& frame) {
    for (Frame* each : {&f.DBI, &f.Slnk, &f.ADI, &f.Exp}) each->Visible = each == &frame;
}

void SelectOutput(ProgramState& state, int entry) { kOutputs[entry].select(state); }

void Output_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const std::string choice = UpperCase(state.F.Output.Text());
        // An entry containing none of the words leaves the output as it was.
        for (size_t i = 0; i < std::size(kOutputs); ++i) {
            if (choice.find(kOutputs[i].word) != std::string::npos) {
                SelectOutput(state, static_cast<int>(i));
                return;
            }
        }
    });
}

bool InputChosen(ProgramState& state, Host& host) {
    const F& f = state.F;
    const char* missing = nullptr;
    if (!f.Autogen.Value && f.Lex.ListIndex < 0)
        missing = "No Device File has been selected,\nand not set to Auto Generate";
    else if (f.Autogen.Value && f.format.Text.empty())
        missing = "Auto Generate Selected and No Format has been selected";
    if (missing == nullptr && DeviceFormatFound(state, host)) return true;
    if (missing != nullptr) host.MsgBox(missing);
    ShowRunRefused(state);
    return false;
}

void ShowDeviceInfo(ProgramState& state, Host& host) {
    F& f = state.F;
    const ProtocolDef& protocol = state.ProtocolDef;
    f.txtcarrier.Text = std::to_string(protocol.Frequency) + ".00";
    f.TxtZero.Text = std::to_string(protocol.ZeroOn) + " " + std::to_string(protocol.ZeroOff);
    f.TxtOne.Text = std::to_string(protocol.OneOn) + " " + std::to_string(protocol.OneOff);
    f.TxtRpt.Text = std::to_string(protocol.RepeatCount);
    f.ADIdescr.Text = f.MFG.Text + "-" + f.Model.Text;

    // The view is consumed item by item while OnceForm stays whole; a form with a single item has
    // it as both first and last.
    std::string_view items = protocol.OnceForm;
    const std::string first = GetToken(items, ",");
    std::string last = first;
    while (!items.empty()) last = GetToken(items, ",");

    // An item in brackets is raw text, one with a colon names a label, and any other leaves its
    // field empty.
    if (!first.empty() && first[0] == '[')
        f.TxtStart.Text = ExpandRawText(protocol, host, Inner(first));
    else if (first.find(':') != std::string::npos)
        f.TxtStart.Text = ItemText(protocol, first);
    else
        f.TxtStart.Text.clear();

    // A last item like the first is expanded (and any problem told) once.
    if (!last.empty() && last[0] == '[')
        f.txtStop.Text = last == first ? f.TxtStart.Text : ExpandRawText(protocol, host, Inner(last));
    else if (last.find(':') != std::string::npos)
        f.txtStop.Text = ExpandRawText(protocol, host, ItemText(protocol, last));
    else
        f.txtStop.Text.clear();
}

}  // namespace corvale
