// Files and folders on the host: the text files the readers read, the
// folders the library is listed from, and the files the program writes,
// replaced whole and held locked while in use. Paths use the host's
// separator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "defs/Errors.h"

namespace corvale {

// A text file read in one go, handed out line by line. Lines end at CR LF,
// a lone CR or a lone LF.
class SourceFile {
public:
    static bool Open(const std::string& path, SourceFile& file);
    // The same lines read a piece at a time, for a file too large to hold
    // whole (a device of a million keys); false when it cannot be opened.
    static bool Stream(const std::string& path, SourceFile& file);
    explicit SourceFile(std::string content = {});
    bool AtEnd() const { return pos_ >= content_.size(); }
    std::string ReadLine();
    int LineNumber() const { return line_; }
    // Whether reading a streamed file failed on the way; its lines end there.
    bool Failed() const { return failed_; }

private:
    // Appends the next piece of a streamed file; false at its end.
    bool Fill();

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string content_;
    size_t pos_ = 0;
    int line_ = 0;
    std::unique_ptr<std::FILE, Closer> stream_;  // null once read to the end
    bool failed_ = false;
};

// The next line of a definition file without its comment.
std::string ReadSourceLine(SourceFile& file);
// The whole content of a file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

// The folder one level above `path` (a separator at its end is dropped from
// `path` first); empty for the root and for a name without a folder.
std::string ParentPath(std::string& path);
bool FolderExists(std::string path);
bool FileExists(const std::string& path);

// An exclusive advisory lock (flock) on one file, held while the object
// lives; another program taking the same lock is refused.
class FileLock {
public:
    enum class Result { Held, InUse, Missing };

    FileLock() = default;
    explicit FileLock(int fd) : fd_(fd) {}
    FileLock(FileLock&& other) noexcept { *this = std::move(other); }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { Release(); }

    // Locks the regular file `path` names (links followed) without waiting;
    // on Held this object holds it, else it is unchanged. `create` makes a
    // missing file, empty. Fails with a message naming `what` and the path
    // when the file is no regular file or cannot be opened.
    Result Take(const std::string& path, const std::string& what, bool create = false);
    // Whether the lock is on the file that `path` names now.
    bool Holds(const std::string& path) const;
    bool Held() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Whether Take made the file; one still empty when let go is removed.
    bool Made() const { return !made_.empty(); }
    void Release();

private:
    int fd_ = -1;
    std::string made_;
};

// A file written anew beside `path` and renamed over it once whole, so a
// failure never leaves half a file where a good one was; fails with a
// message naming `what` and the path. The new file keeps the old one's mode
// (and owner where the process may set it); a link stays a link and its
// target is replaced; a read-only file is refused, nothing written. Until
// Commit, the file beside it goes with the object.
class ReplacingFile {
public:
    ReplacingFile(const std::string& path, const std::string& what);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::string_view text);
    // Puts the file in place. With `hold`, the lock moves to the new file
    // before anyone can open it.
    void Commit(FileLock* hold = nullptr);

private:
    [[noreturn]] void Fail(const std::string& reason);
    void RemovePartial();

    std::string path_, what_, target_;
    std::string partial_;  // the file beside it, until it is put in place
    int fd_ = -1;
    FileLock written_;
};

// Writes `content` to `path` as a ReplacingFile does.
void WriteFileReplacing(const std::string& path, const std::string& content, const std::string& what,
                        FileLock* hold = nullptr);

// The 64-bit FNV-1a hash of `text`: short names for files that stand for a
// longer one.
uint64_t Fnv1a(std::string_view text);

// Joins a folder and a name with the host's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The names of the regular files in `folder` whose extension is `ext`
// (".dvc"), whatever its case, sorted by name without regard to case.
std::vector<std::string> ListFilesWithExtension(const std::string& folder, std::string_view ext);

// The file `name` in `folder`, found whatever the case of its name on disk;
// empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

}  // namespace corvale
