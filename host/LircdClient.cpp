#include "host/LircdClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvale {

namespace {

int64_t NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A reply line is short; a longer one is no reply of lircd's.
constexpr size_t kLongestLine = 64 * 1024;

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

std::string DefaultLircdSocket() {
    const char* path = std::getenv("LIRC_SOCKET_PATH");
    return path != nullptr && *path != '\0' ? path : "/run/lirc/lircd";
}

LircdConnection::LircdConnection(std::string path) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.empty() || path_.size() >= sizeof address.sun_path)
        throw LircdError("The LIRC daemon's socket " + path_ + " is not a usable socket path");
    std::memcpy(address.sun_path, path_.data(), path_.size());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw LircdError(std::string("No socket can be made: ") + std::strerror(errno));
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
    const int error = errno;
    close(fd_);
    fd_ = -1;
    if (error == ENOENT)
        throw LircdError("No LIRC daemon at " + path_ +
                         ": there is no such socket (is lircd running? --lircd names "
                         "its socket)");
    if (error == ECONNREFUSED)
        throw LircdError("No LIRC daemon answers at " + path_ + " (connection refused: lircd has ended)");
    throw LircdError("The LIRC daemon at " + path_ + " can not be reached: " + std::strerror(error));
}

LircdConnection::~LircdConnection() {
    if (fd_ >= 0) close(fd_);
}

std::string LircdConnection::ReadLine(int64_t deadline, double seconds) {
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (pending_.size() > kLongestLine)
            throw LircdError("The LIRC daemon at " + path_ + " sent a line too long for a reply");
        const int64_t left = deadline - NowMs();
        pollfd ready{fd_, POLLIN, 0};
        const int polled = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0)
            throw LircdError("The LIRC daemon at " + path_ + " did not answer within " + Seconds(seconds) + " seconds");
        char buffer[4096];
        const ssize_t got = polled > 0 ? read(fd_, buffer, sizeof buffer) : -1;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw LircdError("The LIRC daemon at " + path_ + " can not be read: " + std::strerror(errno));
        if (got == 0) throw LircdError("The LIRC daemon at " + path_ + " closed the connection without an answer");
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

LircdReply LircdConnection::Command(const std::string& command, double seconds) {
    if (command.find_first_of("\r\n") != std::string::npos)
        throw LircdError("A command to lircd is one line: " + command + " is not");
    std::string line = command + "\n";
    for (size_t sent = 0; sent < line.size();) {
        const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw LircdError("The LIRC daemon at " + path_ + " can not be written to: " + std::strerror(errno));
        sent += static_cast<size_t>(n);
    }
    const int64_t deadline = NowMs() + static_cast<int64_t>(seconds * 1000);
    const auto next = [&] { return ReadLine(deadline, seconds); };
    const auto notAReply = [&](const std::string& what) {
        return LircdError("The LIRC daemon at " + path_ + " answered " + command + " with " + what +
                          ", which is not a reply of lircd's");
    };
    for (;;) {
        // Anything before the reply's BEGIN (a key it received, told to
        // every client) is passed over, and so is a block of another command
        // (lircd's SIGHUP notice).
        if (next() != "BEGIN") continue;
        const std::string echoed = next();
        if (echoed != command) {
            while (next() != "END") {
            }
            continue;
        }
        LircdReply reply;
        const std::string status = next();
        if (status != "SUCCESS" && status != "ERROR") throw notAReply("\"" + status + "\"");
        reply.Success = status == "SUCCESS";
        std::string word = next();
        if (word == "DATA") {
            const std::string count = next();
            char* end = nullptr;
            const long lines = std::strtol(count.c_str(), &end, 10);
            if (count.empty() || *end != '\0' || lines < 0 || lines > 1000)
                throw notAReply("a DATA count of \"" + count + "\"");
            for (long i = 0; i < lines; ++i) reply.Data.push_back(next());
            word = next();
        }
        if (word != "END") throw notAReply("\"" + word + "\" where its END belongs");
        return reply;
    }
}

}  // namespace corvale
