#include "adi/LirFile.h"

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
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    if (!in || fs::is_directory(path, ec)) throw FileError("The ADI file " + path + " can not be read");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FileError("The ADI file " + path + " can not be read");
    std::vector<LirRecord> records;
    for (size_t at = 0; at + kLirRecordSize <= bytes.size(); at += kLirRecordSize)
        records.push_back(LirFromBytes(bytes.data() + at));
    return records;
}

void WriteLirRecords(const std::string& path, const std::vector<LirRecord>& records) {
    std::string bytes;
    for (const LirRecord& record : records) bytes += LirBytes(record);
    WriteFileReplacing(path, bytes, "The ADI file");
}

void EmptyLirSet(ProgramState& state) { state.LirRecords.assign(1, LirRecord{}); }

void LoadLirSet(ProgramState& state, const std::string& path) {
    EmptyLirSet(state);
    for (LirRecord& record : ReadLirRecords(path)) state.LirRecords.push_back(std::move(record));
    // A file without a whole record gives an empty set: nothing is current.
    state.LirRecordNumber = LastRecord(state) > 0 ? 1 : 0;
    ShowNumber(state);
    ShowLirRecord(state);
    ShowCount(state);
    state.LirModified = false;
}

void OpenLirFile(ProgramState& state, Host& host) {
    F& f = state.F;
    const auto chosen = host.OpenFileDialog(LirDialog(HomeFolder()));
    if (!chosen) {
        host.MsgBox("Cancel was selected.");
        return;
    }
    f.ADIFileName.Text = *chosen;
    for (Button* on :
         {&f.cmdADIxqt, &f.cmdADIsave, &f.CmdADIadd, &f.cmdadiDelete, &f.cmdADIrpl, &f.cmdADINext, &f.cmdADIprior})
        on->Enabled = true;
    for (Button* off : {&f.cmdADInxtKey, &f.cmdadiall, &f.cmdAdiNew, &f.cmdADIOpen}) off->Enabled = false;
    try {
        LoadLirSet(state, *chosen);
    } catch (const std::exception& e) {
        host.MsgBox(e.what());
    }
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
    } else if (FileExists(f.ADIFileName.Text)) {
        const MsgAnswer answer = host.MsgBox(f.ADIFileName.Text + " Already exists\r\nDo you wish to write Over it?",
                                             MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) return false;
        name = answer == MsgAnswer::Yes ? std::optional<std::string>(f.ADIFileName.Text) : ask();
    } else {
        name = f.ADIFileName.Text;
    }
    if (!name || name->empty()) return false;
    f.ADIFileName.Text = *name;
    WriteLirRecords(*name, std::vector<LirRecord>(state.LirRecords.begin() + 1, state.LirRecords.end()));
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

void AddLirRecord(ProgramState& state, Host& host) {
    state.LirRecords.push_back(state.AdiRecord);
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

void ReplaceLirRecord(ProgramState& state) {
    // On an empty set there is no record to replace: the record is added.
    if (state.LirRecordNumber < 1 || state.LirRecordNumber > LastRecord(state)) {
        state.LirRecords.push_back(state.AdiRecord);
        state.LirRecordNumber = static_cast<int16_t>(LastRecord(state));
        ShowNumber(state);
        ShowCount(state);
    } else {
        state.LirRecords[state.LirRecordNumber] = state.AdiRecord;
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

}  // namespace corvale
