// Codes users already hold (Pronto hex, Flipper .ir files, lircd.conf
// remotes), read by the foreign formats' readers (formats/), made into
// devices of the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defs/DeviceText.h"
#include "formats/Formats.h"

namespace corvale {

struct ImportOptions {
    std::string Library;
    std::string Manufacturer, Type, Model;  // override the file's own when given
};

struct ImportResult {
    std::vector<std::string> Written;   // paths of the files written
    std::vector<std::string> Messages;  // one line each
    int FailedFiles = 0;
};

// Writes the remotes of one file into the library; never overwrites a file.
class LibraryWriter {
public:
    explicit LibraryWriter(std::string library);
    void Write(const std::vector<KeyRemote>& remotes, const ImportOptions& options, const std::string& source,
               ImportResult& result, ImportMessages& messages);

private:
    std::string NewFileName(const std::string& base, const std::string& extension);
    std::string ProtocolFor(const ProtocolFile& protocol, ImportResult& result);
    // Writes a new file of a free name; never one that exists.
    void WriteFile(const std::string& base, const std::string& extension, const std::string& content,
                   ImportResult& result);

    std::string library_;
    std::vector<std::string> taken_;                              // file names in lower case, sorted
    std::vector<std::pair<std::string, std::string>> protocols_;  // normalised name, file text
};

ImportResult ImportFiles(const ImportOptions& options, const std::vector<std::string>& files);

// The protocol of the learned keys on a carrier: each key line gives its
// durations (defs/DeviceText.h: LearnedKeyCodes).
ProtocolFile LearnedProtocol(int32_t frequency);

}  // namespace corvale
