#include "shell/InputSelection.h"

#include <cmath>
#include <iterator>

#include "adi/AdiRun.h"
#include "defs/Subroutines.h"
#include "pronto/ProntoRun.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "slinke/SlinkeRun.h"

namespace corvale {

namespace {

// A label that refers to itself, directly or through others, stops here and
// contributes nothing.
constexpr int kMaxRawDepth = 16;

std::string ExpandRaw(const ProtocolDef& protocol, std::string text, int depth) {
    if (depth > kMaxRawDepth) return {};
    std::string result;
    std::string_view rest = text;
    while (true) {
        std::string token = GetToken(rest, " ");
        if (token.empty()) break;
        if (token[0] == '^') {
            result += token;
        } else if (IsNumberText(token)) {
            double value = LeadingValue(token);
            if (std::abs(value) < protocol.TimeBase) value *= protocol.TimeBase;
            result += ShortestDecimal(value);
        } else {
            const int index = FindDefine(protocol.Defines, token);
            if (index != 0) result += ExpandRaw(protocol, protocol.Defines[index].Text, depth + 1);
        }
        result += ' ';
    }
    return Trim(result);
}

// The text of the label named by a whole form item, or the empty text.
std::string ItemText(const ProtocolDef& protocol, const std::string& item) {
    const int index = FindDefine(protocol.Defines, item);
    return index != 0 ? protocol.Defines[index].Text : std::string();
}

std::string Inner(const std::string& item) {
    return item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string();
}

}  // namespace

std::string ExpandRawText(const ProtocolDef& protocol, std::string text) {
    return ExpandRaw(protocol, std::move(text), 0);
}

bool ChooseDevice(ProgramState& state, Host& host, const std::string& name) {
    F& f = state.F;
    ResetDefines(state.ProtocolDef.Defines);
    const bool read = LoadDeviceFile(state, host, name);
    f.txtdescr.Text = f.MFG.Text + "-" + f.Model.Text;
    f.Autogen.Value = false;
    f.Label5.Caption = "Device Selected";
    ShowDeviceInfo(state);
    return read;
}

void Lex_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const std::string name = state.F.Lex.Text();
        if (!name.empty()) ChooseDevice(state, host, name);
    });
}

void Autogen_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        F& f = state.F;
        const bool ticked = f.Autogen.Value;
        if (ticked) SelectOption(f.Ot, f.RPT);
        f.Frame2.Visible = ticked;
        f.Lex.Visible = !ticked;
        f.Label5.Visible = !ticked;
        f.Frame4.Visible = ticked;
    });
}

namespace {

// The outputs: a word of the entry of "Generate For", the flag it sets,
// and the output itself.
struct OutputEntry {
    const char* word;
    bool OutputTargetFlags::*flag;
    std::unique_ptr<CodeTarget> (*make)(ProgramState&);
};
constexpr OutputEntry kOutputs[] = {
    {"PRONTO", &OutputTargetFlags::PhilipsPronto, MakeProntoTarget},
    {"ONLY", &OutputTargetFlags::NirvisTxOnly, MakeSlinkeRawTarget},
    {"TX/RX", &OutputTargetFlags::NirvisTxRx, MakeSlinkeCdjTarget},
    {"LEOPARD", &OutputTargetFlags::AdiLeopard, MakeAdiTarget},
};

}  // namespace

std::unique_ptr<CodeTarget> TargetFor(ProgramState& state) {
    for (const OutputEntry& output : kOutputs)
        if (state.OutputTarget.*output.flag) return output.make(state);
    return MakeProntoTarget(state);
}

void ShowTargetFrame(F& f, Frame& frame) {
    for (Frame* each : {&f.DBI, &f.Slnk, &f.ADI}) each->Visible = each == &frame;
}

void SelectOutput(ProgramState& state, int entry) { kOutputs[entry].make(state)->SetUp(); }

void Output_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const std::string choice = UpperCase(state.F.Output.Text());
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
    if (!f.Autogen.Value && f.Lex.ListIndex < 0) {
        host.MsgBox("No Device File has been selected,\nand not set to Auto Generate");
        return false;
    }
    if (f.Autogen.Value && f.format.Text.empty()) {
        host.MsgBox("Auto Generate Selected and No Format has been selected");
        return false;
    }
    return DeviceFormatFound(state, host);
}

void ShowDeviceInfo(ProgramState& state) {
    F& f = state.F;
    const ProtocolDef& protocol = state.ProtocolDef;
    f.txtcarrier.Text = std::to_string(protocol.Frequency) + ".00";
    f.TxtZero.Text = std::to_string(protocol.ZeroOn) + " " + std::to_string(protocol.ZeroOff);
    f.TxtOne.Text = std::to_string(protocol.OneOn) + " " + std::to_string(protocol.OneOff);
    f.TxtRpt.Text = std::to_string(protocol.RepeatCount);
    f.ADIdescr.Text = f.MFG.Text + "-" + f.Model.Text;

    std::string_view items = protocol.OnceForm;
    const std::string first = GetToken(items, ",");
    std::string last = first;
    while (!items.empty()) last = GetToken(items, ",");

    if (!first.empty() && first[0] == '[')
        f.TxtStart.Text = ExpandRawText(protocol, Inner(first));
    else if (first.find(':') != std::string::npos)
        f.TxtStart.Text = ItemText(protocol, first);
    else
        f.TxtStart.Text.clear();

    if (!last.empty() && last[0] == '[')
        f.txtStop.Text = ExpandRawText(protocol, Inner(last));
    else if (last.find(':') != std::string::npos)
        f.txtStop.Text = ExpandRawText(protocol, ItemText(protocol, last));
    else
        f.txtStop.Text.clear();
}

}  // namespace corvale
