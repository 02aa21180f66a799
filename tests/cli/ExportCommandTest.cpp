// corvale export: the file on standard output or replacing --out, messages
// on standard error, and an existing file kept whole when writing fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

// Runs corvale export and checks that its result goes either to standard output or into the file
// given with --out, and that an existing file is replaced whole or not touched. The failure tests
// first put an older file in place, make the run or the destination fail, and then look at the
// file, its folder and the message. Most calls go through RunCorvale; the last two tests build
// their own shell command because they need redirections or a private mount. Quoted does not
// escape, so its text must not hold a single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }
std::string Library() { return "--library " + Quoted(test::BundledLibrary()); }

TEST(ExportCommand, WritesTheFileOnStandardOutputOrIntoOut) {
    // The text shown on standard output is the reference for the file, so the four formats need no
    // stored copy here.
    for (const char* to : {"lircd", "flipper", "broadlink", "pronto-hex"}) {
        SCOPED_TRACE(to);
        const test::CommandResult shown =
            test::RunCorvale(std::string("export --to ") + to + " " + Library() + " 'nec tv'");
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.err, "");
        EXPECT_FALSE(shown.out.empty());

        test::TempDir dir;
        // Longer or shorter than the new text, nothing of this content may remain after the
        // export.
        const std::string out = dir.Write("codes.txt", "an older file");
        const test::CommandResult written = test::RunCorvale(std::string("export --to ") + to + " " + Library() +
                                                             " --out " + Quoted(out) + " 'nec tv'");
        EXPECT_EQ(written.status, 0);
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(test::ReadWholeFile(out), shown.out);
        // Nothing is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

TEST(ExportCommand, AutoGenerateAndSmartIr) {
    const test::CommandResult lirc =
        test::RunCorvale("export --to lircd " + Library() + " --format NEC1 --device-code 4 --functions 8-9");
    EXPECT_EQ(lirc.status, 0) << lirc.err;
    EXPECT_NE(lirc.out.find("  flags SPACE_ENC|CONST_LENGTH\n"), std::string::npos) << lirc.out;
    // The code is the frame as sent, low bit first, with complements. Device 4 reversed is 0x20,
    // followed by 0xDF; function 8 reversed is 0x10, followed by 0xEF. Function 9 gives 0x90 and
    // 0x6F. The space in the label becomes an underscore, as a space ends a name in a lircd file.
    EXPECT_NE(lirc.out.find("    Function:_008 0x20DF10EF\n"), std::string::npos) << lirc.out;
    EXPECT_NE(lirc.out.find("    Function:_009 0x20DF906F\n"), std::string::npos) << lirc.out;

    // A label's own colon would end the name of a "NAME: code" line.
    const test::CommandResult rc5 =
        test::RunCorvale("export --to pronto-hex " + Library() + " --format RC5 --device-code 3 --functions 12-13");
    EXPECT_EQ(rc5.status, 0) << rc5.err;
    // The last two words are the device and the function in hex: 0003, then 000C for 12 and 000D
    // for 13.
    EXPECT_EQ(rc5.out, "Function 012: 5000 0073 0000 0001 0003 000C\nFunction 013: 5000 0073 0000 0001 0003 000D\n");

    const test::CommandResult smartIr = test::RunCorvale("export --to broadlink --smartir " + Library() + " 'sony tv'");
    EXPECT_EQ(smartIr.status, 0) << smartIr.err;
    EXPECT_EQ(smartIr.out.rfind("{\n  \"manufacturer\": \"SONY\"", 0), 0u) << smartIr.out;
}

TEST(ExportCommand, ExitStatusOfUsageErrorsAndRunsThatCannotStart) {
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"export " + Library() + " 'nec tv'", 2, "--to is required"},
        {"export --to csv " + Library() + " 'nec tv'", 2,
         "--to takes lircd, flipper, broadlink, pronto-hex, home-assistant, esphome, esphome-pronto, tasmota, "
         "tasmota-compact or globalcache"},
        {"export --to lircd --smartir " + Library() + " 'nec tv'", 2, "--smartir goes with --to broadlink"},
        {"export --to lircd " + Library() + " 'no such tv'", 1, "No device no such tv in "},
        {"export --to lircd " + Library() + " --format NOSUCH --device-code 1 --functions 1-2", 1,
         "No protocol NOSUCH in "},
        {"export --to lircd " + Library() + " --out /dev/null 'nec tv'", 1,
         "The export file /dev/null could not be written: it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const test::CommandResult result = test::RunCorvale(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// The file is written as the keys come: a run that stops on the way, after
// much of it was written, leaves the older file and nothing beside it.
TEST(ExportCommand, ARunThatStopsOnTheWayKeepsTheOlderFile) {
    test::TempDir dir;
    dir.MakeFolder("Device Library");
    dir.Write("Device Library/nec1.irp", test::ReadWholeFile(test::BundledLibrary() + "/nec1.irp"));
    std::string keys;
    // k % 256 keeps the function within 8 bits: K300 gets 44. The 2000 good keys come before LONG,
    // so there is much output by the time the run stops.
    for (int k = 0; k < 2000; ++k) keys += "K" + std::to_string(k) + "=1," + std::to_string(k % 256) + "\r\n";
    // Twenty codes of one key pass the 1000 durations a signal may have.
    keys += "LONG=1,1";
    // Adds codes 2 to 20 to the first one. The 32 bits of an NEC frame alone take 64 durations, so
    // twenty frames have at least 1280.
    for (int k = 2; k <= 20; ++k) keys += "/1," + std::to_string(k);
    dir.Write("Device Library/big.dvc",
              "MANUFACTURER=Big\r\nDEVICE=TV\r\nMODEL=1\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n" + keys + "\r\n");
    const std::string library = "--library " + Quoted(dir.Path("Device Library"));
    for (const char* to : {"lircd", "flipper", "broadlink", "pronto-hex"}) {
        SCOPED_TRACE(to);
        // A folder apart from the library, so that the count of its entries shows only what the
        // export left. The older file is written anew for each format.
        const std::string out = dir.Write("out/codes.txt", "an older file");
        const test::CommandResult written =
            test::RunCorvale(std::string("export --to ") + to + " " + library + " --out " + Quoted(out) + " BIG");
        EXPECT_EQ(written.status, 1);
        EXPECT_EQ(written.err, "The signal would pass 1000 durations for the key LONG; the run stops\n");
        EXPECT_EQ(test::ReadWholeFile(out), "an older file");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("out")), {}), 1);

        const test::CommandResult shown = test::RunCorvale(std::string("export --to ") + to + " " + library + " BIG");
        EXPECT_EQ(shown.status, 1);
        // Nothing of the 2000 good keys is shown either: standard output gets the whole export or
        // none of it.
        EXPECT_EQ(shown.out, "");

        // A destination that cannot be written is told before the run, not after some of it.
        const test::CommandResult refused =
            test::RunCorvale(std::string("export --to ") + to + " " + library + " --out /dev/null BIG");
        EXPECT_EQ(refused.status, 1);
        // The message names the file and not the key LONG, which shows that the destination was
        // checked first.
        EXPECT_EQ(refused.err, "The export file /dev/null could not be written: it is not a regular file\n");
    }
}

