// ADI key files: 256-byte records, no header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

class FileLock;

constexpr size_t kLirRecordSize = 256;
constexpr size_t kCodeBytes = 200;
constexpr size_t kReservedBytes = 23;
constexpr size_t kDescriptionLength = 32;
// The record number is 16-bit: a set holds at most this many records.
constexpr size_t kMostLirRecords = 32767;

struct LirRecord {
    uint8_t CarrierDivisor = 0;                                       // offset 0
    std::array<uint8_t, kCodeBytes> CodeBytes{};                      // offset 1, ended by the first 0
    std::array<uint8_t, kReservedBytes> Reserved{};                   // offset 201
    std::string Description = std::string(kDescriptionLength, '\0');  // offset 224

    bool operator==(const LirRecord&) const = default;
};

// The record's 256 bytes, and the record of 256 bytes.
std::string LirBytes(const LirRecord& record);
LirRecord LirFromBytes(const char* bytes);

// The records of a regular file; fails with a message naming the file when
// it cannot be read or holds more records than the editor can number. A
// trailing part shorter than a record is not read: `leftOver`, when given,
// is its number of bytes (0 when the file is whole records).
std::vector<LirRecord> ReadLirRecords(const std::string& path, size_t* leftOver = nullptr);
// The message that tells of the bytes after the last whole record: when the
// set is read (a save leaves them out) or when the records are listed.
std::string LirLeftOverMessage(const std::string& path, size_t leftOver, bool listing = false);
// Writes the records to `path` through a file beside it, so a failure leaves
// the old file as it was; fails with a message naming the path. With `hold`,
// the lock moves to the file written.
void WriteLirRecords(const std::string& path, const std::vector<LirRecord>& records, FileLock* hold = nullptr);

}  // namespace corvale
