#include "import/ReaderSupport.h"

namespace corvale {

std::vector<ImportedRemote> ReadLircdConf(const std::string&, const std::string&, ImportMessages& messages) {
    messages.Add(0, "lircd.conf files are not read yet");
    return {};
}

}  // namespace corvale
