#include "import/Import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <unordered_set>

#include "defs/DeviceText.h"
#include "defs/ProtocolIndex.h"
#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "host/Files.h"

namespace corvale {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFileBytes = 64u << 20;

using formats::Lower;

// A library file being written: no listing takes the name (nor its
// extension). A protocol's is its device's with kProtocolPartial after it.
constexpr std::string_view kPartialPrefix = ".import.partial-";
constexpr std::string_view kProtocolPartial = "-protocol";

// Removes what a killed import left: its partial files, and a protocol it
// put in place for a device it did not. The protocol's partial file is then
// still a link to it, and the device's a link to nothing placed.
void RemoveLeftovers(const std::string& library) {
    std::vector<std::string> partials;
    std::error_code ec;
    for (fs::directory_iterator it(library, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(kPartialPrefix)) partials.push_back(it->path().string());
    // A protocol's partial file before its device's.
    std::stable_partition(partials.begin(), partials.end(),
                          [](const std::string& p) { return p.ends_with(kProtocolPartial); });
    for (const std::string& path : partials) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        FileLock leftover(fd);
        struct stat st {
        }, device{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
        const std::string devicePartial = path.substr(0, path.size() - kProtocolPartial.size());
        if (path.ends_with(kProtocolPartial) && st.st_nlink > 1 && ::lstat(devicePartial.c_str(), &device) == 0 &&
            device.st_nlink == 1) {
            for (fs::directory_iterator it(library, ec), end; !ec && it != end; it.increment(ec)) {
                struct stat placed {};
                if (it->path().string() != path && ::lstat(it->path().c_str(), &placed) == 0 &&
                    placed.st_dev == st.st_dev && placed.st_ino == st.st_ino)
                    ::unlink(it->path().c_str());
            }
        }
        ::unlink(path.c_str());
    }
}

std::string ReadWholeFile(const std::string& path, std::string& problem) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        problem = "is not a file that can be read";
        return {};
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        problem = "could not be read";
        return {};
    }
    if (size > kMaxFileBytes) {
        problem = "is larger than the 64 MB an import takes";
        return {};
    }
    std::string text;
    if (!ReadTextFile(path, text)) problem = "could not be read";
    return text;
}

}  // namespace

std::string LearnedProtocolName(int32_t frequency) { return "LEARNED " + std::to_string(frequency); }

ProtocolFile LearnedProtocol(int32_t frequency) {
    const std::string hz = std::to_string(frequency);
    ProtocolLines lines;
    lines.Comments = {"Learned keys on a " + hz + " Hz carrier: each key line gives its own durations",
                      "(microseconds, marks positive) as the raw data of O, sent once, and R,",
                      "sent while the key is held."};
    lines.Settings = {{"FREQUENCY", hz}, {"MODULATION", "PWM"}, {"REPEAT", "1"}};
    lines.Defines = {"O = []", "R = []"};
    lines.Form = "O;R";
    return ProtocolFile{LearnedProtocolName(frequency), ProtocolBodyText(lines)};
}

// A file written whole beside the library's files and synced, under a name
// no listing takes; it goes with the object unless placed.
class LibraryWriter::Staged {
public:
    Staged(LibraryWriter& writer, const std::string& base, const std::string& extension, const std::string& content,
           const std::string& partial)
        : base_(base),
          extension_(extension),
          path_(JoinPath(writer.library_, writer.NewFileName(base, extension))),
          partial_(partial) {
        const int fd = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            partial_.clear();
            writer.Fail(path_, errno);
        }
        lock_ = FileLock(fd);
        // Locked at once: a later import removes only the partial files
        // nobody holds.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) Fail(writer);
        for (size_t done = 0; done < content.size();) {
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail(writer);
            done += static_cast<size_t>(n);
        }
        if (::fsync(fd) != 0) Fail(writer);
    }
    ~Staged() { Drop(); }
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    [[noreturn]] void Fail(LibraryWriter& writer) {
        const int error = errno;
        Drop();
        writer.Fail(path_, error);
    }

    // Removes the partial file (a placed file has its own name by then).
    void Drop() {
        if (partial_.empty()) return;
        ::unlink(partial_.c_str());
        partial_.clear();
        lock_.Release();
    }

    std::string base_, extension_, path_, partial_;
    FileLock lock_;
};

