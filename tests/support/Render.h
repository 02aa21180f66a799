// Renders the codes of a device of the bundled library through the core, as
// the run driver hands them to an encoder.
#pragma once

#include <string>
#include <vector>

#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "tests/support/ScriptedHost.h"

namespace corvale::test {

struct RenderedCode {
    std::string key;
    std::vector<int32_t> once, repeat;
    bool operator==(const RenderedCode&) const = default;
};

inline std::string BundledLibrary() { return std::string(CORVALE_SOURCE_DIR) + "/Device Library"; }

// `outputEntry` is the "Generate For" entry (0 Pronto ... 3 ADI).
inline std::vector<RenderedCode> RenderDevice(const std::string& device, int outputEntry = 0,
                                              const std::string& library = BundledLibrary()) {
    ProgramState state;
    ScriptedHost host;
    state.DeviceLibraryPath = library;
    StartProgram(state, host);
    state.F.Output.ListIndex = outputEntry;
    Output_Click(state, host);
    for (int i = 0; i < state.F.Lex.ListCount(); ++i)
        if (state.F.Lex.List[i] == device) state.F.Lex.ListIndex = i;
    Lex_Click(state, host);
    std::vector<RenderedCode> codes;
    GenerateCodes(state, host, state.F.format.Text, 0, 0, 0, [&](ProgramState& s, Host&, int k, const std::string&) {
        const BurstSequence& seq = s.CurrentSequence;
        RenderedCode code{s.KeyTable[k].Label, {}, {}};
        code.once.assign(seq.Durations.begin() + 1, seq.Durations.begin() + 1 + seq.OnceLength);
        code.repeat.assign(seq.Durations.begin() + 1 + seq.OnceLength,
                           seq.Durations.begin() + 1 + seq.OnceLength + seq.RepeatLength);
        codes.push_back(std::move(code));
    });
    EXPECT_TRUE(host.messages.empty()) << device << ": " << host.messages.front();
    EXPECT_FALSE(codes.empty()) << device;
    return codes;
}

inline RenderedCode RenderKey(const std::string& device, const std::string& key) {
    for (auto& code : RenderDevice(device))
        if (code.key == key) return code;
    ADD_FAILURE() << "no key " << key << " in " << device;
    return {};
}

}  // namespace corvale::test
