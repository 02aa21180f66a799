// corvale render: the codes of every bundled device for every target against
// golden files, and the command's answers to bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/Files.h"
#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

// The quotes belong to the option text, so a library path with spaces stays a single argument.
std::string Library() { return "--library '" + test::BundledLibrary() + "'"; }

// The devices come from the folder listing, so a new .dvc file is rendered without any change here
// and needs its own golden files. The exit status is not asserted; it is left to the recorded
// text.
TEST(Render, GoldenFilesOfEveryTargetForEveryBundledDevice) {
    const auto devices = ListFilesWithExtension(test::BundledLibrary(), ".dvc");
    // With an empty listing the loops below would compare nothing and pass, so a short one stops
    // the test here.
    ASSERT_GE(devices.size(), 10u);
    // The loop variable is a std::string, not a const char*, so that == and != compare text
    // instead of pointers.
    for (const std::string target : {"pronto", "slinke", "slinke-cdj", "adi"}) {
        for (const std::string& file : devices) {
            const std::string device = file.substr(0, file.size() - 4);
            // Raw devices are for the raw Slink-e output only.
            if (device.rfind("raw", 0) == 0 && target != "slinke") continue;
            SCOPED_TRACE(target + " " + device);
            const auto result = test::RunCorvale("render " + Library() + " --target " + target + " '" + device + "'");
            // The Pronto files sit at the top, where they always were.
            test::ExpectGolden(test::Recorded(result),
                               "render/" + (target == "pronto" ? "" : target + "/") + device + ".jsonl");
        }
    }
}

// A device's keys are run as their lines are read, yet the messages come as
// when the whole file was read before the run: every message of the reader
// (here of lines after a key whose run warns, or stops) before the run's.
TEST(Render, TheReadersMessagesComeBeforeTheRuns) {
    test::TempDir dir;
    std::filesystem::copy_file(test::BundledLibrary() + "/nec1.irp", dir.Path("nec1.irp"));
    std::string longForm = "F:31";
    for (int i = 0; i < 16; ++i) longForm += ",F:31";  // 1054 durations
    dir.Write("long.irp",
              "PROTOCOL=long\r\nFREQUENCY=38000\r\nTIMEBASE=564\r\nONE=1,3\r\nZERO=1,1\r\n"
              "DEFINE F AS FUNCTION\r\nFORM=" +
                  longForm + "\r\n");
    const std::string header = "MANUFACTURER=Acme\r\nMODEL=M\r\nFORMAT=NEC1\r\nDEVICECODE=4\r\n[KEYCODES]\r\n";
    dir.Write("warns.dvc", header + "K1=1\r\nK2=(NOPE):1,2\r\nK3=1,2,-5\r\nK4=3\r\n");
    dir.Write("stops.dvc", header + "K1=1\r\nK2=(LONG):1\r\nK3=1,2,-5\r\nK4=7\r\n");
    const std::string skipped = "The code of key K3 has a negative count (-5) and is skipped in line 8 of ";
    const struct {
        const char* device;
        int status;
        size_t keys;  // the lines written
        std::string err;
    } cases[] = {
        // K3 is left out.
        {"warns", 0, 3, skipped + "warns.dvc: 1,2,-5\nProtocol NOPE Not in Device Library\n"},
        {"stops", 1, 1,
         skipped + "stops.dvc: 1,2,-5\nThe signal would pass 1000 durations for the key K2; the run stops\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const auto result = test::RunCorvale("render --library '" + dir.Path() + "' " + c.device);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(static_cast<size_t>(std::count(result.out.begin(), result.out.end(), '\n')), c.keys);
        EXPECT_EQ(result.err, c.err);
    }
}

// The protocol is asked for as 'nec 1' and later as NEC1, and both spellings must find it. Both
// ends of the range count: 7-8 gives two lines, 7-7 gives one.
TEST(Render, AutoGenerateRange) {
    auto result = test::RunCorvale("render " + Library() + " --format 'nec 1' --device-code 3 --functions 7-8");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string first = result.out.substr(0, result.out.find('\n'));
    // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
    // prefix. The generated label pads the function to three digits, 7 to 007.
    EXPECT_EQ(
        first.rfind("{\"key\":\"Function: 007\",\"device\":3,\"function\":7,\"frequency\":38000,\"once\":[9024,", 0),
        0u)
        << first;
    EXPECT_NE(first.find("\"repeat\":[]"), std::string::npos);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2);

    // With --repeat the same times move from "once" to "repeat" and "once" stays empty, the
    // reverse of the run above.
    result = test::RunCorvale("render " + Library() + " --format NEC1 --device-code 3 --functions 7-7 --repeat");
    EXPECT_NE(result.out.find("\"once\":[],\"repeat\":[9024,"), std::string::npos) << result.out;
}

