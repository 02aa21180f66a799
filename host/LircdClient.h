// A client of the LIRC daemon's socket: one command at a time, each answered
// by lircd's reply block (BEGIN, the command, SUCCESS or ERROR, DATA lines,
// END). The protocol is spoken here, so no LIRC library is linked.
#pragma once

#include <string>
#include <vector>

#include "defs/Errors.h"

namespace corvale {

// The daemon cannot be reached, did not answer in time, or answered
// something that is not a reply; the message names the socket.
class LircdError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

struct LircdReply {
    bool Success = false;
    std::vector<std::string> Data;  // the reply's DATA lines (ERROR's reason)
};

// $LIRC_SOCKET_PATH, else lircd's own default, /run/lirc/lircd.
std::string DefaultLircdSocket();

class LircdConnection {
public:
    // Connects to the socket at `path`; a LircdError when no daemon answers there.
    explicit LircdConnection(std::string path);
    ~LircdConnection();
    LircdConnection(const LircdConnection&) = delete;
    LircdConnection& operator=(const LircdConnection&) = delete;

    // Sends `command` (one line, its words without blanks) and waits up to
    // `seconds` for its reply; lircd answers a send once it is sent.
    LircdReply Command(const std::string& command, double seconds);

private:
    // The next line of the daemon's text, by `deadline` (a CLOCK_MONOTONIC time in ms).
    std::string ReadLine(int64_t deadline, double seconds);

    std::string path_;
    int fd_ = -1;
    std::string pending_;  // read but not yet taken as lines
};

}  // namespace corvale
