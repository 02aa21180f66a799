// Texts of the formats the importers read, and a copy of the bundled library
// to import into.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "defs/Subroutines.h"
#include "generate/RunDriver.h"
#include "import/Import.h"
#include "pronto/Pronto.h"
#include "shell/Corvale.h"
#include "shell/InputSelection.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale::test {

// A library folder holding a copy of the bundled protocols and devices.
inline void CopyBundledLibrary(const std::string& to) {
    std::filesystem::copy(BundledLibrary(), to, std::filesystem::copy_options::recursive);
}

// A learned Pronto code of these burst pairs (carrier cycles).
inline std::string ProntoLearned(int word, const std::vector<int>& once, const std::vector<int>& repeat) {
    char buffer[8];
    std::string out = "0000";
    auto add = [&](int w) {
        std::snprintf(buffer, sizeof buffer, " %04X", static_cast<unsigned>(w));
        out += buffer;
    };
    add(word);
    add(static_cast<int>(once.size() / 2));
    add(static_cast<int>(repeat.size() / 2));
    for (int w : once) add(w);
    for (int w : repeat) add(w);
    return out;
}

inline std::vector<int32_t> ProntoDurations(int word, const std::vector<int>& counts) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < counts.size(); ++i) {
        const int32_t d = static_cast<int32_t>(std::nearbyint(counts[i] * word * kProntoClockUnit));
        out.push_back(i % 2 == 0 ? d : -d);
    }
    return out;
}

inline std::string FlipperRaw(const std::string& name, int frequency, const std::string& data) {
    return "# \nname: " + name + "\ntype: raw\nfrequency: " + std::to_string(frequency) +
           "\nduty_cycle: 0.330000\ndata: " + data + "\n";
}

inline const char* const kFlipperHeader = "Filetype: IR signals file\nVersion: 1\n";

}  // namespace corvale::test
