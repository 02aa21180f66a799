#include "defs/LibraryCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "host/Files.h"

namespace corvale {

namespace {

constexpr std::string_view kHeader = "corvale library cache 1\n";

// A stamp whose times are not this much older than the start of the scan is
// not kept: a change made in the same tick as the one it shows would leave
// it as it is. Times on disk are cut to the file system's grain (two seconds
// at the coarsest) and taken from a clock that runs up to a tick behind.
constexpr int64_t kSettled = 3'000'000'000;

// Strings are written as their length, a colon and their bytes, so that any
// byte may be in a name; numbers are followed by a blank.
template <typename T>
void PutNumber(std::string& out, T n) {
    out += std::to_string(n);
    out += ' ';
}
void PutText(std::string& out, const std::string& text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
    out += '\n';
}
void PutStamp(std::string& out, const FileStamp& s) {
    for (uint64_t n : {s.device, s.inode, s.size}) PutNumber(out, n);
    PutNumber(out, s.modified);
    PutNumber(out, s.changed);
}

// Reads what the Put functions wrote; any flaw makes it fail for good.
struct Reader {
    std::string_view rest;
    bool ok = true;

    template <typename T>
    T Number(char end = ' ') {
        T n{};
        const auto [next, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        if (ec != std::errc() || next == rest.data() + rest.size() || *next != end) {
            ok = false;
            return T{};
        }
        rest.remove_prefix(static_cast<size_t>(next - rest.data()) + 1);
        return n;
    }
    // A count of things that take a byte or more each.
    size_t Count() {
        const size_t n = Number<size_t>();
        if (n > rest.size()) ok = false;
        return ok ? n : 0;
    }
    std::string Text() {
        const size_t n = Number<size_t>(':');
        if (!ok || n >= rest.size() || rest[n] != '\n') {
            ok = false;
            return {};
        }
        std::string text(rest.substr(0, n));
        rest.remove_prefix(n + 1);
        return text;
    }
    FileStamp Stamp() {
        FileStamp s;
        s.device = Number<uint64_t>();
        s.inode = Number<uint64_t>();
        s.size = Number<uint64_t>();
        s.modified = Number<int64_t>();
        s.changed = Number<int64_t>();
        return s;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts(Count());
        for (std::string& text : texts) text = Text();
        return texts;
    }
};

// The whole cache file, read without the stream library: a command that
// finds none pays next to nothing.
bool ReadCache(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (read) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        read = done == text.size();
    }
    close(fd);
    return read;
}

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Whether `path` is still the file it was, as it was.
bool Unchanged(const std::string& path, const FileStamp& stamp) {
    FileStamp now;
    return StampOf(path, now) && now == stamp;
}

}  // namespace

bool StampOf(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    stamp = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
             Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    return true;
}

int64_t ClockNow() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

std::string LibraryCacheFile(const std::string& folder) {
    std::string home;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        home = xdg;
    else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/')
        home = std::string(user) + "/.cache";
    else
        return {};
    // One file a library, named by a hash of its path (FNV-1a); the path
    // itself is kept inside, so two paths of one hash only take turns.
    uint64_t hash = Fnv1a(folder);
    std::string name = "library-0000000000000000";
    for (size_t i = name.size(); hash != 0; hash >>= 4) name[--i] = "0123456789abcdef"[hash & 15];
    return home + "/corvale/" + name;
}

bool LoadLibraryScan(const std::string& cacheFile, const std::string& folder, LibraryScan& scan) {
    std::string text;
    if (cacheFile.empty() || !ReadCache(cacheFile, text) || text.compare(0, kHeader.size(), kHeader) != 0) return false;
    Reader in{std::string_view(text).substr(kHeader.size())};
    if (in.Text() != folder || !in.ok) return false;
    scan = LibraryScan();
    scan.folder = in.Stamp();
    FileStamp now;
    if (!in.ok || !StampOf(folder, now) || now != scan.folder) return false;
    scan.protocols.resize(in.Count());
    for (LibraryScan::Protocol& p : scan.protocols) {
        p.file = in.Text();
        p.stamp = in.Stamp();
        p.names = in.Texts();
    }
    scan.others = in.Texts();
    scan.lookups.resize(in.Count());
    for (LibraryScan::Lookup& lookup : scan.lookups) {
        lookup.wanted = in.Text();
        lookup.entries = in.Texts();
    }
    if (!in.ok || !in.rest.empty()) return false;
    // The names are those read; each file must still be as read.
    for (const LibraryScan::Protocol& p : scan.protocols)
        if (!Unchanged(folder + '/' + p.file, p.stamp)) return false;
    for (const std::string& other : scan.others) {
        struct stat st;
        if (stat((folder + '/' + other).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return false;
    }
    return true;
}

void SaveLibraryScan(const std::string& cacheFile, const std::string& folder, const LibraryScan& scan, int64_t start) {
    if (cacheFile.empty()) return;
    auto settled = [&](const FileStamp& s) { return s.modified < start - kSettled && s.changed < start - kSettled; };
    if (!settled(scan.folder)) return;
    for (const LibraryScan::Protocol& p : scan.protocols)
        if (!settled(p.stamp)) return;

    std::string out(kHeader);
    PutText(out, folder);
    PutStamp(out, scan.folder);
    PutNumber(out, scan.protocols.size());
    for (const LibraryScan::Protocol& p : scan.protocols) {
        PutText(out, p.file);
        PutStamp(out, p.stamp);
        PutNumber(out, p.names.size());
        for (const std::string& name : p.names) PutText(out, name);
    }
    PutNumber(out, scan.others.size());
    for (const std::string& other : scan.others) PutText(out, other);
    PutNumber(out, scan.lookups.size());
    for (const LibraryScan::Lookup& lookup : scan.lookups) {
        PutText(out, lookup.wanted);
        PutNumber(out, lookup.entries.size());
        for (const std::string& entry : lookup.entries) PutText(out, entry);
    }

    // Written beside and renamed over, so a command reading it at the same
    // time finds the old file or the new one whole; a cache that cannot be
    // written is only a cache less.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path(), ec);
    try {
        WriteFileReplacing(cacheFile, out, "The library cache");
    } catch (const std::exception&) {
    }
}

}  // namespace corvale
