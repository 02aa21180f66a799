#include "import/Import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <unordered_set>

#include "decode/Decode.h"
#include "defs/DeviceText.h"
#include "defs/ProtocolIndex.h"
#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/irdb/Irdb.h"
#include "host/Files.h"
#include "host/Host.h"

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

// The carrier the FREQUENCY line of a protocol file's text gives the
// protocol `name`, counting only the lines of its own part of the file
// (all of them for an empty name: the text after its PROTOCOL line); 0 when
// none does.
int32_t ProtocolCarrier(const std::string& text, const std::string& name) {
    SourceFile file(text);
    bool inside = name.empty();
    while (!file.AtEnd()) {
        std::string line = ReadSourceLine(file), named;
        if (line.empty()) continue;
        if (ReadNameLine(line, named)) {
            inside = Normalize(named) == Normalize(name);
            continue;
        }
        const size_t equals = line.find('=');
        if (!inside || equals == std::string::npos || Normalize(line.substr(0, equals)) != "FREQUENCY") continue;
        const std::string value = Trim(line.substr(equals + 1));
        int32_t hz = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), hz);
        return ec == std::errc() && end == value.data() + value.size() && hz > 0 ? hz : 0;
    }
    return 0;
}

// Whether a key line's codes send the same in a device of another FORMAT
// once each item names its protocol: without label assignments (they go to
// the FORMAT), with a repeat part (else the FORMAT's repeat form is sent)
// and each item's count (else the FORMAT's REPEAT is taken).
bool Portable(const std::string& codes) {
    const size_t semicolon = codes.find(';');
    if (codes.find('=') != std::string::npos || semicolon == std::string::npos ||
        Trim(codes.substr(semicolon + 1)).empty())
        return false;
    size_t start = 0;
    while (true) {
        const size_t end = codes.find_first_of(";/", start);
        const std::string item = codes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (std::count(item.begin(), item.end(), ',') != 2) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// A key line's codes with each item naming its protocol, for a device of
// another FORMAT.
std::string WithProtocol(const std::string& codes, const std::string& format) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = codes.find_first_of(";/", start);
        const std::string item = Trim(codes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!item.empty()) out += item.find(':') == std::string::npos ? "(" + format + "):" + item : item;
        if (end == std::string::npos) break;
        out += codes[end];
        start = end + 1;
    }
    return out;
}

// `problem` is left alone on success, so callers pass it empty and test it afterwards. The phrases
// have no subject because ImportMessages::Add puts the file's name in front.
std::string ReadWholeFile(const std::string& path, std::string& problem) {
    std::error_code ec;
    // Refuses folders, pipes and devices before anything is opened; reading a pipe could wait
    // without end.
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

// The key codes that send what the decoder found, `once` frames a press
// and `held` while the button is held (0 for each: the protocol's own
// press, then one frame of its repeat form), each count given so that the
// codes also work after "(FORMAT):" in a device of another protocol.
// Labels the code does not give (NECX's S set apart from D, SONY20's S)
// are assigned on every key: an assignment stays for the keys after it.
std::string RecognisedCodes(const DecodeMatch& match, const ProtocolDef& protocol, int once, int held, bool hex) {
    KeyCodes codes;
    codes.Once.push_back({"", match.Device, match.Function, once > 0 ? once : std::max<int>(protocol.RepeatCount, 1)});
    codes.Repeat.push_back({"", match.Device, match.Function, held > 0 ? held : 1});
    std::vector<std::string> bound;  // DEVICE, FUNCTION, EXTENSION as the first label gives it
    for (const auto& [label, value] : match.Values) {
        const int at = FindDefine(protocol.Defines, label);
        if (at == 0) continue;
        const DefineEntry& entry = protocol.Defines[static_cast<size_t>(at)];
        if (entry.Type == Variable) {
            const std::string what = UpperCase(Trim(entry.Text));
            const bool first = std::find(bound.begin(), bound.end(), what) == bound.end();
            bound.push_back(what);
            if (first && what != "EXTENSION") continue;
        } else if (entry.Type != Number) {
            continue;
        }
        codes.Assignments.emplace_back(label, std::to_string(value));
    }
    return KeyCodesText(codes, hex);
}

// How many frames of the code `whole` found the press part of its capture
// holds, when the key's codes can send them: its later frames are the
// repeat form's, which a count of the once form sends only where the two
// forms are the same. 0 when the press is not that code's frames.
int PressFrames(const Decoder& decoder, const DecodeMatch& whole, const ProtocolDef& protocol, int32_t frequency,
                const std::vector<int32_t>& press) {
    const DecodeResult decoded = decoder.Decode(Capture{frequency, press});
    for (const DecodeMatch& m : decoded.Matches) {
        if (m.Protocol != whole.Protocol || m.Device != whole.Device || m.Function != whole.Function ||
            m.Values != whole.Values || !m.Exact || m.Repeats >= whole.Repeats)
            continue;
        const bool sameForms = protocol.RepeatForm.empty() || protocol.RepeatForm == protocol.OnceForm;
        return m.Repeats == 0 || sameForms ? m.Repeats + 1 : 0;
    }
    return 0;
}

}  // namespace

