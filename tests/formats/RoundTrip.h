// What the format tests share: the bundled devices' keys as the export
// collects them, and a format's text read back by the import.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "export/Export.h"
#include "formats/Formats.h"
#include "formats/WriterSupport.h"
#include "shell/Corvale.h"
#include "shell/InputSelection.h"
#include "shell/runs/ExportRun.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedHost.h"

namespace corvale::test {

inline std::vector<std::string> BundledDeviceNames() {
    ProgramState state;
    ScriptedHost host;
    state.DeviceLibraryPath = BundledLibrary();
    StartProgram(state, host);
    return state.F.Lex.List;
}

// A bundled device's keys, as the export run collects them.
inline std::optional<KeyRemote> CollectDevice(const std::string& device) {
    ProgramState state;
    ScriptedHost host;
    state.DeviceLibraryPath = BundledLibrary();
    StartProgram(state, host);
    state.F.Output.ListIndex = 4;
    Output_Click(state, host);
    for (int i = 0; i < state.F.Lex.ListCount(); ++i)
        if (state.F.Lex.List[i] == device) state.F.Lex.ListIndex = i;
    Lex_Click(state, host);
    auto collected = CollectExport(state, host, AutoGenerateFieldsOf(state));
    EXPECT_TRUE(host.messages.empty()) << device << ": " << host.messages.front();
    return collected;
}

// The keys the import reads from a text, every message failing the test.
inline std::vector<KeySignal> ReadBack(const std::string& text) {
    ImportMessages messages;
    messages.File = "back";
    std::vector<KeySignal> keys;
    for (const KeyRemote& remote : ReadImportFile(text, "/a/b/c.txt", messages))
        keys.insert(keys.end(), remote.Keys.begin(), remote.Keys.end());
    EXPECT_TRUE(messages.Lines.empty()) << messages.Lines.front();
    return keys;
}

// Each duration of `got` within `resolution` microseconds of `expected`'s,
// both made marks and spaces in turn.
inline void ExpectWithin(const std::vector<int32_t>& got, const std::vector<int32_t>& expected, double resolution) {
    std::vector<int32_t> joinedGot, joinedExpected;
    const auto& a = formats::Alternating(got, joinedGot);
    const auto& b = formats::Alternating(expected, joinedExpected);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i] > 0, b[i] > 0) << i;
        EXPECT_LE(std::abs(double(a[i]) - double(b[i])), resolution) << i << ": " << a[i] << " for " << b[i];
    }
}

// Every bundled device written in `word`'s format and read back by the
// import: the same keys, on the device's carrier, each part within
// `resolution` microseconds (and `periods` periods of the carrier) of the
// rendered durations. `parts` gives what the format writes of a key: its raw
// part (the once part, else the repeat part), or its once and repeat parts
// where it has both (else the raw part).
enum class Parts { Raw, OnceAndRepeat };
inline void ExpectBundledDevicesReadBack(const char* word, double resolution, Parts parts = Parts::Raw,
                                         double periods = 0) {
    const ForeignFormat* format = ExportFormatNamed(word);
    ASSERT_NE(format, nullptr) << word;
    for (const std::string& name : BundledDeviceNames()) {
        SCOPED_TRACE(std::string(word) + ": " + name);
        const auto device = CollectDevice(name);
        ASSERT_TRUE(device);
        std::vector<std::string> leftOut;
        const std::string text = WriteFormat(*device, *format, false, &leftOut);
        EXPECT_TRUE(leftOut.empty()) << leftOut.front();
        const std::vector<KeySignal> keys = ReadBack(text);
        ASSERT_EQ(keys.size(), device->Keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE(device->Keys[k].Name);
            EXPECT_EQ(keys[k].Name, formats::LineName(device->Keys[k].Name));
            const KeySignal& sent = device->Keys[k];
            const double within = resolution + periods * 1e6 / device->Frequency;
            if (parts == Parts::Raw) {
                ExpectWithin(keys[k].Once, RawPart(sent), within);
                EXPECT_TRUE(keys[k].Repeat.empty());
            } else if (sent.Once.empty() || sent.Repeat.empty()) {
                ExpectWithin(RawPart(keys[k]), RawPart(sent), within);
            } else {
                ExpectWithin(keys[k].Once, sent.Once, within);
                ExpectWithin(keys[k].Repeat, sent.Repeat, within);
            }
        }
    }
}

}  // namespace corvale::test
