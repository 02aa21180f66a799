// A code outside a protocol's declared domain is refused by every command,
// with a message naming the key or the Auto Generate field, and nothing is
// written; the edges of the domain are taken.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

// The bundled protocols, and a device of one key of `protocol`.
struct DomainLibrary {
    test::TempDir dir;
    explicit DomainLibrary(const std::string& protocol, const std::string& key) {
        for (const auto& entry : std::filesystem::directory_iterator(test::BundledLibrary()))
            if (entry.path().extension() == ".irp")
                std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
        dir.Write("d.dvc", "MANUFACTURER=M\r\nDEVICE=TV\r\nMODEL=D\r\nFORMAT=" + protocol +
                               "\r\nDEVICECODE=0\r\n[KEYCODES]\r\nOK=1,1\r\nK=" + key + "\r\n");
    }
    std::string Library() const { return "--library '" + dir.Path() + "'"; }
};

TEST(Domains, KeysOutsideTheDomainAreRefusedByEveryCommand) {
    const struct {
        const char* name;
        const char* protocol;
        const char* key;      // device,function[,count,assignments]
        const char* problem;  // empty: the key is taken
    } cases[] = {
        {"NEC1 at its lower edge", "NEC1", "0,0", ""},
        {"NEC1 at its upper edge", "NEC1", "255,255", ""},
        {"NEC1 device one past", "NEC1", "256,0", "The device code 256 is outside the domain D=0..255 of NEC1"},
        {"NEC1 function one past", "NEC1", "0,256", "The function code 256 is outside the domain F=0..255 of NEC1"},
        {"NEC1 function below", "NEC1", "0,-1", "The function code -1 is outside the domain F=0..255 of NEC1"},
        {"RC5 at its edges", "RC5", "31,63", ""},
        {"RC5 device one past", "RC5", "32,0", "The device code 32 is outside the domain D=0..31 of RC5"},
        {"RC5 function one past", "RC5", "0,64", "The function code 64 is outside the domain F=0..63 of RC5"},
        {"RC6 at its edges", "RC6", "255,255", ""},
        {"RC6 function one past", "RC6", "0,256", "The function code 256 is outside the domain F=0..255 of RC6"},
        {"SONY12 at its edges", "SONY12", "31,127", ""},
        {"SONY12 function one past", "SONY12", "0,128",
         "The function code 128 is outside the domain F=0..127 of SONY12"},
        {"SONY15 device at its edge", "SONY15", "255,127", ""},
        {"SHARP device one past", "SHARP", "32,0", "The device code 32 is outside the domain D=0..31 of SHARP"},
        {"FLIPPER NECEXT at its edges", "FLIPPER NECEXT", "65535,65535", ""},
        {"FLIPPER NECEXT device one past", "FLIPPER NECEXT", "65536,0",
         "The device code 65536 is outside the domain D=0..65535 of FLIPPER NECEXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = *c.problem ? std::string(c.problem) + " for the key K" : "";
        DomainLibrary library(c.protocol, c.key);
        const std::string& folder = library.dir.Path();
        const struct {
            std::string arguments;
            std::string written;  // the file the command writes; the database's rows are printed
            std::string refusedOut;
        } commands[] = {
            {"slinke " + library.Library() + " --out-dir '" + folder + "' D", folder + "/M-D.cde", ""},
            {"export " + library.Library() + " --to lircd --out '" + folder + "/d.conf' D", folder + "/d.conf", ""},
            {"pronto " + library.Library() + " --db '" + folder + "/x.mdb' --new D", "", "0 rows written\n"},
        };
        for (const auto& command : commands) {
            SCOPED_TRACE(command.arguments);
            const test::CommandResult result = test::RunCorvale(command.arguments);
            if (problem.empty()) {
                EXPECT_EQ(result.status, 0) << result.err;
                EXPECT_TRUE(command.written.empty() || std::filesystem::exists(command.written));
                if (!command.written.empty()) std::filesystem::remove(command.written);
            } else {
                EXPECT_EQ(result.status, 1);
                EXPECT_EQ(result.err, problem + "; the run does not start\n");
                EXPECT_EQ(result.out, command.refusedOut);
                EXPECT_TRUE(command.written.empty() || !std::filesystem::exists(command.written));
            }
        }
        // render writes each key as it reads it: the refused key stops the run.
        const test::CommandResult result = test::RunCorvale("render " + library.Library() + " D");
        EXPECT_EQ(result.status, problem.empty() ? 0 : 1) << result.err;
        if (!problem.empty()) {
            EXPECT_EQ(result.err, problem + "; the run stops\n");
            EXPECT_EQ(result.out.find("\"K\""), std::string::npos) << result.out;
        }
    }
}

// A label a key assigns is checked against its domain as the code is made.
TEST(Domains, AnAssignedLabelOutsideItsDomainStopsTheRun) {
    const struct {
        const char* protocol;
        const char* key;
        const char* problem;
    } cases[] = {
        {"NECX", "1,2,1,S=255", ""},
        {"NECX", "1,2,1,S=256", "The value of S 256 is outside the domain S=0..255 of NECX for the key K"},
        {"SONY20", "1,2,3,S=256", "The value of S 256 is outside the domain S=0..255 of SONY20 for the key K"},
        {"PANASONIC", "1,2,1,S=-1", "The value of S -1 is outside the domain S=0..255 of PANASONIC for the key K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        DomainLibrary library(c.protocol, c.key);
        const std::string conf = library.dir.Path("d.conf");
        const test::CommandResult result =
            test::RunCorvale("export " + library.Library() + " --to lircd --out '" + conf + "' D");
        if (*c.problem == 0) {
            EXPECT_EQ(result.status, 0) << result.err;
            continue;
        }
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string(c.problem) + "; the run stops\n");
        EXPECT_FALSE(std::filesystem::exists(conf));
    }
}

TEST(Domains, AutoGenerateFieldsOutsideTheDomainAreToldBeforeTheRun) {
    const struct {
        const char* name;
        const char* format;
        const char* device;
        const char* functions;
        const char* message;  // empty: the run is made
    } cases[] = {
        {"RC5 at its edges", "RC5", "31", "0-63", ""},
        {"RC5 past the function field", "RC5", "0", "100-100",
         "The Last Function Code 100 does not fit the 6-bit function field of RC5: the largest is 63"},
        {"RC5 device past", "RC5", "32", "1-2", "The Device Code 32 is outside the domain D=0..31 of RC5"},
        {"NEC1 below the domain", "NEC1", "0", "-1-3",
         "The First Function Code -1 is outside the domain F=0..255 of NEC1"},
        {"NEC1 device past", "NEC1", "256", "0-0", "The Device Code 256 is outside the domain D=0..255 of NEC1"},
        {"FLIPPER RC5X, whose domain is wider than its field", "FLIPPER RC5X", "0", "0-127", ""},
        {"FLIPPER RC5X past its domain", "FLIPPER RC5X", "0", "0-128",
         "The Last Function Code 128 is outside the domain F=0..127 of FLIPPER RC5X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string range =
            std::string(" --format '") + c.format + "' --device-code " + c.device + " --functions " + c.functions;
        const std::string library = "--library '" + test::BundledLibrary() + "'";
        const test::CommandResult render = test::RunCorvale("render " + library + range);
        const test::CommandResult slinke =
            test::RunCorvale("slinke " + library + " --out-dir '" + dir.Path() + "'" + range);
        for (const test::CommandResult* result : {&render, &slinke}) {
            if (*c.message == 0) {
                EXPECT_EQ(result->status, 0) << result->err;
            } else {
                EXPECT_EQ(result->status, 1);
                EXPECT_EQ(result->err, std::string(c.message) + "; the run does not start\n");
            }
        }
        if (*c.message) {
            EXPECT_EQ(render.out, "");
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
        }
    }
}

}  // namespace
}  // namespace corvale
