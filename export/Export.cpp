#include "export/Export.h"

namespace corvale {

std::optional<ExportFormat> ExportFormatNamed(const std::string& word) {
    for (const ForeignFormat& format : ForeignFormats())
        if (format.MakeWriter != nullptr && (word == format.Word || word == format.Entry)) return format.Export;
    return std::nullopt;
}

const std::vector<std::string>& ExportFormatEntries() {
    static const std::vector<std::string> kEntries = [] {
        std::vector<std::string> entries;
        for (const ForeignFormat& format : ForeignFormats())
            if (format.MakeWriter != nullptr) entries.push_back(format.Entry);
        return entries;
    }();
    return kEntries;
}

std::string WriteExport(const KeyRemote& device, ExportFormat format, bool smartIr) {
    return WriteFormat(device, format, smartIr);
}

}  // namespace corvale
