// A program state over a library folder of its own, filled by each test.
#pragma once

#include <gtest/gtest.h>

#include "shell/Corvale.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale::test {

struct LibraryTest : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    ProgramState state;

    void SetUp() override { state.DeviceLibraryPath = dir.MakeFolder("Device Library"); }

    // Writes a library file; lines are joined with CR LF.
    void File(const std::string& name, std::initializer_list<std::string> lines) {
        std::string content;
        for (const auto& line : lines) content += line + "\r\n";
        dir.Write("Device Library/" + name, content);
    }
    // Fills the format list as start-up does.
    void ListProtocols() {
        state.F.format.Clear();
        ListProtocolFiles(state);
    }
    const DefineEntry* Define(const std::string& label) const {
        int index = FindDefine(state.ProtocolDef.Defines, label);
        return index ? &state.ProtocolDef.Defines[index] : nullptr;
    }
};

}  // namespace corvale::test
