#include "import/Import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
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

// A header value without the characters the device-file syntax reads as
// comments.
std::string MendHeader(const std::string& value) {
    std::string out = MendName(value);
    return out;
}

}  // namespace

ProtocolFile LearnedProtocol(int32_t frequency) {
    const std::string hz = std::to_string(frequency);
    ProtocolLines lines;
    lines.Comments = {"Learned keys on a " + hz + " Hz carrier: each key line gives its own durations",
                      "(microseconds, marks positive) as the raw data of O, sent once, and R,",
                      "sent while the key is held."};
    lines.Settings = {{"FREQUENCY", hz}, {"MODULATION", "PWM"}, {"REPEAT", "1"}};
    lines.Defines = {"O = []", "R = []"};
    lines.Form = "O;R";
    return ProtocolFile{"LEARNED " + hz, ProtocolBodyText(lines)};
}

LibraryWriter::LibraryWriter(std::string library) : library_(std::move(library)) {
    std::error_code ec;
    for (fs::directory_iterator it(library_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        taken_.push_back(Lower(name));
        if (Lower(it->path().extension().string()) != ".irp") continue;
        std::string problem;
        const std::string text = ReadWholeFile(it->path().string(), problem);
        SourceFile file(text);
        while (!file.AtEnd()) {
            std::string line = ReadSourceLine(file), protocol;
            if (!line.empty() && ReadNameLine(line, protocol)) protocols_.emplace_back(Normalize(protocol), text);
        }
    }
    std::sort(taken_.begin(), taken_.end());
}

std::string LibraryWriter::NewFileName(const std::string& base, const std::string& extension) {
    std::string stem = Trim(CleanFileName(base));
    while (!stem.empty() && stem[0] == '.') stem.erase(0, 1);
    if (stem.empty()) stem = "imported";
    for (int n = 1;; ++n) {
        const std::string name = (n == 1 ? stem : stem + " " + std::to_string(n)) + extension;
        const std::string lower = Lower(name);
        auto at = std::lower_bound(taken_.begin(), taken_.end(), lower);
        if (at != taken_.end() && *at == lower) continue;
        taken_.insert(at, lower);
        return name;
    }
}

void LibraryWriter::WriteFile(const std::string& base, const std::string& extension, const std::string& content,
                              ImportResult& result) {
    for (;;) {
        const std::string path = JoinPath(library_, NewFileName(base, extension));
        // Only a file made here is written: one made since the library was
        // listed keeps its name, and this one takes the next.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        bool ok = fd >= 0;
        for (size_t done = 0; ok && done < content.size();) {
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (!ok) {
            if (fd >= 0) ::unlink(path.c_str());
            throw std::runtime_error("The file " + path + " could not be written");
        }
        result.Written.push_back(path);
        return;
    }
}

std::string LibraryWriter::ProtocolFor(const ProtocolFile& protocol, ImportResult& result) {
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? protocol.Name : protocol.Name + " " + std::to_string(n);
        const std::string text = ProtocolFileText(name, protocol.Text);
        const std::string key = Normalize(name);
        auto same = std::find_if(protocols_.begin(), protocols_.end(), [&](const auto& p) { return p.first == key; });
        if (same != protocols_.end()) {
            if (same->second == text) return name;  // written before: shared
            continue;
        }
        WriteFile(Lower(name), ".irp", text, result);
        protocols_.emplace_back(key, text);
        return name;
    }
}

void LibraryWriter::Write(const std::vector<KeyRemote>& remotes, const ImportOptions& options,
                          const std::string& source, ImportResult& result, ImportMessages& messages) {
    for (const KeyRemote& remote : remotes) {
        const std::string manufacturer =
            MendHeader(options.Manufacturer.empty() ? remote.Manufacturer : options.Manufacturer);
        const std::string type = MendHeader(options.Type.empty() ? remote.Type : options.Type);
        const std::string model = MendHeader(options.Model.empty() ? remote.Model : options.Model);
        if (remote.Keys.empty()) {
            messages.Add(0, "the remote " + model + " has no keys that could be taken; nothing is written for it");
            continue;
        }
        std::string ownProtocol;
        if (!remote.Protocol.Name.empty()) ownProtocol = ProtocolFor(remote.Protocol, result);

        // One device per protocol in force: a device file has one FORMAT,
        // and its carrier is that protocol's.
        std::vector<std::pair<std::string, std::vector<const KeySignal*>>> groups;
        for (const KeySignal& key : remote.Keys) {
            std::string format = key.Format.empty() ? LearnedProtocol(key.Frequency).Name : key.Format;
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
                first.Format.empty() ? ProtocolFor(LearnedProtocol(first.Frequency), result) : groups[g].first;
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
            int number = 0;
            for (const KeySignal* key : keys) {
                std::string name = MendName(key->Name);
                if (name.empty()) name = "KEY " + std::to_string(number + 1);
                const std::string wanted = name;
                for (int n = 2; used.count(UpperCase(name)) != 0; ++n) name = wanted + " " + std::to_string(n);
                used.insert(UpperCase(name));
                ++number;
                lines.push_back(KeyLineText(name, key->Format.empty()
                                                      ? KeyCodesText(LearnedKeyCodes(number, key->Once, key->Repeat))
                                                      : key->Codes));
            }
            const std::string text = DeviceFileText(header, lines);
            const std::string base = manufacturer.empty() ? groupModel : manufacturer + " " + groupModel;
            WriteFile(base, ".dvc", text, result);
        }
    }
}

ImportResult ImportFiles(const ImportOptions& options, const std::vector<std::string>& files) {
    ImportResult result;
    LibraryWriter writer(options.Library);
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
