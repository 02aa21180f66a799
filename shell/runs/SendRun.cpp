#include "shell/runs/SendRun.h"

#include <chrono>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

#include "defs/Subroutines.h"
#include "export/Export.h"
#include "host/Host.h"
#include "host/LircdClient.h"
#include "shell/runs/ExportRun.h"

namespace corvale {

namespace {

int64_t Length(const std::vector<int32_t>& durations) {
    return std::accumulate(durations.begin(), durations.end(), int64_t{0},
                           [](int64_t sum, int32_t d) { return sum + std::abs(static_cast<int64_t>(d)); });
}

// The remote's name, its min_repeat and its keys' names in order, read back
// from the text the lircd.conf writer wrote.
struct WrittenRemote {
    std::string Name;
    int MinRepeat = 0;
    bool Raw = false;
    std::vector<std::string> Keys;
};

WrittenRemote ReadWritten(const std::string& text) {
    WrittenRemote remote;
    std::istringstream lines(text);
    std::string section;  // "codes", "raw_codes" or none
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first.empty() || first[0] == '#') continue;
        if (first == "begin" || first == "end") {
            section = first == "begin" && second != "remote" ? second : "";
            if (second == "raw_codes") remote.Raw = true;
        } else if (section == "codes") {
            remote.Keys.push_back(first);
        } else if (section == "raw_codes") {
            if (first == "name") remote.Keys.push_back(second);
        } else if (first == "name" && remote.Name.empty()) {
            remote.Name = second;
        } else if (first == "min_repeat") {
            remote.MinRepeat = std::atoi(second.c_str());
        }
    }
    return remote;
}

// A key whose name the user typed: as written, else in any case.
size_t FindKey(const KeyRemote& device, const std::string& name) {
    for (size_t i = 0; i < device.Keys.size(); ++i)
        if (device.Keys[i].Name == name) return i;
    const std::string wanted = Normalize(name);
    for (size_t i = 0; i < device.Keys.size(); ++i)
        if (Normalize(device.Keys[i].Name) == wanted) return i;
    return device.Keys.size();
}

// How long lircd may take to answer a send: the signal's own time and more.
double AnswerSeconds(int64_t microseconds) { return 5.0 + static_cast<double>(microseconds) / 1e6; }

void Expect(LircdConnection& lircd, const std::string& command, double seconds) {
    const LircdReply reply = lircd.Command(command, seconds);
    if (reply.Success) return;
    std::string reason;
    for (const std::string& line : reply.Data) reason += (reason.empty() ? "" : "; ") + line;
    std::string hint;
    if (reason.rfind("unknown remote", 0) == 0)
        hint = " (load the device's lircd.conf export, `corvale export --to lircd`, into lircd and restart it)";
    throw LircdError("lircd refused " + command + ": " + (reason.empty() ? "no reason given" : reason) + hint);
}

}  // namespace

std::optional<LircdKey> LircdKeyOf(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                   const std::string& name) {
    const ForeignFormat& format = *ExportFormatNamed("lircd");
    const std::optional<KeyRemote> device = CollectExport(state, host, fields, &format);
    if (!device) return std::nullopt;
    const size_t chosen = FindKey(*device, name);
    if (chosen == device->Keys.size()) {
        host.MsgBox("No key " + name + " in the device " + device->Manufacturer + "-" + device->Model);
        return std::nullopt;
    }
    // The whole remote, as the export writes it: its form and its names
    // depend on every key.
    std::string text;
    std::vector<size_t> written;
    std::string leftOut;
    ExportWriter writer(*device, format, false, [&](std::string_view piece) { text.append(piece); });
    for (size_t i = 0; i < device->Keys.size(); ++i) {
        std::string message = writer.Add(device->Keys[i]);
        if (message.empty())
            written.push_back(i);
        else if (i == chosen)
            leftOut = std::move(message);
    }
    writer.Finish();
    if (!leftOut.empty()) {
        host.MsgBox(leftOut);
        return std::nullopt;
    }
    const WrittenRemote remote = ReadWritten(text);
    size_t position = 0;
    while (written[position] != chosen) ++position;
    if (remote.Name.empty() || remote.Keys.size() != written.size())
        throw CorvaleError("The lircd.conf remote of " + device->Manufacturer + "-" + device->Model +
                           " could not be read back");
    const KeySignal& key = device->Keys[chosen];
    return LircdKey{remote.Name, remote.Keys[position], remote.MinRepeat,
                    remote.Raw,  Length(key.Once),      Length(key.Repeat)};
}

void SendThroughLircd(LircdConnection& lircd, const LircdKey& key, int count) {
    std::string command = "SEND_ONCE " + key.Remote + " " + key.Key;
    // lircd sends a code and then as many repeats as asked, never fewer than
    // the remote's min_repeat (the rest of the press). A key with no repeat
    // part, or one of a raw remote (whose repeat is the whole code), is
    // pressed again each time; another's repeat is its repeat frame.
    const bool pressAgain = key.Raw || key.RepeatMicroseconds == 0;
    const int64_t press = int64_t{key.MinRepeat} + 1;
    const int64_t repeats = count <= 1 ? 0 : pressAgain ? press * count - 1 : key.MinRepeat + int64_t{count} - 1;
    if (repeats > 0) command += " " + std::to_string(repeats);
    const int64_t each = pressAgain ? key.OnceMicroseconds : key.RepeatMicroseconds;
    Expect(lircd, command, AnswerSeconds(key.OnceMicroseconds + (count > 1 ? (count - 1) * each : 0)));
}

void HoldThroughLircd(LircdConnection& lircd, const LircdKey& key, double seconds) {
    const std::string button = key.Remote + " " + key.Key;
    Expect(lircd, "SEND_START " + button, AnswerSeconds(0));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Expect(lircd, "SEND_STOP " + button, AnswerSeconds(key.OnceMicroseconds));
}

}  // namespace corvale