LearnedRecogniser::LearnedRecogniser(const std::string& library) {
    QuietHost host;
    std::vector<ProtocolDef> protocols = ReadLibraryProtocols(library, host);
    for (const ProtocolDef& p : protocols) Protocols.emplace(p.ProtocolName, p);
    Decode = std::make_unique<Decoder>(std::move(protocols));
}

LearnedRecogniser::~LearnedRecogniser() = default;

std::string RecognisedSummary(const ImportResult& result) {
    if (result.LearnedKeys == 0) return {};
    return std::to_string(result.RecognisedKeys) + " of " + std::to_string(result.LearnedKeys) +
           (result.LearnedKeys == 1 ? " learned key" : " learned keys") + " recognised";
}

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
    // `name` is the one chosen for it, else one is chosen from `base`.
    Staged(LibraryWriter& writer, const std::string& base, const std::string& extension, const std::string& content,
           const std::string& partial, const std::string& name = {})
        : base_(base),
          extension_(extension),
          path_(JoinPath(writer.library_, name.empty() ? writer.NewFileName(base, extension) : name)),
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

LibraryWriter::LibraryWriter(std::string library, WrittenFile written, const LearnedRecogniser* recogniser)
    : library_(std::move(library)), written_(std::move(written)), recogniser_(recogniser) {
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

std::string LibraryWriter::NewFileName(const std::string& base, const std::string& extension, int* number) {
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
        if (number != nullptr) *number = n;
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

void LibraryWriter::WriteDevice(const std::string& name, const std::string& base, const std::string& format,
                                const std::string& content, ImportResult& result) {
    std::random_device random;
    const std::string partial = JoinPath(library_, std::string(kPartialPrefix) + std::to_string(random()));
    Staged device(*this, base, ".dvc", content, partial, name);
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

void LibraryWriter::WriteProtocols(const std::vector<IrpProtocol>& protocols, ImportResult& result,
                                   ImportMessages& messages) {
    // Every protocol left out is named, however many: the file is a list of them.
    auto leftOut = [&](const IrpProtocol& p, const std::string& why) {
        messages.Lines.push_back(messages.File + ", line " + std::to_string(p.Line) + ": " + p.Name + " not written, " +
                                 why);
    };
    for (const IrpProtocol& p : protocols) {
        const IrpTranslation protocol = ProtocolFromIrp(p.Name, p.Irp);
        if (!protocol.Problem.empty()) {
            leftOut(p, "the library's protocols cannot say " + protocol.Problem);
            continue;
        }
        const std::string name = MendName(p.Name);
        const auto known = protocols_.find(Normalize(name));
        if (known != protocols_.end()) {
            if (known->second.Text != protocol.Text) leftOut(p, "the library has a protocol " + name);
            continue;
        }
        std::random_device random;
        Staged file(*this, Lower(name), ".irp", protocol.Text,
                    JoinPath(library_, std::string(kPartialPrefix) + std::to_string(random())));
        const std::string path = Place(file);
        file.Drop();
        AddProtocol(Normalize(name), protocol.Text, true);
        const int synced = !hold_.Held() || ::fsync(hold_.Descriptor()) == 0 ? 0 : errno;
        result.Written.push_back(path);
        if (written_) written_(path);
        if (synced != 0) Fail(path, synced);
    }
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

std::string LibraryWriter::FormatOf(const KeySignal& key, const KeyRemote& remote, const std::string& ownProtocol) {
    return !remote.Protocol.Name.empty() && key.Format == remote.Protocol.Name ? ownProtocol : key.Format;
}

int32_t LibraryWriter::CarrierOf(const KeySignal& key, const KeyRemote& remote, const std::string& ownProtocol) {
    if (key.Format.empty()) return key.Frequency;
    const std::string format = FormatOf(key, remote, ownProtocol);
    if (format == ownProtocol) return ProtocolCarrier(remote.Protocol.Text, {});
    const auto known = protocols_.find(Normalize(format));
    return known == protocols_.end() ? 0 : ProtocolCarrier(known->second.Text, format);
}

// One device for each carrier of the remote: a device file has one FORMAT,
// whose carrier every output uses, and its keys of another protocol of
// that carrier name theirs on each code. The FORMAT is the learned protocol
// where the carrier has learned keys (their durations are assignments to
// it), else the protocol of most keys. A key whose codes need their own
// FORMAT (Portable), or of a protocol whose carrier is not known, makes a
// device of its protocol, which takes the keys of its carrier that can go.
std::vector<LibraryWriter::Group> LibraryWriter::Grouped(const KeyRemote& remote, const std::string& ownProtocol) {
    struct Carrier {
        int32_t Hz;
        std::vector<const KeySignal*> Keys;
    };
    std::vector<Carrier> carriers;
    std::vector<Group> groups;
    auto groupOf = [&](const std::string& format, int32_t hz) -> Group& {
        auto at = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.Format == format && g.Carrier == hz; });
        return at != groups.end() ? *at : groups.emplace_back(Group{format, hz, {}});
    };
    // A protocol's carrier is read once, not for each of its keys.
    std::unordered_map<std::string, int32_t> carrierOf;
    for (const KeySignal& key : remote.Keys) {
        auto known = carrierOf.find(key.Format);
        if (!key.Format.empty() && known == carrierOf.end())
            known = carrierOf.emplace(key.Format, CarrierOf(key, remote, ownProtocol)).first;
        const int32_t hz = key.Format.empty() ? key.Frequency : known->second;
        const bool own = !key.Format.empty() && (hz == 0 || !Portable(key.Codes));
        if (own) {
            groupOf(FormatOf(key, remote, ownProtocol), hz).Keys.push_back(&key);
            continue;
        }
        auto at = std::find_if(carriers.begin(), carriers.end(), [&](const Carrier& c) { return c.Hz == hz; });
        if (at == carriers.end()) at = carriers.insert(carriers.end(), Carrier{hz, {}});
        at->Keys.push_back(&key);
    }
    for (const Carrier& carrier : carriers) {
        // The FORMAT: learned where a key is, else that of most keys (the
        // first of them at a tie), else the one of keys that need it.
        std::string format;
        bool learned = false;
        std::vector<std::pair<std::string, int>> counts;
        for (const KeySignal* key : carrier.Keys) {
            if (key->Format.empty()) {
                learned = true;
                continue;
            }
            const std::string f = FormatOf(*key, remote, ownProtocol);
            auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == f; });
            if (at == counts.end()) at = counts.insert(counts.end(), {f, 0});
            ++at->second;
        }
        if (!learned) {
            auto most = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
            format = most->first;
            // A device of this FORMAT made for keys that need it takes the others.
            for (const Group& g : groups)
                if (!g.Format.empty() && g.Carrier == carrier.Hz && carrier.Hz != 0) format = g.Format;
        }
        Group& group = groupOf(format, carrier.Hz);
        group.Keys.insert(group.Keys.end(), carrier.Keys.begin(), carrier.Keys.end());
    }
    // In the order of the file's keys.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return std::less<const KeySignal*>()(a.Keys.front(), b.Keys.front());
    });
    for (Group& g : groups) std::stable_sort(g.Keys.begin(), g.Keys.end(), std::less<const KeySignal*>());
    return groups;
}