LibraryWriter::LibraryWriter(std::string library, WrittenFile written)
    : library_(std::move(library)), written_(std::move(written)) {
    // Held before the library is listed: the names are chosen from what the
    // other imports wrote. A folder that cannot be opened fails at its first
    // file, with the reason.
    const int fd = ::open(library_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        hold_ = FileLock(fd);
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    RemoveLeftovers(library_);
    std::error_code ec;
    for (fs::directory_iterator it(library_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(kPartialPrefix)) continue;
        taken_.push_back(Lower(name));
        if (Lower(it->path().extension().string()) != ".irp") continue;
        std::string problem;
        const std::string text = ReadWholeFile(it->path().string(), problem);
        SourceFile file(text);
        while (!file.AtEnd()) {
            std::string line = ReadSourceLine(file), protocol;
            if (!line.empty() && ReadNameLine(line, protocol)) AddProtocol(Normalize(protocol), text, true);
        }
    }
    std::sort(taken_.begin(), taken_.end());
}

void LibraryWriter::Fail(const std::string& path, int error) {
    throw std::runtime_error("The file " + path + " could not be written: " + std::strerror(error));
}

void LibraryWriter::AddProtocol(const std::string& key, const std::string& text, bool onDisk) {
    // The first file of a name is the one the name finds.
    if (!protocols_.emplace(key, Protocol{text, onDisk}).second) return;
    constexpr std::string_view kLine = "PROTOCOL=";
    const size_t end = text.find("\r\n");
    if (!text.starts_with(kLine) || end == std::string::npos) return;
    const std::string name = text.substr(kLine.size(), end - kLine.size());
    if (Normalize(name) == key) bodies_[text.substr(end + 2)].push_back(name);
}

std::string LibraryWriter::NewFileName(const std::string& base, const std::string& extension) {
    std::string stem = Trim(CleanFileName(base));
    while (!stem.empty() && stem[0] == '.') stem.erase(0, 1);
    if (stem.empty()) stem = "imported";
    // Every number below the next one of a name is taken: a name imported
    // thousands of times is not counted up from 1 each time.
    int& next = nextFile_[Lower(stem + extension)];
    for (int n = std::max(next, 1);; ++n) {
        const std::string name = (n == 1 ? stem : stem + " " + std::to_string(n)) + extension;
        const std::string lower = Lower(name);
        auto at = std::lower_bound(taken_.begin(), taken_.end(), lower);
        if (at != taken_.end() && *at == lower) continue;
        taken_.insert(at, lower);
        next = n + 1;
        return name;
    }
}

std::string LibraryWriter::Place(Staged& file) {
    for (;;) {
        // link() never replaces a file: one made since the library was
        // listed keeps its name, and this one takes the next.
        if (::link(file.partial_.c_str(), file.path_.c_str()) == 0) return file.path_;
        if (errno != EEXIST) Fail(file.path_, errno);
        file.path_ = JoinPath(library_, NewFileName(file.base_, file.extension_));
    }
}

void LibraryWriter::WriteDevice(const std::string& base, const std::string& format, const std::string& content,
                                ImportResult& result) {
    std::random_device random;
    const std::string partial = JoinPath(library_, std::string(kPartialPrefix) + std::to_string(random()));
    Staged device(*this, base, ".dvc", content, partial);
    // The protocol the device names goes with it, written whole first; its
    // partial file is named after the device's, so that the next import
    // knows a protocol whose device a kill kept out.
    const auto own = protocols_.find(Normalize(format));
    std::optional<Staged> protocol;
    if (own != protocols_.end() && !own->second.OnDisk)
        protocol.emplace(*this, Lower(format), ".irp", own->second.Text, partial + std::string(kProtocolPartial));
    std::string protocolPath;
    if (protocol) protocolPath = Place(*protocol);
    try {
        Place(device);
    } catch (...) {
        if (protocol) ::unlink(protocolPath.c_str());
        throw;
    }
    device.Drop();
    if (protocol) {
        protocol->Drop();
        own->second.OnDisk = true;
    }
    // The names last once the folder is synced: only then are they told.
    const int synced = !hold_.Held() || ::fsync(hold_.Descriptor()) == 0 ? 0 : errno;
    for (const std::string* path : {&protocolPath, &device.path_}) {
        if (path->empty()) continue;
        result.Written.push_back(*path);
        if (written_) written_(*path);
    }
    if (synced != 0) Fail(device.path_, synced);
}

std::string LibraryWriter::ProtocolFor(const ProtocolFile& protocol) {
    auto nameOf = [&](int n) { return n == 1 ? protocol.Name : protocol.Name + " " + std::to_string(n); };
    // The first name of the protocol's that is free or holds this very file.
    int& next = nextProtocol_[Normalize(protocol.Name)];
    int free = std::max(next, 1);
    while (protocols_.count(Normalize(nameOf(free))) != 0) ++free;
    int chosen = free;
    const auto same = bodies_.find(protocol.Text);
    if (same != bodies_.end()) {
        for (const std::string& name : same->second) {
            int n = 0;
            if (name == protocol.Name) {
                n = 1;
            } else if (name.size() > protocol.Name.size() + 1 && name.starts_with(protocol.Name + " ")) {
                const std::string number = name.substr(protocol.Name.size() + 1);
                if (number.size() < 10 &&
                    std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    n = std::stoi(number);
                if (n < 2 || std::to_string(n) != number) n = 0;
            }
            if (n > 0 && n < chosen) chosen = n;
        }
    }
    const std::string name = nameOf(chosen);
    next = chosen == free ? free + 1 : free;
    if (chosen == free) AddProtocol(Normalize(name), ProtocolFileText(name, protocol.Text), false);
    return name;
}

void LibraryWriter::Write(const std::vector<KeyRemote>& remotes, const ImportOptions& options,
                          const std::string& source, ImportResult& result, ImportMessages& messages) {
    for (const KeyRemote& remote : remotes) {
        const std::string manufacturer =
            MendName(options.Manufacturer.empty() ? remote.Manufacturer : options.Manufacturer);
        const std::string type = MendName(options.Type.empty() ? remote.Type : options.Type);
        const std::string model = MendName(options.Model.empty() ? remote.Model : options.Model);
        if (remote.Keys.empty()) {
            messages.Add(0, "the remote " + model + " has no keys that could be taken; nothing is written for it");
            continue;
        }
        std::string ownProtocol;
        if (!remote.Protocol.Name.empty()) ownProtocol = ProtocolFor(remote.Protocol);

        // One device per protocol in force: a device file has one FORMAT,
        // and its carrier is that protocol's.
        std::vector<std::pair<std::string, std::vector<const KeySignal*>>> groups;
        for (const KeySignal& key : remote.Keys) {
            std::string format = key.Format.empty() ? LearnedProtocolName(key.Frequency) : key.Format;
            if (!remote.Protocol.Name.empty() && format == remote.Protocol.Name) format = ownProtocol;
            auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == format; });
            if (at == groups.end()) {
                groups.emplace_back(format, std::vector<const KeySignal*>{});
                at = groups.end() - 1;
            }
            at->second.push_back(&key);
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            const auto& keys = groups[g].second;
            // A group's keys are all learned or all of one protocol.
            const KeySignal& first = *keys.front();
            const std::string format =
                first.Format.empty() ? ProtocolFor(LearnedProtocol(first.Frequency)) : groups[g].first;
            const std::string groupModel = groups.size() == 1 ? model : model + " (" + format + ")";
            DeviceHeader header;
            header.Comments = {"Imported from " + MendName(source) + " (" + remote.Source + ")"};
            header.Manufacturer = manufacturer;
            header.Device = type;
            header.Model = groupModel;
            header.Format = format;
            header.HexNumbers = remote.HexNumbers;
            std::vector<std::string> lines;
            std::unordered_set<std::string> used;
            // A name's next number: ten thousand keys of one name are not
            // each counted up from 2.
            std::unordered_map<std::string, int> next;
            int number = 0;
            for (const KeySignal* key : keys) {
                std::string name = MendName(key->Name);
                if (name.empty()) name = "KEY " + std::to_string(number + 1);
                if (used.count(UpperCase(name)) != 0) {
                    const std::string wanted = name;
                    int& n = next.try_emplace(UpperCase(wanted), 2).first->second;
                    do name = wanted + " " + std::to_string(n++);
                    while (used.count(UpperCase(name)) != 0);
                }
                used.insert(UpperCase(name));
                ++number;
                lines.push_back(KeyLineText(name, key->Format.empty()
                                                      ? KeyCodesText(LearnedKeyCodes(number, key->Once, key->Repeat))
                                                      : key->Codes));
            }
            const std::string text = DeviceFileText(header, lines);
            const std::string base = manufacturer.empty() ? groupModel : manufacturer + " " + groupModel;
            WriteDevice(base, format, text, result);
        }
    }
}

ImportResult ImportFiles(const ImportOptions& options, const std::vector<std::string>& files,
                         const WrittenFile& written) {
    ImportResult result;
    LibraryWriter writer(options.Library, written);
    for (const std::string& path : files) {
        ImportMessages messages;
        messages.File = path;
        std::string problem;
        const std::string text = ReadWholeFile(path, problem);
        try {
            if (!problem.empty())
                messages.Add(0, problem);
            else
                writer.Write(ReadImportFile(text, path, messages), options, fs::path(path).filename().string(), result,
                             messages);
        } catch (const std::exception& e) {
            messages.Add(0, e.what());
        }
        if (!messages.Lines.empty()) ++result.FailedFiles;
        result.Messages.insert(result.Messages.end(), std::make_move_iterator(messages.Lines.begin()),
                               std::make_move_iterator(messages.Lines.end()));
    }
    return result;
}

}  // namespace corvale