TEST(Render, ExitStatusAndMessages) {
    // Status 1 stands for a well-formed request that cannot be met, such as an unknown device;
    // status 2 for a command line that is itself wrong. An empty err matches whatever standard
    // error says, so those rows check the status alone.
    const struct {
        const char* name;
        std::string arguments;
        int status;
        const char* err;  // the start of what standard error says
    } cases[] = {
        {"no such device", "render " + Library() + " 'NO SUCH'", 1, "No device NO SUCH"},
        {"no such protocol", "render " + Library() + " --format XYZ --device-code 1 --functions 1-2", 1,
         "No protocol XYZ"},
        {"no library", "render --library /nonexistent/folder 'NEC TV'", 1, "Can not locate Device Library"},
        {"unknown target", "render " + Library() + " --target tv 'NEC TV'", 2, ""},
        {"device and format both", "render " + Library() + " --format NEC1 'NEC TV'", 2, "give either"},
        {"bad range", "render " + Library() + " --format NEC1 --device-code 1 --functions 5", 2, "--functions"},
        {"no command", "--bogus", 2, ""},
        {"a raw device for Pronto", "render " + Library() + " 'raw demo'", 1,
         "Raw format only permitted for Slink Option, not for Pronto or ADI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = test::RunCorvale(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
    }
}

// Valid UTF-8 passes through unchanged. In the malformed labels each byte above 7F is taken as one
// Latin-1 character and written as two bytes: C4 becomes C3 84, and the cut-off E2 82 becomes C3
// A2 C2 82.
TEST(Render, KeyNamesAreUtf8InTheJson) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path("lib"));
    // The device below has FORMAT=NEC1, so its private library needs this protocol file beside it.
    std::filesystem::copy_file(test::BundledLibrary() + "/nec1.irp", dir.Path("lib/nec1.irp"));
    const struct {
        const char* name;
        std::string label, json;  // as the device file has it, as the JSON gives it
    } cases[] = {
        {"UTF-8", "LAUTST\xC3\x84RKE \xF0\x9F\x93\xBA", "LAUTST\xC3\x84RKE \xF0\x9F\x93\xBA"},
        {"Latin-1", "LAUTST\xC4RKE", "LAUTST\xC3\x84RKE"},
        {"overlong", "A\xC0\xAF", "A\xC3\x80\xC2\xAF"},
        {"lone continuation",
         "\x80"
         "B",
         "\xC2\x80"
         "B"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"cut short", "C\xE2\x82", "C\xC3\xA2\xC2\x82"},
    };
    std::string device = "MANUFACTURER=Acme\r\nFORMAT=NEC1\r\nDEVICECODE=4\r\n[KEYCODES]\r\n";
    // Keys are written in the order of the table, which lets the check below pair output line n
    // with case n.
    for (const auto& c : cases) device += c.label + "=1\r\n";
    dir.Write("lib/names.dvc", device);
    const auto result = test::RunCorvale("render --library '" + dir.Path("lib") + "' names");
    ASSERT_EQ(result.status, 0) << result.err;
    size_t line = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 9 counts the eight characters of {"key":" and the closing quote after the label.
        EXPECT_EQ(result.out.compare(line, 9 + c.json.size(), "{\"key\":\"" + c.json + "\""), 0)
            << result.out.substr(line, 40);
        // If no newline is left, npos + 1 wraps to 0 and the next comparison starts at the first
        // line again, so it fails without reading past the end.
        line = result.out.find('\n', line) + 1;
    }
}

TEST(Render, HelpDescribesTheCommands) {
    auto result = test::RunCorvale("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("render"), std::string::npos);
    result = test::RunCorvale("render --help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--functions"), std::string::npos);
    EXPECT_NE(result.out.find("--target"), std::string::npos);
}

}  // namespace
}  // namespace corvale