KeyRemote LibraryWriter::Recognised(const KeyRemote& remote, ImportResult& result) const {
    KeyRemote out = remote;
    for (KeySignal& key : out.Keys) {
        if (!key.Format.empty()) continue;
        ++result.LearnedKeys;
        if (recogniser_ == nullptr) continue;
        Capture capture{key.Frequency != 0 ? key.Frequency : remote.Frequency, key.Once};
        capture.Durations.insert(capture.Durations.end(), key.Repeat.begin(), key.Repeat.end());
        const DecodeResult decoded = recogniser_->Decode->Decode(capture);
        // Only a code that accounts for the whole capture: else the key
        // would send less than was learned.
        if (decoded.Matches.empty() || !decoded.Matches.front().Exact) continue;
        const DecodeMatch& best = decoded.Matches.front();
        const auto protocol = recogniser_->Protocols.find(best.Protocol);
        if (protocol == recogniser_->Protocols.end()) continue;
        int once = 0, held = 0;
        if (!key.Once.empty() && !key.Repeat.empty()) {
            // The format told the press from the hold (Pronto hex, lircd):
            // the key keeps how many frames each sends.
            const int frames = PressFrames(*recogniser_->Decode, best, protocol->second, capture.Frequency, key.Once);
            if (frames == 0) continue;
            once = frames;
            held = best.Repeats + 1 - frames;
        }
        key.Format = best.Protocol;
        key.Codes = RecognisedCodes(best, protocol->second, once, held, remote.HexNumbers);
        ++result.RecognisedKeys;
    }
    return out;
}

