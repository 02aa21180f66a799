#include "export/Export.h"

namespace corvale {

const ForeignFormat* ExportFormatNamed(const std::string& word) {
    for (const ForeignFormat& format : ForeignFormats())
        if (format.MakeWriter != nullptr && (word == format.Word || word == format.Entry)) return &format;
    return nullptr;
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

namespace {

// "a, b or c".
std::string Listed(const std::vector<const char*>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ").append(words[i]);
    return text;
}

}  // namespace

const std::string& ExportFormatWords() {
    static const std::string kWords = [] {
        std::vector<const char*> words;
        for (const ForeignFormat& format : ForeignFormats())
            if (format.MakeWriter != nullptr) words.push_back(format.Word);
        return Listed(words);
    }();
    return kWords;
}

const std::string& SmartIrFormatWords() {
    static const std::string kWords = [] {
        std::vector<const char*> words;
        for (const ForeignFormat& format : ForeignFormats())
            if (format.MakeWriter != nullptr && format.SmartIr) words.push_back(format.Word);
        return Listed(words);
    }();
    return kWords;
}

std::string WriteExport(const KeyRemote& device, const ForeignFormat& format, bool smartIr,
                        std::vector<std::string>* leftOut) {
    return WriteFormat(device, format, smartIr, leftOut);
}

}  // namespace corvale
