// LIRC's irsimsend as the tests run it, and the bit strings of lircd.conf
// codes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace corvale::test {

inline std::string Lsb(uint32_t value, int bits) {
    std::string out;
    for (int i = 0; i < bits; ++i) out += (value >> i) & 1 ? '1' : '0';
    return out;
}
inline std::string Msb(uint32_t value, int bits) {
    std::string out;
    for (int i = bits - 1; i >= 0; --i) out += (value >> i) & 1 ? '1' : '0';
    return out;
}

// What irsimsend sends, in signed microseconds, for `conf` of `folder`
// sent `count` times: every key in turn, or `key` alone.
inline std::vector<int32_t> IrSimSend(const std::string& folder, const std::string& conf, uint64_t count,
                                      const std::string& key = "") {
    const std::string command = "cd '" + folder + "' && irsimsend -c " + std::to_string(count) +
                                (key.empty() ? "" : " -k '" + key + "'") + " '" + conf + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "irsimsend (Debian package lirc) did not send " << conf;
    std::ifstream out(folder + "/simsend.out");
    std::vector<int32_t> durations;
    std::string word;
    int32_t value;
    while (out >> word) {
        if (word != "pulse" && word != "space") continue;
        out >> value;
        durations.push_back(word == "pulse" ? value : -value);
    }
    return durations;
}

}  // namespace corvale::test
