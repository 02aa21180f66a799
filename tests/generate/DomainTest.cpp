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
        // the wider families, by their IRP names
        {"NEC1-f16 at its edges", "NEC1-f16", "255,65535", ""},
        {"NEC1-f16 function one past", "NEC1-f16", "0,65536",
         "The function code 65536 is outside the domain F=0..65535 of NEC1-F16"},
        {"Kaseikyo at its edges", "Kaseikyo", "15,255", ""},
        {"Kaseikyo device one past", "Kaseikyo", "16,0",
         "The device code 16 is outside the domain D=0..15 of KASEIKYO"},
        {"Denon-K at its edges", "Denon-K", "15,4095", ""},
        {"Denon-K function one past", "Denon-K", "0,4096",
         "The function code 4096 is outside the domain F=0..4095 of DENON-K"},
        {"Mitsubishi device one past its 7 bits", "Mitsubishi", "128,0",
         "The device code 128 is outside the domain D=0..127 of MITSUBISHI"},
        {"RC5x at its edges", "RC5x", "31,63", ""},
        {"RC6-M-32 function below", "RC6-M-32", "0,-1",
         "The function code -1 is outside the domain F=0..255 of RC6-M-32"},
        {"Dish_Network at its edges", "Dish_Network", "31,63", ""},
        {"Dish_Network function one past", "Dish_Network", "0,64",
         "The function code 64 is outside the domain F=0..63 of DISH_NETWORK"},
        {"G.I.4DTV device one past", "G.I.4DTV", "4,0", "The device code 4 is outside the domain D=0..3 of G.I.4DTV"},
        {"Akai at its edges", "Akai", "7,127", ""},
        {"XMP at its edges", "XMP", "255,65535", ""},
        {"XMP-2 function one past", "XMP-2", "0,256", "The function code 256 is outside the domain F=0..255 of XMP-2"},
        {"Nokia12 device one past", "Nokia12", "16,0", "The device code 16 is outside the domain D=0..15 of NOKIA12"},
        {"DirecTV at its edges", "DirecTV", "15,255", ""},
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
        {"Kaseikyo", "1,2,1,M=255", ""},
        {"Kaseikyo", "1,2,1,M=256", "The value of M 256 is outside the domain M=0..255 of KASEIKYO for the key K"},
        {"RC5x", "1,2,1,S=128", "The value of S 128 is outside the domain S=0..127 of RC5X for the key K"},
        {"Aiwa", "1,2,1,S=32", "The value of S 32 is outside the domain S=0..31 of AIWA for the key K"},
        {"Samsung36", "1,2,1,E=16", "The value of E 16 is outside the domain E=0..15 of SAMSUNG36 for the key K"},
        {"Apple", "238,2,1,I=256", "The value of I 256 is outside the domain I=0..255 of APPLE for the key K"},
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
        {"Denon-K up to its edge", "Denon-K", "15", "4090-4095", ""},
        {"Denon-K past its field", "Denon-K", "0", "4095-4096",
         "The Last Function Code 4096 does not fit the 12-bit function field of DENON-K: the largest is 4095"},
        {"Tivo at its one device", "Tivo", "133", "0-255", ""},
        {"Tivo with another device", "Tivo", "1", "0-3", "The Device Code 1 is outside the domain D=133..133 of TIVO"},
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
