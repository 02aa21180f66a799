#include "defs/ProtocolIndex.h"

#include <sys/inotify.h>
#include <unistd.h>

#include "defs/Subroutines.h"
#include "host/Files.h"

namespace corvale {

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

void ProtocolIndex::Rebuild(const std::string& folder) {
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
    for (const std::string& file : ListFilesWithExtension(folder, ".irp")) {
        const std::string path = JoinPath(folder, file);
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
