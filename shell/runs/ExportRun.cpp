#include "shell/runs/ExportRun.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "defs/DeviceText.h"
#include "defs/Subroutines.h"
#include "details/Details.h"
#include "formats/WriterSupport.h"
#include "formats/flipper/FlipperProtocols.h"
#include "formats/prontohex/ShortPronto.h"
#include "host/Files.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/RunGuard.h"

namespace corvale {

namespace {

constexpr int32_t kRawCarrier = 38000;
constexpr const char* kNoneWritten = "None of the keys could be written; nothing is exported";

void SetPart(std::vector<int32_t>& part, const BurstSequence& sequence, int from, int count) {
    part.assign(sequence.Durations.begin() + 1 + from, sequence.Durations.begin() + 1 + from + count);
}

void AppendNumber(std::string& out, int32_t value) {
    char buffer[12];
    out.append(buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

bool OwnProtocol(const ProgramState& state, const KeyCode& code) {
    return code.Protocol.empty() || Normalize(code.Protocol) == Normalize(state.ProtocolDef.ProtocolName);
}

// The Flipper entry that sends the key's durations, found by decoding them
// against the Flipper's protocols: the firmware sends its press, then one
// frame while the button is held, so a key's press must be as many frames
// as the entry's (a key that gives its hold, one frame of it).
std::optional<FlipperMessage> DecodedFlipperMessage(const Decoder& twins, const KeySignal& key, int32_t frequency) {
    Capture whole{frequency, key.Once};
    whole.Durations.insert(whole.Durations.end(), key.Repeat.begin(), key.Repeat.end());
    if (!CaptureProblem(whole.Durations).empty()) return std::nullopt;
    const DecodeResult decoded = twins.Decode(whole);
    std::optional<DecodeResult> press;
    for (const DecodeMatch& m : decoded.Matches) {
        if (!m.Exact) continue;
        std::vector<int> frames;
        if (key.Once.empty() || key.Repeat.empty()) {
            // A learned capture: all of it the press, or its first frame
            // the press and the rest what was held.
            frames = {m.Repeats + 1, 1};
        } else {
            if (!press) press = twins.Decode(Capture{frequency, key.Once});
            for (const DecodeMatch& p : press->Matches)
                if (p.Exact && p.Protocol == m.Protocol && p.Device == m.Device && p.Function == m.Function &&
                    p.Values == m.Values && m.Repeats == p.Repeats + 1)
                    frames = {p.Repeats + 1};
        }
        for (const int count : frames) {
            KeyCodes codes;
            codes.Once.push_back({"", m.Device, m.Function, count});
            codes.Repeat.push_back({"", m.Device, m.Function, 1});
            for (const auto& [label, value] : m.Values)
                if (label != "D" && label != "F") codes.Assignments.emplace_back(label, std::to_string(value));
            if (auto message = FlipperMessageOf(m.Protocol, KeyCodesText(codes))) return message;
        }
    }
    return std::nullopt;
}

}  // namespace

void ExportTarget::MakeKey(KeySignal& key, int k, const BurstSequence& sequence, const std::string& label) {
    const ProgramState& state = state_;
    const bool isKey = !state.F.Autogen.Value && k >= 1 && k < static_cast<int>(state.KeyTable.size());
    key.Name = isKey ? state.KeyTable[static_cast<size_t>(k)].Label : label;
    SetPart(key.Once, sequence, 0, sequence.OnceLength);
    SetPart(key.Repeat, sequence, sequence.OnceLength, sequence.RepeatLength);
    key.Flipper.reset();
    key.RcCode.reset();
    const std::string& protocol = state.ProtocolDef.ProtocolName;
    const bool rc = ShortProntoOf(protocol).has_value();
    const bool flipper = FlipperEntries.value_or(true);
    if (!isKey) {
        if (rc) key.RcCode = {{state.Codes.CurrentDevice, state.Codes.CurrentFunction}};
    } else if (rc || flipper) {
        // Only the codes of the device's own protocol have these forms.
        const KeyEntry& entry = state.KeyTable[static_cast<size_t>(k)];
        bool own = true;
        for (const KeyCode& code : entry.Codes) own = own && OwnProtocol(state, code);
        if (own && flipper && IsFlipperFormat(protocol)) key.Flipper = FlipperMessageOf(protocol, entry);
        if (own && rc && entry.OnceCount == 1) key.RcCode = {{entry.Codes[0].DeviceCode, entry.Codes[0].FunctionCode}};
    }
    if (flipper && !key.Flipper && formats::HasMark(RawPart(key))) {
        if (!twins_) {
            QuietHost host;
            std::vector<ProtocolDef> twins;
            for (ProtocolDef& p : ReadLibraryProtocols(state.DeviceLibraryPath, host))
                if (IsFlipperFormat(p.ProtocolName)) twins.push_back(std::move(p));
            twins_ = std::make_shared<const Decoder>(std::move(twins));
        }
        const int32_t frequency = state.F.format.Text == "RAW" && state.ProtocolDef.Frequency <= 0
                                      ? kRawCarrier
                                      : state.ProtocolDef.Frequency;
        key.Flipper = DecodedFlipperMessage(*twins_, key, frequency);
    }
}

void ExportTarget::Take(const Code& code, Host& host, int k, const std::string& formatName) {
    KeySignal& key = Device.Keys.emplace_back();
    MakeKey(key, k, code.Sequence, code.Label);
    // Written into the status line's own text, which keeps its room from key to key.
    std::string& status = state_.F.status.Text;
    status.assign("Function=").append(key.Name).append(" (");
    AppendNumber(status, code.ButtonID);
    status += ',';
    AppendNumber(status, code.FunctionID);
    status += ')';
    host.ShowProgress();
    if (state_.F.Check1.Value) ShowCodeDetails(state_, host, formatName);
}

namespace {

// What the file says of the device, from the protocol in force.
KeyRemote DeviceFields(const ProgramState& state) {
    const F& f = state.F;
    const ProtocolDef& protocol = state.ProtocolDef;
    KeyRemote device;
    device.Manufacturer = f.MFG.Text;
    device.Model = f.Model.Text;
    device.Type = f.Device.Text;
    // A RAW device names no carrier; its codes are taken as the usual 38 kHz.
    device.Frequency = f.format.Text == "RAW" && protocol.Frequency <= 0 ? kRawCarrier : protocol.Frequency;
    device.Short = ShortProntoOf(protocol.ProtocolName);
    // A Long's smallest value has no 32-bit length: it counts as the largest.
    auto length = [](int32_t d) { return static_cast<int32_t>(std::min<int64_t>(Magnitude(d), INT32_MAX)); };
    // A PPM protocol whose one and zero differ (the lircd.conf import's of a
    // pulse-distance remote) is tried as bits too: the fit checks every key.
    const bool split =
        length(protocol.OneOn) != length(protocol.ZeroOn) || length(protocol.OneOff) != length(protocol.ZeroOff);
    if (Normalize(protocol.Modulation) == "PWM" || (Normalize(protocol.Modulation) == "PPM" && split))
        device.Bits = BitTiming{length(protocol.OneOn), length(protocol.OneOff), length(protocol.ZeroOn),
                                length(protocol.ZeroOff)};
    const int32_t half = length(protocol.OneOn);
    if (Normalize(protocol.Modulation) == "PPM" && half > 0 && length(protocol.OneOff) == half &&
        length(protocol.ZeroOn) == half && length(protocol.ZeroOff) == half)
        device.HalfBit = half;
    return device;
}

}  // namespace

std::optional<DetailsListing> ExportTarget::Listing(bool) const {
    // The key on show as the chosen format writes it, in a file of its own.
    const ForeignFormat* format = ExportFormatNamed(state_.F.ExportFormat.Text());
    if (format == nullptr || Device.Keys.empty()) return DetailsListing{RawBurstListing(state_.CurrentSequence), false};
    KeyRemote device = DeviceFields(state_);
    device.Keys.push_back(Device.Keys.back());
    std::vector<std::string> leftOut;
    std::string text = WriteExport(device, *format, false, &leftOut);
    for (const std::string& message : leftOut) text += message + "\n";
    return DetailsListing{std::move(text), false};
}

namespace {

using KeyTaker = std::function<void(const KeySignal&)>;

// The export run. Each key goes to `take` as the driver makes it or,
// without one, into the device returned, by the window's run, which shows
// each key.
std::optional<KeyRemote> Collect(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                 const ForeignFormat* format, const KeyTaker* take) {
    F& f = state.F;
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range)) return std::nullopt;
    const std::shared_ptr<ExportTarget> target = BeginRun<ExportTarget>(state, OutputKind::Export);
    KeyRemote& device = target->Device;
    // However the run ends (stopped, refused, or a key that does not fit),
    // the keys it collected are not kept.
    struct Cleared {
        KeyRemote& device;
        ~Cleared() { device = KeyRemote{}; }
    } cleared{device};
    if (take == nullptr) {
        // Room for every key at once: thousands of them are not moved as they come.
        const int count = f.Autogen.Value ? range.Last - range.First + 1 : static_cast<int>(state.KeyTable.size()) - 1;
        device.Keys.reserve(static_cast<size_t>(std::max(0, count)));
    }
    // Only a Flipper file writes the Flipper's entries.
    if (format != nullptr && !format->FlipperEntries) target->FlipperEntries = false;
    StartRun(state);
    size_t taken = 0;
    KeySignal key;  // each key in turn
    if (take == nullptr)
        GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last);
    else
        GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last, [&](int k, Code& code) {
            target->MakeKey(key, k, code.Sequence, code.Label);
            (*take)(key);
            ++taken;
        });
    // A run refused or stopped on the way writes nothing.
    if (!state.RunCompleted || state.Ended) return std::nullopt;
    // The run may have loaded the protocol of an Auto Generate format.
    KeyRemote collected = DeviceFields(state);
    collected.Keys = std::move(device.Keys);
    if (collected.Keys.empty() && taken == 0) {
        host.MsgBox("No codes were generated; nothing is exported");
        return std::nullopt;
    }
    return collected;
}

}  // namespace

