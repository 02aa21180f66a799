// An imported library rendered through the core, and texts of the formats
// the importers read.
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

struct Rendered {
    std::vector<RenderedCode> codes;
    int32_t frequency = 0;
    std::vector<std::string> messages;
};

// Every key of `device` of `library` as the run driver hands it to the
// encoder of "Generate For" entry `outputEntry`.
inline Rendered RenderFrom(const std::string& library, const std::string& device, int outputEntry = 0) {
    ProgramState state;
    ScriptedHost host;
    state.DeviceLibraryPath = library;
    StartProgram(state, host);
    state.F.Output.ListIndex = outputEntry;
    Output_Click(state, host);
    for (int i = 0; i < state.F.Lex.ListCount(); ++i)
        if (state.F.Lex.List[i] == UpperCase(device)) state.F.Lex.ListIndex = i;
    EXPECT_GE(state.F.Lex.ListIndex, 0) << "no device " << device;
    Lex_Click(state, host);
    Rendered out;
    GenerateCodes(state, host, state.F.format.Text, 0, 0, 0, [&](ProgramState& s, Host&, int k, const std::string&) {
        const BurstSequence& seq = s.CurrentSequence;
        RenderedCode code{s.KeyTable[k].Label, {}, {}};
        code.once.assign(seq.Durations.begin() + 1, seq.Durations.begin() + 1 + seq.OnceLength);
        code.repeat.assign(seq.Durations.begin() + 1 + seq.OnceLength,
                           seq.Durations.begin() + 1 + seq.OnceLength + seq.RepeatLength);
        out.codes.push_back(std::move(code));
        out.frequency = s.ProtocolDef.Frequency;
    });
    for (const auto& m : host.messages) out.messages.push_back(m);
    return out;
}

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