// Keys the format cannot hold are told by name and left out; a run that
// writes no key writes no file and fails.
TEST(ExportCommand, KeysLeftOutAreToldAndARunOfNoneWritesNothing) {
    test::TempDir dir;
    dir.Write("Device Library/acme some.dvc",
              "MANUFACTURER=Acme\r\nDEVICE=Fan\r\nMODEL=Some\r\nFORMAT=RAW\r\n[KEYCODES]\r\n"
              "GOOD=500 -500\r\nSPACE=-500\r\nZERO=0 0\r\n");
    dir.Write("Device Library/acme none.dvc",
              "MANUFACTURER=Acme\r\nDEVICE=Fan\r\nMODEL=None\r\nFORMAT=RAW\r\n[KEYCODES]\r\nSPACE=-500\r\n");
    const std::string library = "--library " + Quoted(dir.Path("Device Library"));
    for (const char* to : {"lircd", "flipper", "broadlink", "pronto-hex"}) {
        SCOPED_TRACE(to);
        const std::string out = dir.Write("out/codes.txt", "an older file");
        const std::string export_ = std::string("export --to ") + to + " " + library;
        const test::CommandResult some = test::RunCorvale(export_ + " 'acme some'");
        EXPECT_EQ(some.status, 0);
        EXPECT_EQ(some.err,
                  "The key SPACE has no mark to send; it is not written\n"
                  "The key ZERO has no mark to send; it is not written\n");
        EXPECT_NE(some.out.find("GOOD"), std::string::npos) << some.out;

        for (const std::string& where : {std::string(), " --out " + Quoted(out)}) {
            const test::CommandResult none = test::RunCorvale(export_ + where + " 'acme none'");
            EXPECT_EQ(none.status, 1);
            EXPECT_EQ(none.out, "");
            EXPECT_EQ(none.err,
                      "The key SPACE has no mark to send; it is not written\n"
                      "None of the keys could be written; nothing is exported\n");
        }
        EXPECT_EQ(test::ReadWholeFile(out), "an older file");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("out")), {}), 1);
    }
}

