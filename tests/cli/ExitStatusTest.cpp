// The commands' exit status when a run is refused or stopped, and what a
// stopped run leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

// Checks that render, pronto and adi end with status 1 when a run is refused or stops, and that
// what was saved before stays. The fixture writes a small library in which most devices carry one
// fault, and kStops pairs such a device, or an Auto Generate range, with the start of the expected
// message. The three tests share that table and reach the program through Run. Files are compared
// byte for byte, so they are read in binary.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A library of devices that each make a run refuse or stop.
struct ExitStatus : ::testing::Test {
    test::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string library = dir.MakeFolder("lib");

    void SetUp() override {
        std::filesystem::copy_file(test::BundledLibrary() + "/nec1.irp", library + "/nec1.irp");
        std::string longForm = "F:31";
        for (int i = 0; i < 16; ++i) longForm += ",F:31";  // 1054 durations
        Protocol("long", longForm);
        Protocol("wide", "F:65");
        // W's value is for fields; raw data gives it no meaning.
        dir.Write("lib/meaningless.irp",
                  "PROTOCOL=MEANINGLESS\r\nFREQUENCY=38000\r\nDEFINE W = 2+3\r\nFORM=[16 W -8]\r\n");
        Device("good", {"MANUFACTURER=Acme", "FORMAT=NEC1", "DEVICECODE=4"});
        Device("both switches", {"MANUFACTURER=Acme", "FORMAT=NEC1", "DEVICECODE=*/*"});
        Device("no maker", {"FORMAT=NEC1", "DEVICECODE=4"});
        Device("no protocol", {"MANUFACTURER=Acme", "FORMAT=NOPE", "DEVICECODE=4"});
        Device("long", {"MANUFACTURER=Acme", "FORMAT=LONG"});
        Device("wide", {"MANUFACTURER=Acme", "FORMAT=WIDE"});
        Device("meaningless", {"MANUFACTURER=Acme", "FORMAT=MEANINGLESS"});
        Device("raw", {"MANUFACTURER=Acme", "FORMAT=RAW"}, "ON=900 -450");
    }
    void Protocol(const std::string& name, const std::string& form) {
        dir.Write("lib/" + name + ".irp", "PROTOCOL=" + name + "\r\nFREQUENCY=38000\r\nMODULATION=PWM\r\n" +
                                              "TIMEBASE=564\r\nONE=1,3\r\nZERO=1,1\r\nDEFINE F AS FUNCTION\r\n" +
                                              "FORM=" + form + "\r\n");
    }
    void Device(const std::string& name, std::initializer_list<std::string> header, const std::string& key = "ON=1") {
        std::string text = "DEVICE=TV\r\nMODEL=M1\r\n";
        for (const auto& line : header) text += line + "\r\n";
        dir.Write("lib/" + name + ".dvc", text + "[KEYCODES]\r\n" + key + "\r\nOFF=2\r\n");
    }
    test::CommandResult Run(const std::string& arguments, const std::string& prefix = "") {
        return test::RunCorvale(arguments.substr(0, arguments.find(' ')) + " --library '" + library + "'" +
                                    arguments.substr(arguments.find(' ')),
                                prefix);
    }
};

struct Case {
    const char* name;
    std::string input;  // a device, or an Auto Generate range
    const char* err;    // the start of what standard error says
};

const Case kStops[] = {
    {"a number that does not fit", "--format NEC1 --device-code 1 --functions 1-40000",
     "The Last Function Code 40000 is above 32767, the largest function code; the run does not start"},
    {"more than 1000 durations", "long", "The signal would pass 1000 durations for the key ON; the run stops"},
    {"a field too wide", "wide", "A field of 65 bits is more than 64 for the key ON; the run stops"},
    {"a raw label of no meaning", "meaningless",
     "Name W type=2 has no defined meaning in raw data of protocol MEANINGLESS for the key ON; the run stops"},
    {"a raw device", "raw", "Raw format only permitted for Slink Option, not for Pronto or ADI"},
    {"both switches varying", "'both switches'", "Varying both switch settings will produce 256 device sets"},
};

