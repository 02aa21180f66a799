// A real lircd for the tests, with its file driver, which writes what it
// would send as "pulse N" and "space N" lines.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace corvale::test {

inline bool LircdInstalled() { return std::system("command -v lircd >/dev/null 2>&1") == 0; }

// lircd run unprivileged-style in a folder of its own: its socket, pid
// file, log and the file its driver writes, and no system options file.
class Lircd {
public:
    Lircd(const test::TempDir& dir, const std::string& conf) : dir_(dir) {
        dir.Write("options", "");
        const std::vector<std::string> arguments = {"lircd",
                                                    "--nodaemon",
                                                    "--options-file=" + dir.Path("options"),
                                                    "--driver=file",
                                                    "--device=" + dir.Path("sent"),
                                                    "--output=" + Socket(),
                                                    "--pidfile=" + dir.Path("pid"),
                                                    "--logfile=" + dir.Path("log"),
                                                    conf};
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "lircd", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        for (int i = 0; i < 100 && pid_ > 0 && !std::filesystem::exists(Socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Lircd() { Stop(); }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    bool Ready() const { return pid_ > 0 && std::filesystem::exists(Socket()); }
    std::string Socket() const { return dir_.Path("lircd.socket"); }

    // What the driver wrote since the last call, signed microseconds.
    std::vector<int32_t> Sent() {
        std::ifstream in(dir_.Path("sent"));
        in.seekg(static_cast<std::streamoff>(read_));
        std::vector<int32_t> out;
        std::string word;
        int32_t value = 0;
        while (in >> word >> value) out.push_back(word == "pulse" ? value : -value);
        in.clear();
        read_ = std::filesystem::file_size(dir_.Path("sent"));
        return out;
    }

private:
    const test::TempDir& dir_;
    pid_t pid_ = 0;
    uintmax_t read_ = 0;
};

}  // namespace corvale::test