// A protocol of a carrier no receiver uses: every key is told and left
// out, and the run fails.
TEST(ExportCommand, ACarrierOutsideThoseOfReceiversWritesNothing) {
    test::TempDir dir;
    dir.Write("Device Library/slow.irp",
              "PROTOCOL=SLOW\r\nFREQUENCY=1\r\nMODULATION=PWM\r\nTIMEBASE=564\r\nONE=1,3\r\nZERO=1,1\r\n"
              "DEFINE F AS FUNCTION\r\nFORM=[16 -8],F:8,[1 -40]\r\n");
    dir.Write("Device Library/acme slow.dvc",
              "MANUFACTURER=Acme\r\nDEVICE=TV\r\nMODEL=Slow\r\nFORMAT=SLOW\r\n[KEYCODES]\r\nON=1\r\nOFF=2\r\n");
    for (const char* to : {"lircd", "flipper", "pronto-hex"}) {
        SCOPED_TRACE(to);
        const test::CommandResult result = test::RunCorvale(std::string("export --to ") + to + " --library " +
                                                            Quoted(dir.Path("Device Library")) + " 'acme slow'");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "The carrier of 1 Hz is not between 10000 and 500000 Hz; the key ON is not written\n"
                  "The carrier of 1 Hz is not between 10000 and 500000 Hz; the key OFF is not written\n"
                  "None of the keys could be written; nothing is exported\n");
    }
}

TEST(ExportCommand, AFullStandardOutputIsReported) {
    test::TempDir dir;
    // The shell sends standard output to /dev/full and keeps the error text in a file.
    const std::string command = Quoted(CORVALE_BINARY) + " export --to pronto-hex " + Library() +
                                " 'nec tv' >/dev/full 2>" + Quoted(dir.Path("err"));
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code. A command ended by a signal becomes -1 and
    // so cannot pass for 1.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(test::ReadWholeFile(dir.Path("err")), "The output could not be written: No space left on device\n");
}

// A destination on a file system of its own (a private mount, in a user
// namespace), full or read-only: the older file stays as it was.
TEST(ExportCommand, AFullOrReadOnlyDestinationKeepsTheOlderFile) {
    // unshare -rm gives root in a new user namespace with its own mounts, so no real privileges
    // are needed. Where the system forbids that, the test is skipped.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user namespaces here";
    struct Case {
        const char* name;
        const char* spoil;    // what makes the mounted folder unwritable
        const char* message;  // after "The export file FILE"
    } cases[] = {
        {"full", "dd if=/dev/zero of=\"$D/fill\" bs=4k >/dev/null 2>&1",
         " could not be written: No space left on device"},
        {"read-only", "mount -o remount,ro \"$D\"", " is read-only; nothing was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string mounted = dir.MakeFolder("mounted");
        // The tmpfs goes away with the namespace, so the error text, status, kept file and listing
        // are written to dir, outside the mount. The older file is written before the folder is
        // spoiled, as it could not be afterwards. The status is echoed straight after the export,
        // before another command changes it. A failed mount exits with 99 and fails the ASSERT
        // below.
        const std::string script = "D=" + Quoted(mounted) + "; mount -t tmpfs -o size=64k tmpfs \"$D\" || exit 99; " +
                                   "printf 'an older file' > \"$D/codes.conf\"; " + c.spoil + "; " +
                                   Quoted(CORVALE_BINARY) + " export --to lircd " + Library() +
                                   " --out \"$D/codes.conf\" 'nec tv' 2>" + Quoted(dir.Path("err")) + "; echo $? >" +
                                   Quoted(dir.Path("status")) + "; cat \"$D/codes.conf\" >" + Quoted(dir.Path("kept")) +
                                   "; ls \"$D\" >" + Quoted(dir.Path("list"));
        // The script is itself passed in single quotes, so each quote in it closes the string,
        // adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
        ASSERT_EQ(std::system(("unshare -rm sh -c " + Quoted(test::ReplaceAll(script, "'", "'\\''"))).c_str()), 0);
        EXPECT_EQ(test::ReadWholeFile(dir.Path("status")), "1\n");
        EXPECT_EQ(test::ReadWholeFile(dir.Path("err")),
                  "The export file " + mounted + "/codes.conf" + c.message + "\n");
        EXPECT_EQ(test::ReadWholeFile(dir.Path("kept")), "an older file");
        // fill is the file dd used up the space with. Any other extra name would be a leftover of
        // the export.
        EXPECT_EQ(test::ReadWholeFile(dir.Path("list")),
                  std::string(c.name) == "full" ? "codes.conf\nfill\n" : "codes.conf\n");
    }
}

}  // namespace
}  // namespace corvale