std::shared_ptr<CodeTarget> MakeExportTarget(ProgramState& state) { return std::make_shared<ExportTarget>(state); }

void SelectExportOutput(ProgramState& state) {
    F& f = state.F;
    ShowTargetFrame(f, f.Exp);
    f.Check1.Enabled = true;
    state.DBG.Skip.Visible = false;
    state.Output = OutputKind::Export;
    if (f.ExportFormat.ListIndex < 0) f.ExportFormat.ListIndex = 0;
    ProposeExportFile(state);
}

void ProposeExportFile(ProgramState& state) {
    F& f = state.F;
    if (f.MFG.Text.empty() && f.Model.Text.empty()) return;
    const std::string device = f.MFG.Text + "-" + f.Model.Text;
    const std::string current = Trim(f.ExportFile.Text);
    if (!current.empty() && current != state.ExportProposed && device == state.ExportNamedFor) return;
    const ForeignFormat* format = ExportFormatNamed(f.ExportFormat.Text());
    const std::string filter = (format != nullptr ? *format : ForeignFormats().front()).Filter;
    std::string folder = std::filesystem::path(current).parent_path().string();
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = home != nullptr && *home != '\0' ? home : state.ProgramFolder;
    }
    f.ExportFile.Text = WithFilterSuffix(JoinPath(folder, CleanFileName(device)), filter);
    state.ExportProposed = f.ExportFile.Text;
    state.ExportNamedFor = device;
}

