#include "defs/Subroutines.h"
#include "formats/WriterSupport.h"
#include "formats/esphome/EspHome.h"
#include "formats/prontohex/ProntoHex.h"
#include "formats/smartir/SmartIr.h"

namespace corvale {

namespace {

// A YAML double-quoted string of a key's name (UTF-8, as YAML is).
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : Utf8(formats::LineName(name))) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// One template button a key, its on_press sending the action made by
// `action` (the lines after "on_press:").
class EspHomeWriter : public formats::TextWriter {
public:
    using Action = std::function<std::string(const KeySignal& key, std::string& text)>;

    EspHomeWriter(const KeyRemote& remote, Action action, Sink sink) : TextWriter(std::move(sink)), action_(action) {
        text_ = "# " + Utf8(formats::WrittenName(remote.Manufacturer + " " + remote.Model)) +
                ": one button per key, sent by the remote_transmitter.\nbutton:\n";
    }

    std::string Add(const KeySignal& key) override {
        std::string action;
        if (std::string problem = action_(key, action); !problem.empty()) return problem;
        text_ += "  - platform: template\n    name: ";
        text_ += Quoted(names_.Take(Utf8(formats::LineName(key.Name))));
        text_ += "\n    on_press:\n";
        text_ += action;
        Added();
        return {};
    }

private:
    Action action_;
    formats::UniqueNames names_{false};  // of the buttons
};

}  // namespace

std::string EspHomeRawList(const std::vector<int32_t>& durations) {
    formats::Durations joined;
    std::string out = "[";
    for (const int32_t d : formats::Alternating(durations, joined)) {
        if (out.size() > 1) out += ", ";
        formats::AppendNumber(out, d);
    }
    return out + "]";
}

std::unique_ptr<SignalWriter> MakeEspHomeRawWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink) {
    const int32_t frequency = remote.Frequency;
    if (smartIr) {
        // SmartIR's ESPHome controller hands the list to a service of the
        // node that sends it by transmit_raw; the node's YAML gives the carrier.
        return MakeSmartIrWriter(
            remote, {"ESPHome", "Raw"},
            [](const KeySignal& key, std::string& problem) {
                if (!formats::HasMark(RawPart(key))) {
                    problem = formats::NoMark(key);
                    return std::string();
                }
                return EspHomeRawList(RawPart(key));
            },
            std::move(sink));
    }
    return std::make_unique<EspHomeWriter>(
        remote,
        [frequency](const KeySignal& key, std::string& action) {
            if (!formats::HasMark(RawPart(key))) return formats::NoMark(key);
            if (!CarrierInRange(frequency)) return formats::CarrierLeftOut(key, frequency);
            action =
                "      - remote_transmitter.transmit_raw:\n          carrier_frequency: " + std::to_string(frequency) +
                "Hz\n          code: " + EspHomeRawList(RawPart(key)) + "\n";
            return std::string();
        },
        std::move(sink));
}

std::unique_ptr<SignalWriter> MakeEspHomeProntoWriter(const KeyRemote& remote, bool, SignalWriter::Sink sink) {
    // The key's code as the Pronto hex export writes it, its words only;
    // ESPHome sends learned codes (0000) alone, so never the short forms.
    KeyRemote form = remote;
    form.Keys.clear();
    form.Short.reset();
    return std::make_unique<EspHomeWriter>(
        remote,
        [form](const KeySignal& key, std::string& action) {
            std::string line;
            auto pronto = MakeProntoHexWriter(form, false, [&](std::string_view text) { line += text; });
            std::string problem = pronto->Add(key);
            if (!problem.empty()) return problem;
            pronto->Finish();
            const size_t words = line.find(": ") + 2;
            action = "      - remote_transmitter.transmit_pronto:\n          data: \"" +
                     line.substr(words, line.size() - words - 1) + "\"\n";
            return std::string();
        },
        std::move(sink));
}

}  // namespace corvale
