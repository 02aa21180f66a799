// The name lines of the library's protocol files, read once and read again
// only when a file of the folder is added, removed or changed, so that
// finding a protocol by name costs the same in a large library as in a small.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "defs/LibraryCache.h"

namespace corvale {

class ProtocolIndex {
public:
    ProtocolIndex() = default;
    ~ProtocolIndex();
    ProtocolIndex(const ProtocolIndex&) = delete;
    ProtocolIndex& operator=(const ProtocolIndex&) = delete;

    // The path of the first protocol file (in name order) with a name line
    // for `name`, names compared normalised; empty when there is none.
    std::string Find(const std::string& folder, const std::string& name);

    // The first name line of each protocol file that has one, in upper case,
    // in file order.
    std::vector<std::string> FirstNames(const std::string& folder);

    // Reads the folder as Find does and, in the same pass over its names,
    // finds the regular file called `file` in any case (the first in byte
    // order when several are); empty when there is none. A command that
    // needs one device reads a large folder once instead of twice.
    std::string ReadFindingFile(const std::string& folder, const std::string& file);

    // A command reads the folder once and takes it as it was: closing a
    // watch costs more than a short run spends on everything else.
    void WatchForChanges(bool watch) { watchForChanges_ = watch; }

    // A command keeps what it read of the folder in the user's cache and
    // takes it from there while the folder and its protocol files are as
    // they were: reading the names of a large library costs more than a
    // short run spends on everything else. `clock` gives the time a read
    // begins (nanoseconds, real time).
    void UseCache(bool use, int64_t (*clock)() = ClockNow) {
        useCache_ = use;
        clock_ = clock;
    }

private:
    bool Stale(const std::string& folder);
    // `file`, when given, is looked for in the same pass (see ReadFindingFile).
    std::string Rebuild(const std::string& folder, const std::string* file = nullptr);
    void CloseWatch();

    std::string folder_;
    bool built_ = false;
    bool watchForChanges_ = true;
    bool useCache_ = false;
    int64_t (*clock_)() = ClockNow;
    int watch_ = -1;  // inotify descriptor, -1 without one
    std::vector<std::string> firstNames_;
    std::unordered_map<std::string, std::string> byName_;  // normalised name -> path
};

// The protocol names a line gives, if it is a FORMAT or PROTOCOL line:
// keyword split at "=", else at the first blank.
bool ReadNameLine(std::string line, std::string& name);

}  // namespace corvale
