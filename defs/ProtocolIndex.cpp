#include "defs/ProtocolIndex.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "defs/Subroutines.h"
#include "host/Files.h"

namespace corvale {

namespace {

// The protocol files of the folder (`*.irp` in any case of the extension,
// regular files or links to them) sorted without case, then by bytes, and the
// other entries of that name; and, when `wanted` (in upper case) is given,
// the entries whose name is `wanted` in any case and the first in byte order
// of those that are regular files. One pass over the names, none of them
// copied but the few kept: a library of thousands of devices is read by
// every command.
void ProtocolFilesOf(const std::string& folder, const std::string* wanted, LibraryScan& scan, std::string& match) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    constexpr std::string_view ext = ".IRP";
    std::vector<std::string> files;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool protocol = name.size() > ext.size() && EqualsUpperCase(name.substr(name.size() - ext.size()), ext);
        const bool named = wanted != nullptr && EqualsUpperCase(name, *wanted);
        if (!protocol && !named) continue;
        if (named) scan.lookups.front().entries.emplace_back(name);
        if (entry->d_type != DT_REG) {
            // A link counts as what it points to; some file systems give no type.
            struct stat target;
            if ((entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) ||
                stat(JoinPath(folder, std::string(name)).c_str(), &target) != 0 || !S_ISREG(target.st_mode)) {
                if (protocol) scan.others.emplace_back(name);
                continue;
            }
        }
        if (protocol) files.emplace_back(name);
        if (named && (match.empty() || name < match)) match = name;
    }
    closedir(dir);
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = UpperCase(a), ub = UpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    for (std::string& file : files) scan.protocols.push_back({std::move(file), {}, {}});
}

// The first in byte order of the entries `lookup` found that are regular
// files now.
std::string FirstRegular(const std::string& folder, const LibraryScan::Lookup& lookup) {
    std::string match;
    for (const std::string& entry : lookup.entries) {
        struct stat target;
        if ((match.empty() || entry < match) && stat((folder + '/' + entry).c_str(), &target) == 0 &&
            S_ISREG(target.st_mode))
            match = entry;
    }
    return match;
}

// Reads the folder and the name lines of its protocol files into `scan`,
// their paths into `paths`; with `stamp`, the stamps of the folder and the
// files too, each taken before it is read, so a change made while reading
// shows as a new stamp. False when a stamp or a file could not be read: such
// a scan is not one to keep.
bool ReadFolder(const std::string& folder, const std::string* wanted, bool stamp, LibraryScan& scan,
                std::vector<std::string>& paths, std::string& match) {
    bool complete = !stamp || StampOf(folder, scan.folder);
    if (wanted != nullptr) scan.lookups.push_back({*wanted, {}});
    ProtocolFilesOf(folder, wanted, scan, match);
    for (LibraryScan::Protocol& protocol : scan.protocols) {
        const std::string& path = paths.emplace_back(JoinPath(folder, protocol.file));
        if (stamp && !StampOf(path, protocol.stamp)) complete = false;
        SourceFile source;
        if (!SourceFile::Open(path, source)) {
            complete = false;
            continue;
        }
        while (!source.AtEnd()) {
            std::string line = ReadSourceLine(source);
            std::string name;
            if (!line.empty() && ReadNameLine(line, name)) protocol.names.push_back(std::move(name));
        }
    }
    return complete;
}

}  // namespace

bool ReadNameLine(std::string line, std::string& name) {
    std::string copy = line;
    std::string keyword = Normalize(GetToken(line, "="));
    // GetToken has cut the line, so the split at the blank starts from the copy.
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
    // The alignment is needed because the kernel writes inotify_event records here. A buffer too
    // small for the next event would make read fail, and the change would go unseen.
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
    const std::string wanted = file != nullptr ? UpperCase(*file) : std::string();
    std::string absolute, cacheFile;
    if (useCache_) {
        std::error_code ec;
        absolute = std::filesystem::absolute(folder, ec).string();
        if (!ec) cacheFile = LibraryCacheFile(absolute);
    }

    LibraryScan scan;
    std::string match;
    bool loaded = !cacheFile.empty() && LoadLibraryScan(cacheFile, absolute, scan);
    if (loaded && file != nullptr) {
        const auto lookup = std::find_if(scan.lookups.begin(), scan.lookups.end(),
                                         [&](const LibraryScan::Lookup& l) { return l.wanted == wanted; });
        if (lookup != scan.lookups.end())
            match = FirstRegular(folder, *lookup);
        else
            loaded = false;
    }
    std::vector<std::string> paths;  // of the protocol files, when read here
    if (!loaded) {
        LibraryScan kept = std::move(scan);
        scan = LibraryScan();
        const int64_t start = cacheFile.empty() ? 0 : clock_();
        const bool complete =
            ReadFolder(folder, file != nullptr ? &wanted : nullptr, !cacheFile.empty(), scan, paths, match);
        if (complete && !cacheFile.empty()) {
            // The names looked for before are still to be found where they were.
            if (kept.folder == scan.folder)
                for (LibraryScan::Lookup& lookup : kept.lookups)
                    if (lookup.wanted != wanted && scan.lookups.size() < 64) scan.lookups.push_back(std::move(lookup));
            SaveLibraryScan(cacheFile, absolute, scan, start);
        }
    }

    for (size_t i = 0; i < scan.protocols.size(); ++i) {
        const LibraryScan::Protocol& protocol = scan.protocols[i];
        if (protocol.names.empty()) continue;
        firstNames_.push_back(UpperCase(protocol.names.front()));
        const std::string path = i < paths.size() ? paths[i] : JoinPath(folder, protocol.file);
        for (const std::string& name : protocol.names)
            byName_.emplace(Normalize(name), path);  // the first file keeps a name
    }
    built_ = true;
    return match;
}

std::string ProtocolIndex::ReadFindingFile(const std::string& folder, const std::string& file) {
    return Rebuild(folder, &file);
}

std::string ProtocolIndex::Find(const std::string& folder, const std::string& name) {
    if (Stale(folder)) Rebuild(folder);
    // Has to be normalised exactly as the keys were in Rebuild.
    auto it = byName_.find(Normalize(name));
    return it == byName_.end() ? std::string() : it->second;
}

std::vector<std::string> ProtocolIndex::FirstNames(const std::string& folder) {
    if (Stale(folder)) Rebuild(folder);
    return firstNames_;
}

}  // namespace corvale
