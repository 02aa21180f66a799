// What a read of a library folder found, kept in a small file of the user's
// cache, so that a command in a library of thousands of devices need not
// read all of its names again. It is taken only while the folder and each
// protocol file have the times, size and inode they had when read; a cache
// that cannot be read or written is passed over in silence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

// What stat tells of a file: a change of its content or, for a folder, of
// its list of names changes it.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};

struct LibraryScan {
    struct Protocol {
        std::string file;  // its name in the folder
        FileStamp stamp;
        std::vector<std::string> names;  // its name lines, in file order
    };
    // Every name a device was looked for by, in upper case, with the entries
    // of the folder that have it in any case, whatever their type.
    struct Lookup {
        std::string wanted;
        std::vector<std::string> entries;
    };
    FileStamp folder;
    std::vector<Protocol> protocols;  // the protocol files, in name order
    std::vector<std::string> others;  // entries named *.irp that are no regular files
    std::vector<Lookup> lookups;      // the latest first
};

// The cache file of the library at `folder` (an absolute path), in
// $XDG_CACHE_HOME/corvale or ~/.cache/corvale; empty when there is no home.
std::string LibraryCacheFile(const std::string& folder);

// The scan kept in `cacheFile` for `folder`, if the folder and its protocol
// files are still as it found them.
bool LoadLibraryScan(const std::string& cacheFile, const std::string& folder, LibraryScan& scan);

// Keeps `scan` of `folder`, begun at `start` (nanoseconds, the real-time
// clock), unless the folder or a protocol file changed too shortly before:
// a change in the same tick of the file system's clock may leave its stamp
// as it was.
void SaveLibraryScan(const std::string& cacheFile, const std::string& folder, const LibraryScan& scan, int64_t start);

// The stamp of what `path` names, links followed; false when there is none.
bool StampOf(const std::string& path, FileStamp& stamp);
int64_t ClockNow();

}  // namespace corvale
