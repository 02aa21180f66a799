#include "pronto/Pronto.h"

#include <cmath>
#include <cstdlib>

#include "defs/Subroutines.h"
#include "details/Details.h"
#include "pronto/DBaccess.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

// The carrier value stored for a frequency word: the word less a step that
// grows with it.
int16_t ReducedWord(int16_t w) {
    if (w > 248) return static_cast<int16_t>(w - 9);
    if (w > 220) return static_cast<int16_t>(w - 8);
    if (w > 192) return static_cast<int16_t>(w - 7);
    if (w > 165) return static_cast<int16_t>(w - 6);
    if (w > 137) return static_cast<int16_t>(w - 5);
    if (w > 110) return static_cast<int16_t>(w - 4);
    if (w > 82) return static_cast<int16_t>(w - 3);
    if (w > 55) return static_cast<int16_t>(w - 2);
    if (w > 27) return static_cast<int16_t>(w - 1);
    return w;
}

void ShowStatus(ProgramState& state) {
    const IRCodeRecord& r = state.IRCodeRecord;
    state.F.status.Text =
        "Function=" + r.Label + " (" + std::to_string(r.ButtonID) + "," + std::to_string(r.FunctionID) + ")";
}

void SaveCurrentCode(ProgramState& state, Host& host) {
    const F& f = state.F;
    SaveIRCode(state, host, state.IRCodeRecord, f.Model.Text, f.DvcTypeList.Text, f.DvcMfglist.Text);
}

}  // namespace

std::string ZeroPad(int64_t n, int digits) {
    std::string text = std::to_string(n < 0 ? -n : n);
    if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
    return (n < 0 ? "-" : "") + text;
}

int16_t FrequencyWord(int32_t frequency) { return ToInteger(1e6 / (frequency * kProntoClockUnit)); }

float EffectiveCarrier(int32_t frequency) {
    return static_cast<float>(1e6 / (FrequencyWord(frequency) * kProntoClockUnit));
}

int16_t CarrierWord(int32_t frequency) {
    if (frequency <= 0) return 0;
    return ReducedWord(FrequencyWord(frequency));
}

void EncodeProntoCode(ProgramState& state, Host& host, const std::string& protocolName) {
    IRCodeRecord& r = state.IRCodeRecord;
    const BurstSequence& sequence = state.CurrentSequence;
    const int32_t frequency = state.ProtocolDef.Frequency;
    if (r.Label.empty()) r.Label = ZeroPad(state.Codes.CurrentFunction, 3);

    // A carrier the frequency word cannot hold gives no code; the run goes on.
    bool usable = frequency > 0;
    if (usable) {
        try {
            FrequencyWord(frequency);
        } catch (const OverflowError&) {
            usable = false;
        }
    }
    if (!usable) {
        host.MsgBox("The protocol " + protocolName + " has no carrier frequency a Pronto code can hold (" +
                    std::to_string(frequency) + " Hz); the key " + r.Label + " is not stored");
        return;
    }

    ShowStatus(state);
    r.Details = "0x0000";
    host.ProcessEvents();
    // The cycle counts use the unreduced word; the stored carrier is reduced.
    const float period = static_cast<float>(1e6 / static_cast<double>(EffectiveCarrier(frequency)));
    r.Carrier = CarrierWord(frequency);
    r.OnceCounter = ToInteger(sequence.OnceLength / 2.0);
    r.RepeatCounter = ToInteger(sequence.RepeatLength / 2.0);
    r.IRcode.clear();
    for (int i = 1; i <= sequence.Length; ++i)
        r.IRcode += std::to_string(ToLong(std::abs(static_cast<double>(sequence.Durations[i])) / period)) + " ";
    if (state.F.Check1.Value) ShowCodeDetails(state, host, protocolName);
    SaveCurrentCode(state, host);
}

void EncodeRC5RC6Code(ProgramState& state, Host& host, const KeyEntry& key, const std::string& protocolName) {
    IRCodeRecord& r = state.IRCodeRecord;
    const F& f = state.F;
    r.Label = key.Label;
    const int n = static_cast<int>(key.OnceCodes.size()) - 1;
    r.OnceCounter = ToInteger(n);
    r.Details = "0x" + std::to_string((protocolName == "RC5" ? 5000 : 6000) + n - 1);
    r.RepeatCounter = 0;
    r.Carrier = 0;
    r.IRcode.clear();
    for (int j = 1; j <= n; ++j) {
        const KeyCode& code = key.OnceCodes[j];
        const std::string pair = "(" + std::to_string(code.DeviceCode) + "," + std::to_string(code.FunctionCode) + ")";
        if (j == 1)
            r.FullText = f.DvcMfglist.Text + "-" + f.Model.Text + " " + pair;
        else
            r.FullText += "-" + pair;
        r.FunctionID = code.DeviceCode;
        r.ButtonID = code.FunctionCode;
        r.IRcode += ZeroPad(code.DeviceCode, 2) + " " + ZeroPad(code.FunctionCode, 2) + " ";
    }
    r.IRcode = Trim(r.IRcode);
    if (r.Label.empty()) r.Label = ZeroPad(state.Codes.CurrentFunction, 3);
    ShowStatus(state);
    SaveCurrentCode(state, host);
}

void ListProntoCode(ProgramState& state) {
    DBG& d = state.DBG;
    const IRCodeRecord& r = state.IRCodeRecord;
    const bool hex = d.HexOPT.Value;
    std::string codes = r.IRcode;
    std::string& list = d.BurstList.Text;
    list = "0000 " + FormatListValue(std::to_string(CarrierWord(state.ProtocolDef.Frequency)), hex) +
           FormatListValue(d.ONC.Caption, hex) + FormatListValue(d.RPT.Caption, hex) + "\r\n";
    const int words = (r.OnceCounter + r.RepeatCounter) * 2;
    for (int i = 0; i < words; ++i) list += FormatListValue(GetToken(codes, " "), hex);
}

void ListRawBursts(ProgramState& state) {
    const BurstSequence& sequence = state.CurrentSequence;
    std::string& list = state.DBG.BurstList.Text;
    list.clear();
    for (int i = 1; i <= sequence.Length; ++i) {
        const int32_t d = sequence.Durations[i];
        list += ZeroPad(d, 4) + " ";
        // A long duration ends a block; an empty line follows.
        if (std::abs(static_cast<int64_t>(d)) > 9999) list += "\r\n\r\n";
    }
}

std::string FormatListValue(std::string text, bool hex) {
    const double number = LeadingValue(GetToken(text, " "));
    if (hex) return Hex4(number) + " ";
    return ZeroPad(ToLong(number), 4) + " ";
}

std::string Hex4(double number) {
    // The low four digits; a negative number shows its two's complement.
    uint32_t v = static_cast<uint32_t>(ToLong(number));
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text.insert(0, UpperCase(NibbleToHex(static_cast<int>(v % 16))));
        v /= 16;
    }
    return text;
}

}  // namespace corvale
