// Codes users already hold (Pronto hex, Flipper .ir files, lircd.conf
// remotes) made into devices of the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

// One key as the library will hold it: either learned (its carrier and
// durations, signed microseconds) or a key line of a protocol.
struct ImportedKey {
    std::string Name;
    int32_t Frequency = 0;
    std::vector<int32_t> Once, Repeat;
    std::string Format;  // the protocol of a key line; empty for a learned key
    std::string Codes;   // the key line's text after "NAME="
};

// A protocol file written for one remote (lircd.conf timing).
struct ImportedProtocol {
    std::string Name;  // the PROTOCOL line's name
    std::string Text;  // every line after the PROTOCOL line
};

struct ImportedRemote {
    std::string Manufacturer, Type, Model;
    std::string Source;       // how the file was read, for the device file's comment
    std::string ExtraHeader;  // header lines the key lines need (NUMBERBASE ...)
    ImportedProtocol Protocol;
    std::vector<ImportedKey> Keys;
};

// What the readers report: a problem, its file and line. After the first
// hundred, one last line counts the others.
struct ImportMessages {
    std::string File;
    std::vector<std::string> Lines;
    size_t Unlisted = 0;
    void Add(int line, const std::string& problem);
};

// The largest number of durations of one key (once and repeat part together).
constexpr size_t kMaxKeyDurations = 1000;
constexpr size_t kMaxKeys = 10000;  // keys of one remote
// A longer duration cannot be summed a thousand times within 32 bits.
constexpr int32_t kMaxDuration = 2000000;

// Readers of the three formats; `path` names the file in messages and gives
// the Flipper header.
std::vector<ImportedRemote> ReadProntoHex(const std::string& text, const std::string& path, ImportMessages& messages);
std::vector<ImportedRemote> ReadFlipperFile(const std::string& text, const std::string& path, ImportMessages& messages);
std::vector<ImportedRemote> ReadLircdConf(const std::string& text, const std::string& path, ImportMessages& messages);

enum class ImportFormat { Unknown, ProntoHex, Flipper, Lircd };
ImportFormat RecogniseFormat(const std::string& text);

// Reads any of the three formats, recognised from the content.
std::vector<ImportedRemote> ReadImportFile(const std::string& text, const std::string& path, ImportMessages& messages);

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
    void Write(const std::vector<ImportedRemote>& remotes, const ImportOptions& options, const std::string& source,
               ImportResult& result, ImportMessages& messages);

private:
    std::string NewFileName(const std::string& base, const std::string& extension);
    std::string ProtocolFor(const ImportedProtocol& protocol, ImportResult& result);
    // Writes a new file of a free name; never one that exists.
    void WriteFile(const std::string& base, const std::string& extension, const std::string& content,
                   ImportResult& result);

    std::string library_;
    std::vector<std::string> taken_;                              // file names in lower case, sorted
    std::vector<std::pair<std::string, std::string>> protocols_;  // normalised name, file text
};

ImportResult ImportFiles(const ImportOptions& options, const std::vector<std::string>& files);

// A key name the device-file syntax can hold, recognisably the same.
std::string MendName(const std::string& name);

// Learned durations as a key line's text: "n, O=[...], R=[...]".
std::string LearnedKeyCodes(int number, const std::vector<int32_t>& once, const std::vector<int32_t>& repeat);
ImportedProtocol LearnedProtocol(int32_t frequency);

}  // namespace corvale