TEST_F(ExitStatus, RenderFailsWhenTheRunDoesNotComplete) {
    for (const Case& c : kStops) {
        SCOPED_TRACE(c.name);
        const auto result = Run("render " + c.input);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // The same library works for a sound device, so the failures above come from the devices and
    // not from the folder.
    const auto result = Run("render good");
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(ExitStatus, ProntoFailsWhenTheRunIsRefusedOrStopped) {
    const std::string db = dir.Path("codes.mdb");
    // Creates the database, as the runs below go without --new and need one to open.
    ASSERT_EQ(Run("pronto --db '" + db + "' --new good").status, 0);
    std::vector<Case> cases(std::begin(kStops), std::end(kStops));
    cases.push_back({"no manufacturer", "'no maker'", "Please Enter the name of the Manufacturer"});
    cases.push_back({"no protocol", "'no protocol'", "Format NOPE is not in Device Library"});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A range brings no names of its own, and a missing manufacturer would be refused with
        // another message than the one expected. The devices in the table carry theirs.
        if (c.input.rfind("--", 0) == 0) c.input += " --manufacturer A --model M --type T";
        const auto result = Run("pronto --db '" + db + "' " + c.input);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
    }

    // A database that cannot grow (a full disk) stops the run; the rows
    // written before stay listed.
    const auto result = Run("pronto --db '" + db +
                                "' --format NEC1 --device-code 1 --functions 0-3000 "
                                "--manufacturer A --model M2 --type T",
                            "trap '' XFSZ; ulimit -f 40; ");
    // ulimit caps the size of a file the command may write. With XFSZ ignored, a write past the
    // cap returns an error that the program can report; otherwise the signal would kill it.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err, "");
    EXPECT_NE(result.out.find(" rows written\n"), std::string::npos) << result.out;
    // Functions 0 to 3000 would make 3001 rows, so a full count would mean that the limit was
    // never reached.
    EXPECT_EQ(result.out.find("3001 rows written"), std::string::npos) << result.out;
}

// A run that stores none of its codes fails: here each key is refused for
// a carrier that no Pronto frequency word holds.
TEST_F(ExitStatus, ProntoFailsWhenItStoresNothing) {
    dir.Write("lib/slow.irp",
              "PROTOCOL=SLOW\r\nFREQUENCY=1\r\nMODULATION=PWM\r\nTIMEBASE=564\r\nONE=1,3\r\nZERO=1,1\r\n"
              "DEFINE F AS FUNCTION\r\nFORM=[16 -8],F:8,[1 -40]\r\n");
    Device("slow", {"MANUFACTURER=Acme", "FORMAT=SLOW"});
    const auto result = Run("pronto --db '" + dir.Path("codes.mdb") + "' --new slow");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "0 rows written\n");
    EXPECT_EQ(result.err,
              "The protocol SLOW has no carrier frequency a Pronto code can hold (1 Hz); the key ON is not stored\n"
              "The protocol SLOW has no carrier frequency a Pronto code can hold (1 Hz); the key OFF is not stored\n");
}

TEST_F(ExitStatus, AdiFailsAndDoesNotSaveWhenTheRunDoesNotComplete) {
    const std::string file = dir.Path("keys.lir");
    ASSERT_EQ(Run("adi --file '" + file + "' good").status, 0);
    const std::string saved = Contents(file);
    // The good device has two keys, at 256 bytes a record.
    ASSERT_EQ(saved.size(), 2u * 256u);
    for (const Case& c : kStops) {
        SCOPED_TRACE(c.name);
        auto result = Run("adi --file '" + file + "' " + c.input);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
        // The whole content is compared, since a run that rewrote records in place would keep the
        // size.
        EXPECT_EQ(Contents(file), saved);

        // Nor is a new file made.
        result = Run("adi --file '" + dir.Path("new.lir") + "' " + c.input);
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("new.lir")));
    }
}

}  // namespace
}  // namespace corvale
