#include "defs/ProtocolIndex.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "defs/Subroutines.h"
#include "host/Files.h"

namespace corvale {

namespace {

// The protocol files of the folder (`*.irp` in any case of the extension,
// regular files or links to them) sorted without case, then by bytes; and,
// when `wanted` (in upper case) is given, the first in byte order of the
// regular files whose name is `wanted` in any case. One pass over the names,
// none of them copied but the few kept: a library of thousands of devices
// is read by every command.
std::vector<std::string> ProtocolFilesOf(const std::string& folder, const std::string* wanted, std::string& match) {
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return files;
    constexpr std::string_view ext = ".IRP";
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool protocol = name.size() > ext.size() && EqualsUpperCase(name.substr(name.size() - ext.size()), ext);
        const bool named = wanted != nullptr && EqualsUpperCase(name, *wanted);
        if (!protocol && !named) continue;
        if (entry->d_type != DT_REG) {
            // A link counts as what it points to; some file systems give no type.
            struct stat target;
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
            if (stat(JoinPath(folder, std::string(name)).c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;
        }
        if (protocol) files.emplace_back(name);
        if (named && (match.empty() || name < match)) match = name;
    }
    closedir(dir);
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = UpperCase(a), ub = UpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    return files;
}

}  // namespace

bool ReadNameLine(std::string line, std::string& name) {
    std::string copy = line;
    std::string keyword = Normalize(GetToken(line, "="));
    if (keyword != "FORMAT" && keyword != "PROTOCOL") {
        line = copy;
        keyword = Normalize(GetToken(line, " "));
    }
    if (keyword != "FORMAT" && keyword != "PROTOCOL") return false;
    name = line;
    return true;
}

ProtocolIndex::~ProtocolIndex() { CloseWatch(); }

void ProtocolIndex::CloseWatch() {
    if (watch_ >= 0) close(watch_);
    watch_ = -1;
}

bool ProtocolIndex::Stale(const std::string& folder) {
    if (!built_ || folder != folder_) return true;
    if (!watchForChanges_) return false;
    if (watch_ < 0) return true;  // nothing tells us of changes: read again
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    while (read(watch_, buffer, sizeof buffer) > 0) changed = true;
    return changed;
}

std::string ProtocolIndex::Rebuild(const std::string& folder, const std::string* file) {
    CloseWatch();
    // The watch starts before the scan, so a change made during it is seen.
    if (watchForChanges_) watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, folder.c_str(),
                                         IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                             IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF) < 0)
        CloseWatch();

    folder_ = folder;
    firstNames_.clear();
    byName_.clear();
    std::string match;
    const std::string wanted = file != nullptr ? UpperCase(*file) : std::string();
    for (const std::string& protocolFile : ProtocolFilesOf(folder, file != nullptr ? &wanted : nullptr, match)) {
        const std::string path = JoinPath(folder, protocolFile);
        SourceFile source;
        if (!SourceFile::Open(path, source)) continue;
        bool first = true;
        while (!source.AtEnd()) {
            std::string line = ReadSourceLine(source);
            std::string name;
            if (line.empty() || !ReadNameLine(line, name)) continue;
            if (first) firstNames_.push_back(UpperCase(name));
            first = false;
            byName_.emplace(Normalize(name), path);  // the first file keeps a name
        }
    }
    built_ = true;
    return match;
}

std::string ProtocolIndex::ReadFindingFile(const std::string& folder, const std::string& file) {
    return Rebuild(folder, &file);
}

std::string ProtocolIndex::Find(const std::string& folder, const std::string& name) {
    if (Stale(folder)) Rebuild(folder);
    auto it = byName_.find(Normalize(name));
    return it == byName_.end() ? std::string() : it->second;
}

std::vector<std::string> ProtocolIndex::FirstNames(const std::string& folder) {
    if (Stale(folder)) Rebuild(folder);
    return firstNames_;
}

}  // namespace corvale
