// Sending a key through the LIRC daemon. lircd sends only the remotes it
// has loaded, so a key goes out as the lircd.conf export of its device names
// it: that file, loaded into lircd, sends exactly what `corvale render` shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvale {

class Host;
class LircdConnection;
struct AutoGenerateFields;
struct ProgramState;

// One key of the export's lircd.conf remote.
struct LircdKey {
    std::string Remote, Key;  // their names in the file
    int MinRepeat = 0;        // the frames after the first that one press sends
    // A raw_codes remote repeats the whole code; a parametric one its
    // repeat frame (the key's rendered repeat part).
    bool Raw = false;
    int64_t OnceMicroseconds = 0, RepeatMicroseconds = 0;
};

// The key `name` (in any case) of the device chosen, as the lircd.conf
// export of the device writes it; nothing, after the message, when the
// device has no such key or lircd.conf cannot hold it.
std::optional<LircdKey> LircdKeyOf(ProgramState& state, Host& host, const AutoGenerateFields& fields,
                                   const std::string& name);

// Sends the key `count` times as a held button sends it: its press, then
// count - 1 times its repeat part, or the press again where it has none (or
// the remote is of raw codes). A LircdError when the daemon refuses or does
// not answer.
void SendThroughLircd(LircdConnection& lircd, const LircdKey& key, int count);
// Holds the key down for `seconds` (lircd repeats it until told to stop).
void HoldThroughLircd(LircdConnection& lircd, const LircdKey& key, double seconds);

}  // namespace corvale