std::string ProntoHexOfCode(ProgramState& state, Host& host) {
    ExportTarget target(state);
    target.FlipperEntries = false;
    KeyRemote device = DeviceFields(state);
    target.MakeKey(device.Keys.emplace_back(), state.CodeKey, state.CurrentSequence, state.IRCodeRecord.Label);
    std::vector<std::string> leftOut;
    std::string text = WriteExport(device, *ExportFormatNamed("pronto-hex"), false, &leftOut);
    for (const std::string& message : leftOut) host.MsgBox(message);
    return leftOut.empty() ? text : std::string();
}

void ExportFormat_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { ProposeExportFile(state); });
}

std::optional<KeyRemote> CollectExport(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                       const ForeignFormat* format) {
    return Collect(state, host, fields, format, nullptr);
}

bool RunExport(ProgramState& state, Host& host, const AutoGenerateFields& fields, const ForeignFormat& format,
               bool smartIr, const ExportWriter::Sink& sink) {
    // The writer starts with the first key: the run has its protocol then.
    std::optional<ExportWriter> writer;
    size_t written = 0;
    const KeyTaker take = [&](const KeySignal& key) {
        if (!writer) writer.emplace(DeviceFields(state), format, smartIr, sink);
        const std::string problem = writer->Add(key);
        if (problem.empty())
            ++written;
        else
            host.MsgBox(problem);
    };
    if (!Collect(state, host, fields, &format, &take)) return false;
    // Nothing has been handed on yet: a file of no key is no file.
    if (written == 0) {
        host.MsgBox(kNoneWritten);
        return false;
    }
    writer->Finish();
    return true;
}

