// The window's import: the names asked, the devices written under them,
// and the device written shown in the device list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/Corvale.h"
#include "shell/InputSelection.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale {

void PrintTo(const ImportNames& n, std::ostream* out) {
    *out << "{" << n.Manufacturer << " | " << n.Type << " | " << n.Model << " | " << n.Files << "}";
}

namespace {

const char* const kRawKey =
    "Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: raw\nfrequency: 38000\nduty_cycle: 0.330000\n"
    "data: 9000 4500 560 560 560 1690 560 40000\n";

// Two remotes in one file, each with its own name.
const char* const kTwoRemotes =
    "begin remote\n  name TV1\n  flags RAW_CODES\n  eps 30\n  aeps 100\n  gap 100000\n  begin raw_codes\n"
    "    name KEY_POWER\n      9000 4500 560 560 560 1690 560\n  end raw_codes\nend remote\n"
    "begin remote\n  name TV2\n  flags RAW_CODES\n  eps 30\n  aeps 100\n  gap 100000\n  begin raw_codes\n"
    "    name KEY_POWER\n      9000 4500 560 1690 560 560 560\n  end raw_codes\nend remote\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct WindowImport : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedHost host;

    void SetUp() override {
        dir.Write("Device Library/Acme.dvc", "");
        state.ProgramFolder = dir.MakeFolder("bin");
        ASSERT_TRUE(StartProgram(state, host));
    }
    std::string Library(const std::string& name) { return dir.Path("Device Library/" + name); }
    bool Listed(const std::string& name) {
        return std::find(state.DeviceNames.begin(), state.DeviceNames.end(), name) != state.DeviceNames.end();
    }
};

TEST_F(WindowImport, AsksTheNamesAndWritesTheDeviceUnderThemAndShowsIt) {
    const std::string file = dir.Write("home/Downloads/Samsung_TV.ir", kRawKey);
    host.importNames.push_back(ImportNames{"Samsung", " TV ", "UE40", {}});
    ImportIntoLibrary(state, host, {file});
    // Offered as the file's place gives them: its folder, the folder above, its name.
    ASSERT_EQ(host.namesAsked.size(), 1u);
    EXPECT_EQ(host.namesAsked[0], (ImportNames{"Downloads", "home", "Samsung_TV", "Samsung_TV.ir"}));
    const std::string device = ReadFile(Library("Samsung UE40.dvc"));
    EXPECT_NE(device.find("MANUFACTURER=Samsung\r\n"), std::string::npos) << device;
    EXPECT_NE(device.find("DEVICE=TV\r\n"), std::string::npos) << device;
    EXPECT_NE(device.find("MODEL=UE40\r\n"), std::string::npos) << device;
    // The device written is chosen and read, as a click on it does.
    EXPECT_EQ(state.F.Lex.Text(), "SAMSUNG UE40");
    EXPECT_EQ(state.F.MFG.Text, "SAMSUNG");
    EXPECT_EQ(state.F.Model.Text, "UE40");
    EXPECT_EQ(state.F.status.Text, "1 device and 1 protocol written to the Device Library");
    // The library holds no protocol that sends the key: it stays learned, and the summary says so.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_TRUE(host.messages.back().ends_with("\n\n0 of 1 learned key recognised.")) << host.messages.back();
}

TEST_F(WindowImport, TheNamesGivenAreOfferedAgainForMoreFilesOfTheirFolder) {
    const std::string first = dir.Write("home/Downloads/Samsung_TV.ir", kRawKey);
    const std::string second = dir.Write("home/Downloads/Samsung_TV_2.ir", kRawKey);
    const std::string elsewhere = dir.Write("codes/TV/Sony/RM 1.ir", kRawKey);
    host.importNames.push_back(ImportNames{"Samsung", "TV", "UE40", {}});
    ImportIntoLibrary(state, host, {first});
    ImportIntoLibrary(state, host, {second});
    ImportIntoLibrary(state, host, {elsewhere, first});
    ASSERT_EQ(host.namesAsked.size(), 3u);
    EXPECT_EQ(host.namesAsked[1], (ImportNames{"Samsung", "TV", "Samsung_TV_2", "Samsung_TV_2.ir"}));
    // Another folder is offered its own names; several files keep each its own model.
    EXPECT_EQ(host.namesAsked[2], (ImportNames{"Sony", "TV", "", "2 files"}));
    EXPECT_TRUE(Listed("SAMSUNG SAMSUNG_TV_2"));
    EXPECT_TRUE(Listed("SONY RM 1"));
    EXPECT_TRUE(Listed("DOWNLOADS SAMSUNG_TV"));
}

TEST_F(WindowImport, NamesLeftAsOfferedLeaveEachRemoteItsOwn) {
    const std::string file = dir.Write("home/Downloads/tvs.lircd.conf", kTwoRemotes);
    ImportIntoLibrary(state, host, {file});
    ASSERT_EQ(host.namesAsked.size(), 1u);
    EXPECT_TRUE(Listed("DOWNLOADS TV1")) << host.messages.back();
    EXPECT_TRUE(Listed("DOWNLOADS TV2")) << host.messages.back();
    EXPECT_EQ(state.F.Lex.Text(), "DOWNLOADS TV1");
}

TEST_F(WindowImport, TheDeviceShownIsListedThoughTheFilterHidIt) {
    const std::string file = dir.Write("codes/TV/Sony/RM 1.ir", kRawKey);
    state.F.txtFilter.Text = "acme";
    FilterDevices(state);
    ASSERT_EQ(state.F.Lex.List, std::vector<std::string>{"ACME"});
    ImportIntoLibrary(state, host, {file});
    EXPECT_EQ(state.F.txtFilter.Text, "");
    EXPECT_EQ(state.F.Lex.List, (std::vector<std::string>{"ACME", "SONY RM 1"}));
    EXPECT_EQ(state.F.Lex.Text(), "SONY RM 1");
}

TEST_F(WindowImport, CancellingTheNamesWritesNothing) {
    const std::string file = dir.Write("codes/TV/Sony/RM 1.ir", kRawKey);
    host.importNames.push_back(std::nullopt);
    ImportIntoLibrary(state, host, {file});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(Library("Sony RM 1.dvc")));
    EXPECT_EQ(state.F.Lex.ListIndex, -1);
}

}  // namespace
}  // namespace corvale
