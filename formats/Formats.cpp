#include "formats/Formats.h"

#include "formats/WriterSupport.h"
#include "formats/broadlink/Broadlink.h"
#include "formats/esphome/EspHome.h"
#include "formats/flipper/Flipper.h"
#include "formats/globalcache/GlobalCache.h"
#include "formats/lircd/Lircd.h"
#include "formats/prontohex/ProntoHex.h"
#include "formats/smartir/SmartIr.h"
#include "formats/tasmota/Tasmota.h"

namespace corvale {

namespace {

constexpr size_t kMaxMessages = 100;  // of one file

}  // namespace

std::string CarrierRange() {
    return "between " + std::to_string(kMinCarrier) + " and " + std::to_string(kMaxCarrier) + " Hz";
}

void ImportMessages::Add(int line, const std::string& problem) {
    if (Lines.size() < kMaxMessages) {
        Lines.push_back(line > 0 ? File + ", line " + std::to_string(line) + ": " + problem : File + ": " + problem);
        return;
    }
    ++Unlisted;
    const std::string count = File + ": " + std::to_string(Unlisted) +
                              (Unlisted == 1 ? " more problem is not listed" : " more problems are not listed");
    if (Lines.size() == kMaxMessages)
        Lines.push_back(count);
    else
        Lines.back() = count;
}

// The table, in the order of the export frame's list and of the --to words,
// which are made from it; of two formats as sure of a text, the earlier is
// taken. Adding a format takes its folder under formats/ (built as it is)
// and its entry here with its header's include, nothing else: the command
// line, the export frame and its run, and the import's recognition all go
// by the table. Only the prose that describes the formats (the commands'
// descriptions, the import's message for a file of none, README) names them
// by hand; and a format that writes a code in some form other than the
// durations and KeySignal's forms needs that form added to KeySignal.
const std::vector<ForeignFormat>& ForeignFormats() {
    static const std::vector<ForeignFormat> kFormats = {
        {"lircd", "LIRC lircd.conf", "lircd.conf Files (*.conf)|*.conf", false, false, RecogniseLircd, ReadLircdConf,
         MakeLircdWriter},
        {"flipper", "Flipper Zero .ir", "Flipper IR Files (*.ir)|*.ir", false, true, RecogniseFlipper, ReadFlipperFile,
         MakeFlipperWriter},
        {"broadlink", "Broadlink (base64)", "Text Files (*.txt)|*.txt", true, false, RecogniseBroadlink, ReadBroadlink,
         MakeBroadlinkWriter},
        {"pronto-hex", "Pronto hex text", "Text Files (*.txt)|*.txt", false, false, RecogniseProntoHex, ReadProntoHex,
         MakeProntoHexWriter},
        {"home-assistant", "Home Assistant (b64:)", "Text Files (*.txt)|*.txt", false, false, nullptr, ReadBroadlink,
         MakeHomeAssistantWriter},
        {"esphome", "ESPHome transmit_raw (YAML)", "YAML Files (*.yaml)|*.yaml", true, false, RecogniseEspHome,
         ReadEspHome, MakeEspHomeRawWriter},
        {"esphome-pronto", "ESPHome transmit_pronto (YAML)", "YAML Files (*.yaml)|*.yaml", false, false, nullptr,
         ReadEspHome, MakeEspHomeProntoWriter},
        {"tasmota", "Tasmota IRsend raw", "Text Files (*.txt)|*.txt", true, false, RecogniseTasmota, ReadTasmota,
         MakeTasmotaWriter},
        {"tasmota-compact", "Tasmota IRsend raw, compact", "Text Files (*.txt)|*.txt", true, false, nullptr,
         ReadTasmota, MakeTasmotaCompactWriter},
        {"globalcache", "Global Cache sendir", "Text Files (*.txt)|*.txt", false, false, RecogniseGlobalCache,
         ReadGlobalCache, MakeGlobalCacheWriter},
        // Read only: Home Assistant's stored Broadlink codes, and SmartIR's
        // files (written by the formats whose controllers SmartIR has).
        {"home-assistant-codes", "", "", false, false, RecogniseHomeAssistantCodes, ReadHomeAssistantCodes, nullptr},
        {"smartir", "", "", false, false, RecogniseSmartIr, ReadSmartIr, nullptr},
    };
    return kFormats;
}

const ForeignFormat* RecogniseFormat(const std::string& text) {
    if (text.find('\0') != std::string::npos) return nullptr;
    const ForeignFormat* best = nullptr;
    int sure = 0;
    for (const ForeignFormat& format : ForeignFormats()) {
        const int own = format.Recognise != nullptr ? format.Recognise(text) : 0;
        if (own > sure) {
            best = &format;
            sure = own;
        }
        if (sure == 2) break;  // a header naming the format: nothing is surer
    }
    return best;
}

std::vector<KeyRemote> ReadImportFile(const std::string& text, const std::string& path, ImportMessages& messages) {
    if (const ForeignFormat* format = RecogniseFormat(text)) return format->Read(text, path, messages);
    messages.Add(0,
                 "is neither a Flipper .ir file, a lircd.conf, Pronto hex codes, Broadlink codes, Home Assistant's "
                 "stored codes, a SmartIR file, ESPHome YAML, Tasmota IRsend lines nor Global Cache sendir lines");
    return {};
}

std::string WriteFormat(const KeyRemote& remote, const ForeignFormat& format, bool smartIr,
                        std::vector<std::string>* leftOut) {
    return formats::WriteWhole(
        remote, [&](SignalWriter::Sink sink) { return format.MakeWriter(remote, smartIr, sink); }, leftOut);
}

}  // namespace corvale
