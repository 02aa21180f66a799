#include <string>

#include "defs/DeviceText.h"
#include "formats/flipper/Flipper.h"
#include "formats/lircd/Lircd.h"
#include "formats/prontohex/ProntoHex.h"
#include "import/Import.h"
#include "tests/fuzz/FuzzTargets.h"

namespace corvale::fuzz {

void Importers(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ImportMessages messages;
    messages.File = "fuzz";
    std::vector<KeyRemote> all = ReadProntoHex(text, "/fuzz/a/b.txt", messages);
    for (auto* reader : {ReadFlipperFile, ReadLircdConf, ReadImportFile}) {
        std::vector<KeyRemote> more = reader(text, "/fuzz/a/b.txt", messages);
        all.insert(all.end(), more.begin(), more.end());
    }
    // What the library would get: names and key lines.
    for (const KeyRemote& remote : all)
        for (const KeySignal& key : remote.Keys) {
            const std::string name = MendName(key.Name);
            if (key.Format.empty() && key.Once.size() + key.Repeat.size() > kMaxKeyDurations) __builtin_trap();
            const std::string line =
                name + "=" + (key.Format.empty() ? KeyCodesText(LearnedKeyCodes(1, key.Once, key.Repeat)) : key.Codes);
            if (line.find('\n') != std::string::npos) __builtin_trap();
        }
}

}  // namespace corvale::fuzz
