#include "shell/Generation.h"

#include <algorithm>
#include <cctype>

#include "defs/Subroutines.h"
#include "shell/Corvale.h"
#include "shell/InputSelection.h"
#include "shell/RunGuard.h"

namespace corvale {

namespace {

// Empty text is refused explicitly, because all_of is true for an empty range. Taking unsigned
// char keeps isxdigit defined for bytes above 127.
bool IsHexText(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// An Auto Generate run expands the protocol chosen in the format list.
bool PrepareAutoGenerate(ProgramState& state, Host& host, const std::string& formatName) {
    if (formatName == "RAW") {
        host.MsgBox("Auto Generate needs a protocol; the RAW format has no form to generate from");
        return false;
    }
    // The names are compared in normalized form, and a protocol that is already loaded is kept as
    // it is. LoadProtocol is called only for a different one.
    if (Normalize(formatName) == Normalize(state.ProtocolDef.ProtocolName)) return true;
    if (LoadProtocol(state, host, formatName)) return true;
    host.MsgBox("Format " + formatName + " is not in Device Library");
    return false;
}

// Reads the manufacturer from DvcMfglist, which Walk fills from MFG before it calls this.
// ExpandKey does no such copy and uses the text already there.
std::string DeviceName(const F& f) { return f.DvcMfglist.Text + "-" + f.Model.Text; }

// The code becomes the current one: its sequence and the key fields of the
// record, which the details window shows.
void AdoptCode(ProgramState& state, const Code& code) {
    state.CurrentSequence = code.Sequence;
    IRCodeRecord& record = state.IRCodeRecord;
    record = IRCodeRecord{};
    record.FunctionID = code.FunctionID;
    record.ButtonID = code.ButtonID;
    record.Label = code.Label;
    record.FullText = code.FullText;
}

}  // namespace

ExpansionOptions ExpansionOptionsFor(ProgramState& state) { return RunTarget(state)->Options(); }

AutoGenerateFields AutoGenerateFieldsOf(const ProgramState& state) {
    // What is left in the fields does not count for a run of the device's keys.
    if (!state.F.Autogen.Value) return {};
    return {state.F.DC.Text, state.F.FFC.Text, state.F.LFC.Text};
}

bool ReadAutoGenerateRange(const AutoGenerateFields& typed, Host& host, AutoGenerateRange& range) {
    struct Field {
        const char* name;
        const std::string& text;
        bool wide;
    } fields[] = {{"Device Code", typed.DeviceCode, true},
                  {"First Function Code", typed.First, false},
                  {"Last Function Code", typed.Last, false}};
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        // An empty field counts as 0; anything else must be a number.
        const std::string text = Trim(fields[i].text);
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (!text.empty() && !(hex ? IsHexText(text.substr(2)) : IsNumberText(text))) {
            host.MsgBox(std::string("The ") + fields[i].name + " " + fields[i].text +
                        " is not a number; the run does not start");
            return false;
        }
        try {
            const int32_t value = ParseNumber(fields[i].text, false);
            values[i] = fields[i].wide ? value : ToInteger(value);
        } catch (const OverflowError&) {
            const std::string field = std::string("The ") + fields[i].name + " " + fields[i].text;
            if (fields[i].wide)
                host.MsgBox(field + " does not fit a 32-bit number; the run does not start");
            else if (text[0] == '-')
                host.MsgBox(field + " is below -32768, the smallest function code; the run does not start");
            else
                host.MsgBox(field + " is above 32767, the largest function code; the run does not start");
            return false;
        }
    }
    range = {values[0], static_cast<int16_t>(values[1]), static_cast<int16_t>(values[2])};
    if (range.Last < range.First) {
        host.MsgBox("The Last Function Code " + std::to_string(range.Last) + " is below the First Function Code " +
                    std::to_string(range.First) + "; the run does not start");
        return false;
    }
    return true;
}

std::string Counted(int n, const std::string& one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// A run that neither completed nor was stopped, such as one refused for its format, returns early,
// so a message left in the status stays. If both flags are set, the text still begins with
// "Stopped: ".
void ShowRunResult(ProgramState& state, const std::string& what, const std::string& folder) {
    F& f = state.F;
    if (!state.RunCompleted && !state.StopRequested) return;
    f.status.Text = (state.StopRequested ? "Stopped: " : "") + what;
    f.ResultFolder = folder;
    f.cmdOpenFolder.Enabled = !folder.empty();
}

void ShowRunRefused(ProgramState& state) {
    StartRun(state);
    state.F.status.Text = "The run did not start";
}

int FunctionFieldWidth(const ProtocolDef& protocol) {
    int width = 0;
    for (const std::string& form : {protocol.OnceForm, protocol.RepeatForm}) {
        size_t start = 0;
        while (start <= form.size()) {
            size_t end = form.find_first_of(",;", start);
            if (end == std::string::npos) end = form.size();
            std::string item = Trim(form.substr(start, end - start));
            start = end + 1;
            if (!item.empty() && item[0] == '~') item = Trim(item.substr(1));
            const size_t colon = item.find(':');
            if (colon == std::string::npos || UpperCase(Trim(item.substr(0, colon))) != "F") continue;
            // Only a plain width tells; an offset or an expression leaves it open.
            const std::string bits = Trim(item.substr(colon + 1));
            if (bits.empty() || bits.size() > 2 ||
                !std::all_of(bits.begin(), bits.end(), [](unsigned char c) { return std::isdigit(c); }))
                return 0;
            width = std::max(width, std::stoi(bits));
        }
    }
    return width;
}

namespace {

// The domain declared for the label that stands for `word`, if any.
const ParameterDomain* CodeDomain(const ProtocolDef& protocol, const std::string& word) {
    const std::string label = CodeLabel(protocol, word);
    for (const ParameterDomain& domain : protocol.Domains)
        if (!label.empty() && domain.Label == label) return &domain;
    return nullptr;
}

// The Auto Generate fields against the protocol's domains of its codes.
bool RangeInDomains(const ProtocolDef& protocol, const AutoGenerateRange& range, Host& host) {
    const struct {
        const char* field;
        const char* word;
        int32_t value;
    } checks[] = {{"Device Code", "DEVICE", range.DeviceCode},
                  {"First Function Code", "FUNCTION", range.First},
                  {"Last Function Code", "FUNCTION", range.Last}};
    for (const auto& c : checks) {
        const ParameterDomain* domain = CodeDomain(protocol, c.word);
        if (domain == nullptr || (c.value >= domain->First && c.value <= domain->Last)) continue;
        host.MsgBox(std::string("The ") + c.field + " " + std::to_string(c.value) + " is outside the domain " +
                    DomainText(*domain) + " of " + protocol.ProtocolName + "; the run does not start");
        return false;
    }
    return true;
}

}  // namespace

bool FunctionRangeFits(const ProtocolDef& protocol, const AutoGenerateRange& range, Host& host) {
    const int width = FunctionFieldWidth(protocol);
    const int largest = width == 0 || width >= 15 ? 32767 : (1 << width) - 1;
    // A domain wider than the field says the field takes the value's low bits.
    const ParameterDomain* domain = CodeDomain(protocol, "FUNCTION");
    if (range.Last <= largest || (domain != nullptr && domain->Last > largest))
        return RangeInDomains(protocol, range, host);
    host.MsgBox("The Last Function Code " + std::to_string(range.Last) + " does not fit the " + std::to_string(width) +
                "-bit function field of " + protocol.ProtocolName + ": the largest is " + std::to_string(largest) +
                "; the run does not start");
    return false;
}

// Walk resets RunCompleted itself but not StopRequested, so without this call an old stop request
// would still mark the next result as stopped.
void StartRun(ProgramState& state) {
    state.StopRequested = false;
    state.RunCompleted = false;
    state.CodesWritten = 0;
    state.F.status.Text.clear();
    state.F.ResultFolder.clear();
    state.F.cmdOpenFolder.Enabled = false;
}

// Auto Generate passes at once, because it expands the format chosen in the list and not the
// device's own.
bool DeviceFormatFound(const ProgramState& state, Host& host) {
    if (state.F.Autogen.Value || state.MissingFormat.empty()) return true;
    host.MsgBox("Format " + state.MissingFormat + " is not in Device Library; the run does not start");
    return false;
}

// Keys count from 1: with four table entries, k from 1 to 3 names a key. Other values, and Auto
// Generate runs, take the label of the code last adopted into the state.
std::string CodeName(const ProgramState& state, int k) {
    const bool isKey = !state.F.Autogen.Value && k >= 1 && k < static_cast<int>(state.KeyTable.size());
    return isKey ? state.KeyTable[k].Label : state.IRCodeRecord.Label;
}

namespace {

// The walk of the window's input. Each code goes to `receive` as the driver
// makes it or, without one, is shown and adopted into the state and handed
// to `dispatch`, or without that to the run's target.
void Walk(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode, int16_t firstFunction,
          int16_t lastFunction, const CodeDispatch* dispatch, const CodeReceiver* receive) {
    F& f = state.F;
    RunGuard guard(f);
    // The details window stays up from one code to the next; it goes with
    // the run, however the run ends.
    struct DetailsHidden {
        DBG& dbg;
        ~DetailsHidden() { dbg.Visible = false; }
    } detailsHidden{state.DBG};
    state.RunCompleted = false;
    f.DvcMfglist.Text = f.MFG.Text;
    f.DvcTypeList.Text = f.Device.Text;
    f.DvcModelList.Text = f.Model.Text;
    state.SuffixAdjust = 0;

    const bool autogen = f.Autogen.Value;
    if ((autogen && !PrepareAutoGenerate(state, host, formatName)) ||
        (autogen && !FunctionRangeFits(state.ProtocolDef, {deviceCode, firstFunction, lastFunction}, host)) ||
        !DeviceFormatFound(state, host)) {
        f.status.Text = "The run did not start";
        return;
    }
    if (!autogen && f.format.Text != "RAW") {
        const std::string problem = KeyDomainProblem(state.ProtocolDef, state.KeyTable, host);
        if (!problem.empty()) {
            host.MsgBox(problem + "; the run does not start");
            f.status.Text = "The run did not start";
            return;
        }
    }
    const ProtocolLibrary library = LibraryOf(state);
    // One target takes the whole run, however the state's changes meanwhile.
    const std::shared_ptr<CodeTarget> target = RunTarget(state);
    Expansion x{state.ProtocolDef, state.Codes, library, target->Options(), DeviceName(f)};
    const int total =
        autogen ? std::max(0, lastFunction - firstFunction + 1) : static_cast<int>(state.KeyTable.size()) - 1;
    int done = 0;
    f.RunProgress.Maximum = total;
    f.RunProgress.Value = 0;
    // The driver looks at this before every code.
    bool stop = RunStopping(state);
    RunInput run{
        x,           state.KeyTable, f.format.Text,          autogen, {deviceCode, firstFunction, lastFunction},
        f.RPT.Value, f.Ot.Value,     target->TakesRawKeys(), stop};
    const CodeReceiver show = [&](int k, Code& code) {
        ++done;
        f.RunCount.Caption = std::to_string(done) + " of " + std::to_string(total);
        f.RunProgress.Value = done;
        AdoptCode(state, code);
        state.CodeKey = k;
        if (dispatch != nullptr)
            (*dispatch)(state, host, k, formatName);
        else
            target->Take(code, host, k, formatName);
        stop = RunStopping(state);
    };
    const bool completed = corvale::GenerateCodes(run, host, receive != nullptr ? *receive : show);
    f.RunCount.Caption.clear();
    f.RunProgress.Value = 0;
    state.RunCompleted = completed;
    // A raw run refused stops where it is; any other ends with the status cleared.
    if (completed || state.Ended) f.status.Text.clear();
}

}  // namespace

void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction) {
    Walk(state, host, formatName, deviceCode, firstFunction, lastFunction, nullptr, nullptr);
}

void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction, const CodeDispatch& dispatch) {
    // Exactly one of the two pointers is set in each overload. Walk dereferences `dispatch` only
    // when `receive` is null.
    Walk(state, host, formatName, deviceCode, firstFunction, lastFunction, &dispatch, nullptr);
}

void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction, const CodeReceiver& receive) {
    Walk(state, host, formatName, deviceCode, firstFunction, lastFunction, nullptr, &receive);
}

void ExpandKey(ProgramState& state, Host& host, int k) {
    const ProtocolLibrary library = LibraryOf(state);
    Expansion x{state.ProtocolDef, state.Codes, library, ExpansionOptionsFor(state), DeviceName(state.F)};
    // The checked at() throws for a k outside the table. A negative k is caught too, as the cast
    // turns it into a huge index.
    AdoptCode(state, ExpandKey(x, state.KeyTable.at(static_cast<size_t>(k)), host));
}

void ClearCurrentCode(ProgramState& state) {
    state.IRCodeRecord = IRCodeRecord{};
    state.CurrentSequence = BurstSequence{};
}

}  // namespace corvale