void LibraryWriter::Write(const std::vector<KeyRemote>& remotes, const ImportOptions& options,
                          const std::string& source, ImportResult& result, ImportMessages& messages) {
    for (const KeyRemote& read : remotes) {
        const KeyRemote remote = Recognised(read, result);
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
        const std::vector<Group> groups = Grouped(remote, ownProtocol);
        for (const Group& group : groups) {
            const std::string format =
                group.Format.empty() ? ProtocolFor(LearnedProtocol(group.Carrier)) : group.Format;
            const std::string groupModel = groups.size() == 1 ? model : model + " (" + format + ")";
            const std::string base = manufacturer.empty() ? groupModel : manufacturer + " " + groupModel;
            // A device numbered for a name already taken is told apart by its
            // model too.
            int copy = 1;
            const std::string fileName = NewFileName(base, ".dvc", &copy);
            DeviceHeader header;
            header.Comments = {"Imported from " + MendName(source) + " (" + remote.Source + ")"};
            header.Manufacturer = manufacturer;
            header.Device = type;
            header.Model = copy == 1 ? groupModel : groupModel + " " + std::to_string(copy);
            header.Format = format;
            header.HexNumbers = remote.HexNumbers;
            std::vector<std::string> lines;
            std::unordered_set<std::string> used;
            // A name's next number: ten thousand keys of one name are not
            // each counted up from 2.
            std::unordered_map<std::string, int> next;
            // A duplicate's number leaves alone the names of keys to come:
            // "Power", "Power", "Power 2" keep "Power 2" for the third.
            std::unordered_set<std::string> names;
            for (const KeySignal* key : group.Keys) names.insert(UpperCase(MendName(key->Name)));
            int number = 0;
            for (const KeySignal* key : group.Keys) {
                std::string name = MendName(key->Name);
                if (name.empty()) name = "KEY " + std::to_string(number + 1);
                if (used.count(UpperCase(name)) != 0) {
                    const std::string wanted = name;
                    int& n = next.try_emplace(UpperCase(wanted), 2).first->second;
                    do name = wanted + " " + std::to_string(n++);
                    while (used.count(UpperCase(name)) != 0 || names.count(UpperCase(name)) != 0);
                }
                used.insert(UpperCase(name));
                ++number;
                std::string codes;
                if (key->Format.empty())
                    codes = KeyCodesText(LearnedKeyCodes(number, key->Once, key->Repeat));
                else if (const std::string keyFormat = FormatOf(*key, remote, ownProtocol); keyFormat != format)
                    codes = WithProtocol(key->Codes, keyFormat);
                else
                    codes = key->Codes;
                lines.push_back(KeyLineText(name, codes));
            }
            WriteDevice(fileName, base, format, DeviceFileText(header, lines), result);
        }
    }
}

std::optional<std::string> LibraryWriter::ProtocolText(const std::string& name) const {
    const auto found = protocols_.find(Normalize(name));
    if (found == protocols_.end()) return std::nullopt;
    return found->second.Text;
}

namespace {

// The files named, each folder's *.csv files (of any depth) in its place.
std::vector<std::string> FilesOf(const std::vector<std::string>& paths, ImportResult& result) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code ec;
        if (!fs::is_directory(path, ec)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && Lower(it->path().extension().string()) == ".csv")
                found.push_back(it->path().string());
        if (ec) result.Messages.push_back(path + ": the folder could not be read: " + ec.message());
        if (found.empty() && !ec) result.Messages.push_back(path + ": the folder holds no .csv files");
        if (ec || found.empty()) ++result.FailedFiles;
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

}  // namespace

ImportResult ImportFiles(const ImportOptions& options, const std::vector<std::string>& paths,
                         const WrittenFile& written) {
    ImportResult result;
    std::optional<LearnedRecogniser> recogniser;
    if (!options.KeepRaw) recogniser.emplace(options.Library);
    LibraryWriter writer(options.Library, written, recogniser ? &*recogniser : nullptr);
    const auto lookup = [&writer](const std::string& name) { return writer.ProtocolText(name); };
    for (const std::string& path : FilesOf(paths, result)) {
        ImportMessages messages;
        messages.File = path;
        std::string problem;
        const std::string text = ReadWholeFile(path, problem);
        try {
            if (!problem.empty()) {
                messages.Add(0, problem);
            } else if (IsIrpFile(text)) {
                IrpProblems problems;
                const std::vector<IrpProtocol> protocols = ReadIrpFile(text, problems);
                for (const auto& [line, what] : problems) messages.Add(line, what);
                writer.WriteProtocols(protocols, result, messages);
            } else {
                writer.Write(RecogniseIrdb(text) > 0 ? ReadIrdbCsv(text, path, messages, lookup)
                                                     : ReadImportFile(text, path, messages),
                             options, fs::path(path).filename().string(), result, messages);
            }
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