std::optional<std::string> RunExport(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                     const ForeignFormat& format, bool smartIr) {
    std::string text;
    if (!RunExport(state, host, fields, format, smartIr, [&](std::string_view piece) { text += piece; }))
        return std::nullopt;
    return text;
}

void cmdExportFile_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        F& f = state.F;
        // Before a format is chosen, the first one's.
        const ForeignFormat* format = ExportFormatNamed(f.ExportFormat.Text());
        const std::string filter = (format != nullptr ? *format : ForeignFormats().front()).Filter;
        // The device's name is offered until a file has been chosen.
        const std::string initial = !Trim(f.ExportFile.Text).empty() ? f.ExportFile.Text
                                    : f.MFG.Text.empty()             ? std::string()
                                                                     : CleanFileName(f.MFG.Text + "-" + f.Model.Text);
        auto chosen = host.SaveFileDialog({filter, initial});
        if (chosen) {
            f.ExportFile.Text = WithFilterSuffix(*chosen, filter);
            state.ExportNamedFor = f.MFG.Text + "-" + f.Model.Text;
        }
    });
}

void cmdExportXqt_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        F& f = state.F;
        const ForeignFormat* format = ExportFormatNamed(f.ExportFormat.Text());
        if (format == nullptr) {
            host.MsgBox("No export format has been selected");
            return;
        }
        if (Trim(f.ExportFile.Text).empty()) {
            host.MsgBox("No export file has been chosen");
            return;
        }
        if (!InputChosen(state, host)) return;
        const std::string path = Trim(f.ExportFile.Text);
        // As the Slink-e run does, the window asks before a file is replaced.
        if (state.AskBeforeReplacing && FileExists(path) &&
            host.MsgBox(path + " Already exists\r\nDo you wish to write Over it?", MsgButtons::YesNo) !=
                MsgAnswer::Yes) {
            f.status.Text = path + " was kept; no export file written";
            f.ResultFolder.clear();
            f.cmdOpenFolder.Enabled = false;
            return;
        }
        WaitPointer wait(host);
        const auto device = CollectExport(state, host, AutoGenerateFieldsOf(state), format);
        // Only a complete run writes the file; a stopped one leaves it as it was.
        if (!device) {
            ShowRunResult(state, "no export file written", {});
            return;
        }
        std::vector<std::string> leftOut;
        const std::string text = WriteExport(*device, *format, false, &leftOut);
        for (const std::string& message : leftOut) host.MsgBox(message);
        const size_t written = device->Keys.size() - leftOut.size();
        if (written == 0) {
            host.MsgBox(kNoneWritten);
            ShowRunResult(state, "no export file written", {});
            return;
        }
        WriteFileReplacing(path, text, "The export file");
        ShowRunResult(state, Counted(static_cast<int>(written), "key") + " written to " + path,
                      std::filesystem::path(path).parent_path().string());
    });
}

void CmdExportDone_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { EndProgram(state, host); });
}

}  // namespace corvale
