#include "host/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "defs/Subroutines.h"

namespace fs = std::filesystem;

namespace corvale {

SourceFile::SourceFile(std::string content) : content_(std::move(content)) {}

bool ReadTextFile(const std::string& path, std::string& text) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    text = std::move(content);
    return true;
}

bool SourceFile::Open(const std::string& path, SourceFile& file) {
    std::string content;
    if (!ReadTextFile(path, content)) return false;
    file = SourceFile(std::move(content));
    return true;
}

bool SourceFile::Stream(const std::string& path, SourceFile& file) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return false;
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return false;
    file = SourceFile();
    file.stream_.reset(stream);
    file.Fill();
    return true;
}

bool SourceFile::Fill() {
    if (!stream_) return false;
    constexpr size_t kPiece = 1 << 16;
    content_.erase(0, pos_);
    pos_ = 0;
    // Read beside the text, not into room made in it: a short file would
    // have 64 KiB cleared first.
    char piece[kPiece];
    const size_t read = std::fread(piece, 1, kPiece, stream_.get());
    content_.append(piece, read);
    if (read > 0) return true;
    failed_ = std::ferror(stream_.get()) != 0;
    stream_.reset();
    return false;
}

std::string SourceFile::ReadLine() {
    if (AtEnd()) return {};
    size_t end = pos_;
    for (;;) {
        while (end < content_.size() && content_[end] != '\r' && content_[end] != '\n') ++end;
        // A streamed line, or the LF after its CR, may lie in the next piece.
        const bool open = end == content_.size() || (content_[end] == '\r' && end + 1 == content_.size());
        if (!open || !stream_) break;
        const size_t offset = end - pos_;
        const bool more = Fill();
        end = pos_ + offset;
        if (!more) break;
    }
    if (end == content_.size()) end = std::string::npos;
    std::string line;
    if (end == std::string::npos) {
        line = content_.substr(pos_);
        pos_ = content_.size();
    } else {
        line = content_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (content_[end] == '\r' && pos_ < content_.size() && content_[pos_] == '\n') ++pos_;
    }
    ++line_;
    if (AtEnd()) Fill();
    return line;
}

std::string ReadSourceLine(SourceFile& file) { return StripComment(file.ReadLine()); }

std::string ParentPath(std::string& path) {
    constexpr char sep = fs::path::preferred_separator;
    if (path.empty()) return {};
    if (path.back() == sep) path.pop_back();
    size_t last = path.rfind(sep);
    if (last == std::string::npos) return {};
    // One level above a folder of the root is the root itself.
    if (last == 0) return std::string(1, sep);
    return path.substr(0, last);
}

bool FolderExists(std::string path) {
    if (path.size() > 1 && path.back() == fs::path::preferred_separator) path.pop_back();
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // Opening a FIFO would wait for a writer; only regular files count.
    if (path.empty() || !fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        made_ = std::exchange(other.made_, {});
    }
    return *this;
}

void FileLock::Release() {
    // A file made only to be held leaves nothing behind when nothing was
    // written to it (a file written in its place is another file).
    struct stat st {};
    if (fd_ >= 0 && Made() && ::fstat(fd_, &st) == 0 && st.st_size == 0 && Holds(made_)) ::unlink(made_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    made_.clear();
}

FileLock::Result FileLock::Take(const std::string& path, const std::string& what, bool create) {
    auto fail = [&](const std::string& reason) {
        throw FileError(what + " " + path + " can not be opened: " + reason);
    };
    // A writer replaces the file by renaming another over it: a lock won on
    // the file that was there before counts for nothing, so look again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Not blocking: a FIFO must not wait here for a writer.
        constexpr int kRead = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
        int fd = -1;
        bool made = false;
        if (create) {
            fd = ::open(path.c_str(), kRead | O_CREAT | O_EXCL, 0666);
            made = fd >= 0;
            if (!made && errno != EEXIST) fail(std::strerror(errno));
        }
        if (!made) fd = ::open(path.c_str(), kRead);
        if (fd < 0) {
            if (errno == ENOENT && !create) return Result::Missing;
            fail(std::strerror(errno));
        }
        FileLock candidate(fd);
        if (made) candidate.made_ = path;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) fail(std::strerror(errno));
        if (!S_ISREG(opened.st_mode)) fail("it is not a regular file");
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return Result::InUse;
            fail(std::strerror(errno));
        }
        if (candidate.Holds(path)) {
            *this = std::move(candidate);
            return Result::Held;
        }
    }
    return Result::InUse;
}

