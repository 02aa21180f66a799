#include "adi/LirFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "defs/Subroutines.h"
#include "shell/Corvale.h"

namespace corvale {

namespace fs = std::filesystem;

namespace {

constexpr size_t kReservedOffset = 1 + kCodeBytes;
constexpr size_t kDescriptionOffset = kReservedOffset + kReservedBytes;
static_assert(kDescriptionOffset + kDescriptionLength == kLirRecordSize);

int LastRecord(const ProgramState& state) { return static_cast<int>(state.LirRecords.size()) - 1; }

void ShowCount(ProgramState& state) { state.F.adiFsize.Caption = std::to_string(LastRecord(state)); }

void ShowNumber(ProgramState& state) { state.F.ADIRecnmb.Text = std::to_string(state.LirRecordNumber); }

FileDialogRequest LirDialog(const std::string& folder) {
    return {"LIR Files (*.lir)|*.lir", JoinPath(folder, "*.lir")};
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

std::string InUse(const std::string& path) { return "The ADI file " + path + " is in use by another program"; }

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

}  // namespace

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

LirRecord LirFromBytes(const char* bytes) {
    LirRecord record;
    record.CarrierDivisor = static_cast<uint8_t>(bytes[0]);
    std::memcpy(record.CodeBytes.data(), bytes + 1, kCodeBytes);
    std::memcpy(record.Reserved.data(), bytes + kReservedOffset, kReservedBytes);
    record.Description.assign(bytes + kDescriptionOffset, kDescriptionLength);
    return record;
}

std::vector<LirRecord> ReadLirRecords(const std::string& path) {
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
    return records;
}

void WriteLirRecords(const std::string& path, const std::vector<LirRecord>& records, FileLock* hold) {
    std::string bytes;
    for (const LirRecord& record : records) bytes += LirBytes(record);
    WriteFileReplacing(path, bytes, "The ADI file", hold);
}

void EmptyLirSet(ProgramState& state) { state.LirRecords.assign(1, LirRecord{}); }

bool LoadLirSet(ProgramState& state, Host& host, const std::string& path, bool create) {
    // The file is held before it is read, so no other program writes it
    // between this read and the save.
    FileLock lock;
    if (!state.LirLock.Holds(path) && lock.Take(path, "The ADI file", create) == FileLock::Result::InUse) {
        host.MsgBox(InUse(path));
        return false;
    }
    // Read first: a file that cannot be read leaves the set as it was.
    std::vector<LirRecord> records = ReadLirRecords(path);
    if (lock.Held()) state.LirLock = std::move(lock);
    EmptyLirSet(state);
    for (LirRecord& record : records) state.LirRecords.push_back(std::move(record));
    // A file without a whole record gives an empty set: nothing is current.
    state.LirRecordNumber = LastRecord(state) > 0 ? 1 : 0;
    ShowNumber(state);
    ShowLirRecord(state);
    ShowCount(state);
    state.LirModified = false;
    return true;
}

void OpenLirFile(ProgramState& state, Host& host) {
    F& f = state.F;
    const auto chosen = host.OpenFileDialog(LirDialog(HomeFolder()));
    if (!chosen) {
        host.MsgBox("Cancel was selected.");
        return;
    }
    try {
        if (!LoadLirSet(state, host, *chosen)) return;
    } catch (const CorvaleError& e) {
        host.MsgBox(e.what());
        return;
    }
    f.ADIFileName.Text = *chosen;
    for (Button* on :
         {&f.cmdADIxqt, &f.cmdADIsave, &f.CmdADIadd, &f.cmdadiDelete, &f.cmdADIrpl, &f.cmdADINext, &f.cmdADIprior})
        on->Enabled = true;
    // New and Open stay available: another set can be started or opened
    // whenever no run is going.
    for (Button* off : {&f.cmdADInxtKey, &f.cmdadiall}) off->Enabled = false;
}

bool SaveLirFile(ProgramState& state, Host& host) {
    F& f = state.F;
    auto ask = [&]() -> std::optional<std::string> {
        const std::string folder = JoinPath(state.ProgramFolder, "ADI Library");
        std::error_code ec;
        if (!FolderExists(folder)) fs::create_directories(folder, ec);
        const FileDialogRequest dialog = LirDialog(folder);
        std::optional<std::string> chosen = host.SaveFileDialog(dialog);
        if (chosen) *chosen = WithFilterSuffix(*chosen, dialog.Filter);
        return chosen;
    };
    std::optional<std::string> name;
    if (f.ADIFileName.Text == "NEW" || f.ADIFileName.Text.empty()) {
        name = ask();
    } else if (FileExists(f.ADIFileName.Text) && !(state.LirLock.Made() && state.LirLock.Holds(f.ADIFileName.Text))) {
        const MsgAnswer answer = host.MsgBox(f.ADIFileName.Text + " Already exists\r\nDo you wish to write Over it?",
                                             MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) return false;
        name = answer == MsgAnswer::Yes ? std::optional<std::string>(f.ADIFileName.Text) : ask();
    } else {
        name = f.ADIFileName.Text;
    }
    if (!name || name->empty()) return false;
    // A file another program holds is not written over; the set is then
    // the new file's, held from the moment it takes the old one's place.
    FileLock old;
    if (!state.LirLock.Holds(*name) && old.Take(*name, "The ADI file") == FileLock::Result::InUse) {
        host.MsgBox(InUse(*name));
        return false;
    }
    f.ADIFileName.Text = *name;
    WriteLirRecords(*name, std::vector<LirRecord>(state.LirRecords.begin() + 1, state.LirRecords.end()),
                    &state.LirLock);
    state.LirModified = false;
    return true;
}

void ShowLirRecord(ProgramState& state) {
    F& f = state.F;
    const int current = state.LirRecordNumber;
    const std::string text =
        current >= 0 && current <= LastRecord(state) ? state.LirRecords[current].Description : std::string();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        f.ADIFileDevice.Text = f.AdiFileKey.Text = "??????????";
        return;
    }
    f.AdiFileKey.Text = Trim(text.substr(colon + 1));
    f.ADIFileDevice.Text = Trim(text.substr(0, colon));
}

void AddLirRecord(ProgramState& state, Host& host, const LirRecord& record) {
    if (static_cast<size_t>(LastRecord(state)) >= kMostLirRecords)
        throw CapacityError("The ADI set holds " + std::to_string(kMostLirRecords) +
                            " records, as many as the editor can number; no more can be added");
    state.LirRecords.push_back(record);
    state.LirRecordNumber = static_cast<int16_t>(LastRecord(state));
    ShowNumber(state);
    ShowCount(state);
    ShowLirRecord(state);
    state.LirModified = true;
    host.ProcessEvents();
}

void DeleteLirRecord(ProgramState& state) {
    const int last = LastRecord(state);
    if (last < 2) {
        EmptyLirSet(state);
        state.LirRecordNumber = 0;
        ShowNumber(state);
    } else if (state.LirRecordNumber >= 1 && state.LirRecordNumber < last) {
        state.LirRecords.erase(state.LirRecords.begin() + state.LirRecordNumber);
    } else {
        state.LirRecordNumber = static_cast<int16_t>(last - 1);
        state.LirRecords.pop_back();
        ShowNumber(state);
    }
    ShowCount(state);
    ShowLirRecord(state);
    state.LirModified = true;
}

void ReplaceLirRecord(ProgramState& state, const LirRecord& record) {
    // On an empty set there is no record to replace: the record is added.
    if (state.LirRecordNumber < 1 || state.LirRecordNumber > LastRecord(state)) {
        state.LirRecords.push_back(record);
        state.LirRecordNumber = static_cast<int16_t>(LastRecord(state));
        ShowNumber(state);
        ShowCount(state);
    } else {
        state.LirRecords[state.LirRecordNumber] = record;
    }
    ShowLirRecord(state);
    state.LirModified = true;
}

void PriorLirRecord(ProgramState& state) {
    if (state.LirRecordNumber <= 1) return;
    --state.LirRecordNumber;
    ShowNumber(state);
    ShowLirRecord(state);
}

void NextLirRecord(ProgramState& state) {
    if (state.LirRecordNumber == LastRecord(state)) return;
    ++state.LirRecordNumber;
    ShowNumber(state);
    ShowLirRecord(state);
}

void GoToLirRecord(ProgramState& state, Host& host) {
    const std::string text = Trim(state.F.ADIRecnmb.Text);
    const int last = LastRecord(state);
    int number = 0;
    if (!text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos)
        number = std::stoi(text);
    ShowNumber(state);
    if (number < 1 || number > last) {
        host.MsgBox(last == 0 ? std::string("The set has no records")
                              : "Record " + text + " is not in the set: its records are 1 to " + std::to_string(last));
        return;
    }
    state.LirRecordNumber = static_cast<int16_t>(number);
    ShowNumber(state);
    ShowLirRecord(state);
}

}  // namespace corvale
