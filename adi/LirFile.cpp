#include "adi/LirFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "defs/Subroutines.h"
#include "host/Files.h"

namespace corvale {

namespace {

constexpr size_t kReservedOffset = 1 + kCodeBytes;
constexpr size_t kDescriptionOffset = kReservedOffset + kReservedBytes;
// 224 + 32 = 256. A field size changed without the others stops the build here, before LirBytes
// could copy past the end of its buffer.
static_assert(kDescriptionOffset + kDescriptionLength == kLirRecordSize);

// Closes the descriptor on every way out of ReadLirRecords, the exceptions thrown by fail
// included. It must be given an open descriptor.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

// A description shorter than 32 characters is filled with spaces and a longer one cut, so a record
// is 256 bytes whatever its text. The reserved bytes are copied as they are, so those of a loaded
// file survive a save.
std::string LirBytes(const LirRecord& record) {
    std::string bytes(kLirRecordSize, '\0');
    bytes[0] = static_cast<char>(record.CarrierDivisor);
    std::memcpy(bytes.data() + 1, record.CodeBytes.data(), kCodeBytes);
    std::memcpy(bytes.data() + kReservedOffset, record.Reserved.data(), kReservedBytes);
    std::string description = record.Description;
    description.resize(kDescriptionLength, ' ');
    std::memcpy(bytes.data() + kDescriptionOffset, description.data(), kDescriptionLength);
    return bytes;
}

// Needs 256 readable bytes. The description keeps its padding and any zero bytes, so LirBytes
// gives the same bytes back.
LirRecord LirFromBytes(const char* bytes) {
    LirRecord record;
    record.CarrierDivisor = static_cast<uint8_t>(bytes[0]);
    std::memcpy(record.CodeBytes.data(), bytes + 1, kCodeBytes);
    std::memcpy(record.Reserved.data(), bytes + kReservedOffset, kReservedBytes);
    record.Description.assign(bytes + kDescriptionOffset, kDescriptionLength);
    return record;
}

std::vector<LirRecord> ReadLirRecords(const std::string& path, size_t* leftOver) {
    auto fail = [&](const std::string& reason) {
        throw FileError("The ADI file " + path + " can not be read: " + reason);
    };
    // Not blocking: a FIFO must not wait here for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail(std::strerror(errno));
    const FileCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fail("it is not a regular file");
    // The size is known before a byte is read: a set the editor cannot
    // number is refused without taking its memory.
    const auto size = static_cast<uintmax_t>(st.st_size);
    if (size / kLirRecordSize > kMostLirRecords)
        throw FileError("The ADI file " + path + " holds " + std::to_string(size / kLirRecordSize) +
                        " records, more than the " + std::to_string(kMostLirRecords) + " the editor can number");
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(std::strerror(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    std::vector<LirRecord> records;
    for (size_t at = 0; at + kLirRecordSize <= done; at += kLirRecordSize)
        records.push_back(LirFromBytes(bytes.data() + at));
    if (leftOver) *leftOver = done % kLirRecordSize;
    return records;
}

std::string LirLeftOverMessage(const std::string& path, size_t leftOver, bool listing) {
    const bool one = leftOver == 1;
    return "The ADI file " + path + " ends in " + std::to_string(leftOver) + (one ? " byte" : " bytes") +
           ", less than a record of " + std::to_string(kLirRecordSize) + (one ? ": it is" : ": they are") +
           (listing ? " not listed"
                    : " not read, and a save of the set leaves " + std::string(one ? "it" : "them") + " out");
}

void WriteLirRecords(const std::string& path, const std::vector<LirRecord>& records, FileLock* hold) {
    // The whole content is built before the file is touched. Callers leave out element 0, which
    // would otherwise be written as a record.
    std::string bytes;
    for (const LirRecord& record : records) bytes += LirBytes(record);
    WriteFileReplacing(path, bytes, "The ADI file", hold);
}

}  // namespace corvale