bool FileLock::Holds(const std::string& path) const {
    struct stat locked {
    }, named{};
    return fd_ >= 0 && ::fstat(fd_, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

namespace {

// The file a chain of links ends at (the path itself when it is no link).
std::string LinkTarget(const std::string& path) {
    fs::path target = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(target, ec)) return target.string();
        const fs::path link = fs::read_symlink(target, ec);
        if (ec) return target.string();
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target.string();
}

// The start of the names of the files written beside `target`: hidden, and
// short whatever the length of the target's name (which may already be at
// the folder's limit), with a hash of that name so that each target's files
// are told from another's and from anything a user names.
std::string PartialPrefix(const std::string& target) {
    char text[32];
    std::snprintf(text, sizeof text, ".corvale-%016llx-",
                  static_cast<unsigned long long>(Fnv1a(fs::path(target).filename().string())));
    return text;
}

constexpr size_t kPartialDigits = 8;  // hexadecimal, after the prefix

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Removes the files an earlier write of `target` left when it was killed:
// a partial file nobody holds locked. A write under way holds its own.
void RemoveLeftovers(const std::string& target) {
    const fs::path file = target;
    const std::string prefix = PartialPrefix(target);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kPartialDigits || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), IsHexDigit)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        FileLock leftover(fd);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
    }
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path, const std::string& what) : path_(path), what_(what) {
    // A name cut short at a NUL would be another file than the one named.
    if (path.find('\0') != std::string::npos) Fail("its name holds a NUL character");
    target_ = LinkTarget(path);
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) Fail(std::strerror(errno));
    if (exists) {
        if (!S_ISREG(old.st_mode)) Fail("it is not a regular file");
        // Renaming over a read-only file would pass unnoticed; no write bit
        // at all counts too, as the superuser may write anything.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target_.c_str(), W_OK) != 0)
            throw FileError(what + " " + path + " is read-only; nothing was written");
    }
    RemoveLeftovers(target_);

    const fs::path targetPath = target_;
    const std::string prefix = (targetPath.has_parent_path() ? targetPath.parent_path() / PartialPrefix(target_)
                                                             : fs::path(PartialPrefix(target_)))
                                   .string();
    std::random_device random;
    std::string partial;
    for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
        char digits[kPartialDigits + 1];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        partial = prefix + digits;
        fd_ = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) Fail(std::strerror(errno));
    written_ = FileLock(fd_);
    partial_ = partial;
    // Locked at once, so that a cleanup of leftovers leaves it alone.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) Fail(std::strerror(errno));
    if (exists) {
        // The owner first: a change of owner clears the set-id bits.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd_, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The process may not give the file away: it stays the writer's.
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) Fail(std::strerror(errno));
    }
}

ReplacingFile::~ReplacingFile() { RemovePartial(); }

void ReplacingFile::RemovePartial() {
    if (partial_.empty()) return;
    written_.Release();
    ::unlink(partial_.c_str());
    partial_.clear();
}

void ReplacingFile::Fail(const std::string& reason) {
    RemovePartial();
    throw FileError(what_ + " " + path_ + " could not be written: " + reason);
}

void ReplacingFile::Write(std::string_view text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
}

void ReplacingFile::Commit(FileLock* hold) {
    if (::fsync(fd_) != 0) Fail(std::strerror(errno));
    if (::rename(partial_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno));
    partial_.clear();
    if (hold) *hold = std::move(written_);
}

void WriteFileReplacing(const std::string& path, const std::string& content, const std::string& what, FileLock* hold) {
    ReplacingFile file(path, what);
    file.Write(content);
    file.Commit(hold);
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037u;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211u;
    return hash;
}

std::string JoinPath(const std::string& folder, const std::string& name) { return (fs::path(folder) / name).string(); }

std::vector<std::string> ListFilesWithExtension(const std::string& folder, std::string_view ext) {
    std::vector<std::string> names;
    const std::string upperExt = UpperCase(ext);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        std::string name = it->path().filename().string();
        if (name.size() <= ext.size()) continue;
        if (UpperCase(std::string_view(name).substr(name.size() - ext.size())) != upperExt) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = UpperCase(a), ub = UpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    std::string exact = JoinPath(folder, name);
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    std::string wanted = UpperCase(name);
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        std::error_code fileEc;
        if (UpperCase(candidate) == wanted && it->is_regular_file(fileEc)) matches.push_back(candidate);
    }
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());
    return JoinPath(folder, matches.front());
}

}  // namespace corvale
