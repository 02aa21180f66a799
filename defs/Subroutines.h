// Text, number and path utilities shared by every reader of the program.
//
// Text is handled as 8-bit bytes; "upper case" means ASCII a-z only.
// Integer is 16-bit signed, Long is 32-bit signed; every real-to-integer
// conversion in the program goes through ToInteger / ToLong.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "defs/Errors.h"

namespace corvale {

// "Overflow in line 3 of nec.irp: FREQUENCY=1E20"
std::string LineMessage(const std::string& problem, int line, const std::string& file, const std::string& text);

// Round half to even; a value outside the range (or not a number) overflows.
int16_t ToInteger(double value);
int32_t ToLong(double value);

std::string UpperCase(std::string_view text);
// Whether `text` in upper case is `upper`.
bool EqualsUpperCase(std::string_view text, std::string_view upper);
std::string Trim(std::string_view text);  // blanks only, as every reader trims
std::string_view TrimView(std::string_view text);

double LeadingValue(std::string_view text);
bool IsNumberText(std::string_view text);

// Returns the first token of `text` before `sep` (outside double quotes) and
// leaves the rest in `text`. The empty separator means a single blank.
std::string GetToken(std::string& text, std::string_view sep);
// The same on a view, which only moves forward: a loop taking every token of
// a line is linear in its length, where the text version copies the rest.
std::string GetToken(std::string_view& text, std::string_view sep);

// A text file read in one go, handed out line by line. Lines end at CR LF,
// a lone CR or a lone LF.
class SourceFile {
public:
    static bool Open(const std::string& path, SourceFile& file);
    explicit SourceFile(std::string content = {});
    bool AtEnd() const { return pos_ >= content_.size(); }
    std::string ReadLine();
    int LineNumber() const { return line_; }

private:
    std::string content_;
    size_t pos_ = 0;
    int line_ = 0;
};

std::string ReadSourceLine(SourceFile& file);
// The whole content of a file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);
std::string StripComment(std::string line);

std::string Normalize(std::string_view text);
int32_t ParseNumber(std::string_view text, bool hex);
int16_t HexDigitValue(std::string_view c);
int32_t HexToLong(std::string_view text);
std::string NibbleToHex(int n);
int16_t CountFields(std::string_view text, std::string_view c);

std::string ParentPath(std::string& path);
// `text` without / \ : * ? < > | and control characters (NUL included).
std::string CleanFileName(std::string_view text);
bool FolderExists(std::string path);
bool FileExists(const std::string& path);

// The shortest decimal form of a number: 4500, -560, 562.5.
std::string ShortestDecimal(double value);

// `text` as UTF-8: well-formed UTF-8 characters pass through, and any other
// byte is taken as the Latin-1 character of its code.
std::string Utf8(std::string_view text);
// UTF-8 `text` as a JSON string: quoted, with quotes, backslashes and
// control characters escaped.
std::string JsonString(std::string_view text);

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

// Joins a folder and a name with the host's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The names of the regular files in `folder` whose extension is `ext`
// (".dvc"), whatever its case, sorted by name without regard to case.
std::vector<std::string> ListFilesWithExtension(const std::string& folder, std::string_view ext);

// The file `name` in `folder`, found whatever the case of its name on disk;
// empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

}  // namespace corvale
