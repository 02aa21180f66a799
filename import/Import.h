// Codes users already hold (Pronto hex, Flipper .ir files, lircd.conf
// remotes), read by the foreign formats' readers (formats/), made into
// devices of the library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/DeviceText.h"
#include "defs/Protocol.h"
#include "formats/Formats.h"
#include "formats/irp/Irp.h"
#include "host/Files.h"

namespace corvale {

class Decoder;
struct LearnedRecogniser;

struct ImportOptions {
    std::string Library;
    std::string Manufacturer, Type, Model;  // override the file's own when given
    // Learned keys stay durations; else each one a protocol of the library
    // sends is written as that protocol's key.
    bool KeepRaw = false;
};

struct ImportResult {
    std::vector<std::string> Written;   // paths of the files written
    std::vector<std::string> Messages;  // one line each
    int FailedFiles = 0;
    int LearnedKeys = 0, RecognisedKeys = 0;  // keys read as durations, and those written as a protocol's
};

// "3 of 5 learned keys recognised"; empty when no key was learned.
std::string RecognisedSummary(const ImportResult& result);

// Told the path of each file once it is in the library.
using WrittenFile = std::function<void(const std::string& path)>;

// Writes the remotes of one file into the library; never overwrites a file.
// The library is held (flock on its folder) while the writer lives, so that
// two imports at once choose their names one after the other.
class LibraryWriter {
public:
    // With a recogniser, the learned keys it recognises are written as keys
    // of their protocols.
    explicit LibraryWriter(std::string library, WrittenFile written = {},
                           const LearnedRecogniser* recogniser = nullptr);
    void Write(const std::vector<KeyRemote>& remotes, const ImportOptions& options, const std::string& source,
               ImportResult& result, ImportMessages& messages);
    // The text of the library's protocol of a name (any case); nothing when
    // there is none.
    std::optional<std::string> ProtocolText(const std::string& name) const;
    // A protocol file for each IRP text the language can say; each other
    // one, and each of a name the library has, named with the reason.
    void WriteProtocols(const std::vector<IrpProtocol>& protocols, ImportResult& result, ImportMessages& messages);

private:
    class Staged;
    struct Protocol {
        std::string Text;
        bool OnDisk = false;  // false: chosen for a device not written yet
    };

    // A free name of `base` and its number (1 for the name itself, then 2 ...).
    std::string NewFileName(const std::string& base, const std::string& extension, int* number = nullptr);
    std::string ProtocolFor(const ProtocolFile& protocol);
    // The keys of one device: of one FORMAT, or (empty) of one learned carrier.
    struct Group {
        std::string Format;
        int32_t Carrier = 0;  // 0: not known
        std::vector<const KeySignal*> Keys;
    };
    std::vector<Group> Grouped(const KeyRemote& remote, const std::string& ownProtocol);
    // A key's protocol as the library names it (a remote's own one as chosen).
    static std::string FormatOf(const KeySignal& key, const KeyRemote& remote, const std::string& ownProtocol);
    // The carrier of a key (0: not known).
    int32_t CarrierOf(const KeySignal& key, const KeyRemote& remote, const std::string& ownProtocol);
    void AddProtocol(const std::string& key, const std::string& text, bool onDisk);
    // Writes a device file, under the `name` chosen for it, and the protocol
    // it names when that is not in the library yet: both whole or neither.
    void WriteDevice(const std::string& name, const std::string& base, const std::string& format,
                     const std::string& content, ImportResult& result);
    // Puts a staged file in place under a free name; never over a file.
    std::string Place(Staged& file);
    [[noreturn]] void Fail(const std::string& path, int error);

    // The remote with each learned key the decoder recognises made a key of
    // its protocol.
    KeyRemote Recognised(const KeyRemote& remote, ImportResult& result) const;

    std::string library_;
    WrittenFile written_;
    const LearnedRecogniser* recogniser_ = nullptr;
    FileLock hold_;                                        // the library's folder, locked
    std::vector<std::string> taken_;                       // file names in lower case, sorted
    std::unordered_map<std::string, int> nextFile_;        // lower-case name -> next number to try
    std::unordered_map<std::string, Protocol> protocols_;  // normalised name -> its file
    std::unordered_map<std::string, int> nextProtocol_;    // normalised name -> next number to try
    // A protocol file's text after its PROTOCOL line -> the names it is under.
    std::unordered_map<std::string, std::vector<std::string>> bodies_;
};

// A folder among the files stands for the IRDB CSV files (*.csv) in it and
// in its folders, in the order of their paths.
ImportResult ImportFiles(const ImportOptions& options, const std::vector<std::string>& files,
                         const WrittenFile& written = {});

// The protocols of a library and their decoder, made once for an import.
struct LearnedRecogniser {
    explicit LearnedRecogniser(const std::string& library);
    ~LearnedRecogniser();
    std::unordered_map<std::string, ProtocolDef> Protocols;  // by name as the decoder gives it
    std::unique_ptr<Decoder> Decode;
};

// The protocol of the learned keys on a carrier: each key line gives its
// durations (defs/DeviceText.h: LearnedKeyCodes).
std::string LearnedProtocolName(int32_t frequency);
ProtocolFile LearnedProtocol(int32_t frequency);

}  // namespace corvale
