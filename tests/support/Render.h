// Renders the codes of a device of the bundled library through the core, as
// the run driver hands them to an encoder.
#pragma once

#include <string>
#include <vector>

#include "defs/Subroutines.h"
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

struct Rendered {
    std::vector<RenderedCode> codes;
    int32_t frequency = 0;
    std::vector<std::string> messages;
};

// Every key of `device` of `library` as the run driver hands it to the
// encoder of "Generate For" entry `outputEntry` (0 Pronto ... 3 ADI).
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

// The same, for a device that renders without a message.
inline std::vector<RenderedCode> RenderDevice(const std::string& device, int outputEntry = 0,
                                              const std::string& library = BundledLibrary()) {
    Rendered r = RenderFrom(library, device, outputEntry);
    EXPECT_TRUE(r.messages.empty()) << device << ": " << r.messages.front();
    EXPECT_FALSE(r.codes.empty()) << device;
    return std::move(r.codes);
}

inline RenderedCode RenderKey(const std::string& device, const std::string& key) {
    for (auto& code : RenderDevice(device))
        if (code.key == key) return code;
    ADD_FAILURE() << "no key " << key << " in " << device;
    return {};
}

}  // namespace corvale::test
