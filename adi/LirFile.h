// ADI key files: 256-byte records, no header, and the record set in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

class Host;
struct ProgramState;

constexpr size_t kLirRecordSize = 256;
constexpr size_t kCodeBytes = 200;
constexpr size_t kReservedBytes = 23;
constexpr size_t kDescriptionLength = 32;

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

// The records of a file (a trailing part shorter than a record is ignored);
// fails with a message naming the file when it cannot be read.
std::vector<LirRecord> ReadLirRecords(const std::string& path);
// Writes the records to `path` through a file beside it, so a failure leaves
// the old file as it was; fails with a message naming the path.
void WriteLirRecords(const std::string& path, const std::vector<LirRecord>& records);

void OpenLirFile(ProgramState& state, Host& host);
// True when the set was written.
bool SaveLirFile(ProgramState& state, Host& host);
void ShowLirRecord(ProgramState& state);
void AddLirRecord(ProgramState& state, Host& host);
void DeleteLirRecord(ProgramState& state);
void ReplaceLirRecord(ProgramState& state);
void PriorLirRecord(ProgramState& state);
void NextLirRecord(ProgramState& state);

// Makes the set the records read from `path`, showing record 1.
void LoadLirSet(ProgramState& state, const std::string& path);
// Empties the set (element 0 only, zeroed).
void EmptyLirSet(ProgramState& state);

}  // namespace corvale
