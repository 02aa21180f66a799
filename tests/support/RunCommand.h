// Runs the corvale executable and captures what it writes.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"

namespace corvale::test {

struct CommandResult {
    int status = -1;
    std::string out, err;
};

// `arguments` are passed to the shell as written (quote names with blanks);
// `prefix` comes before the program, as a command that runs it (or shell text
// ending in ";"); `output`, when given, is where standard output goes.
inline CommandResult RunCorvale(const std::string& arguments, const std::string& prefix = "",
                                const std::string& output = "") {
    TempDir dir;
    const std::string command = prefix + "'" + CORVALE_BINARY + "' " + arguments + " >'" +
                                (output.empty() ? dir.Path("out") : output) + "' 2>'" + dir.Path("err") +
                                "' </dev/null";
    CommandResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto read = [&](const char* name) {
        std::ifstream in(dir.Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    result.out = read("out");
    result.err = read("err");
    return result;
}

}  // namespace corvale::test
