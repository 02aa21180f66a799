// corvale pronto and corvale slinke from the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "corvale_version.h"
#include "host/Files.h"
#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

// Runs the corvale program with command lines written as shell text, and checks its exit status,
// its two output streams and the files it leaves. Paths and device names are in single quotes
// because they may hold spaces. The expected status is 0 for a finished command, 1 for one that
// was understood but could not be carried out, and 2 for a wrong call. Files go into a temporary
// folder, and several tests run the program more than once on the same file, so the order of the
// calls within a test matters.
std::string Library() { return "--library '" + test::BundledLibrary() + "'"; }

TEST(Commands, ProntoStoresAndListsTheCodes) {
    test::TempDir dir;
    const std::string db = dir.Path("codes.mdb");
    auto result = test::RunCorvale("pronto " + Library() + " --db '" + db + "' --new 'NEC TV'");
    ASSERT_EQ(result.status, 0) << result.err;
    // Only the start of the first row is compared: the 20 characters up to and including 343.
    EXPECT_EQ(result.out.substr(0, 20), "POWER\t4\t8\t0x0000\t343");
    // The leading newline ties the count to the start of a line, so "17 rows written" would not
    // pass.
    EXPECT_NE(result.out.find("\n7 rows written\n"), std::string::npos) << result.out;

    // Again with --new: the first file is kept as codes.bak.
    result = test::RunCorvale("pronto " + Library() + " --db '" + db +
                              "' --new --format RC5 --device-code 0 --functions 12-13 --manufacturer Philips "
                              "--model M --type TV");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Function: 012\t0\t12\t0x5000\t00 12\nFunction: 013\t0\t13\t0x5000\t00 13\n2 rows written\n");
    EXPECT_TRUE(std::filesystem::exists(dir.Path("codes.bak")));

    // Without --new the database must exist, and a missing one is a failed run (1). Leaving out
    // --db altogether is a wrong call (2).
    result = test::RunCorvale("pronto " + Library() + " --db '" + dir.Path("missing.mdb") + "' 'NEC TV'");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.mdb"), std::string::npos) << result.err;
    result = test::RunCorvale("pronto " + Library() + " 'NEC TV'");
    EXPECT_EQ(result.status, 2);
}

// A key without codes is stored with its own (none), not the codes of the
// key before it.
TEST(Commands, ProntoPrintsTheCodesOfEachKey) {
    const struct { const char *format, *details; } cases[] = {{"NEC1", "0x0000"}, {"RC5", "0x5000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        test::TempDir dir;
        for (const char* protocol : {"nec1.irp", "rc5.irp"})
            std::filesystem::copy_file(std::filesystem::path(test::BundledLibrary()) / protocol, dir.Path(protocol));
        dir.Write("gap.dvc", std::string("MANUFACTURER=M\r\nDEVICE=TV\r\nMODEL=Gap\r\nFORMAT=") + c.format +
                                 "\r\nDEVICECODE=4\r\n[KEYCODES]\r\nPOWER=8\r\nNOTHING=\r\nMUTE=9\r\n");
        const auto result =
            test::RunCorvale("pronto --library '" + dir.Path() + "' --db '" + dir.Path("x.mdb") + "' --new GAP");
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::string> fields;
        for (size_t at = 0; at < result.out.size();) {
            const size_t end = result.out.find('\n', at);
            const std::string line = result.out.substr(at, end - at);
            fields.push_back(line.substr(0, line.find('\t', line.find('\t', line.find('\t') + 1) + 1)));
            at = end + 1;
        }
        EXPECT_EQ(fields, (std::vector<std::string>{"POWER\t4\t8", "NOTHING\t0\t0", "MUTE\t4\t9", "3 rows written"}));
        EXPECT_NE(result.out.find("POWER\t4\t8\t" + std::string(c.details)), std::string::npos) << result.out;
    }
}

// A full file system (a private mount, in a user namespace): the message
// names the file, and the rows stored before stay.
TEST(Commands, ProntoIntoAFullDiskNamesTheFile) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user namespaces here";
    test::TempDir dir;
    const std::string mounted = dir.MakeFolder("mounted");
    const std::string db = mounted + "/codes.mdb";
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs '" + mounted + "' || exit 99; '" + CORVALE_BINARY + "' pronto " + Library() +
        " --db '" + db +
        "' --new --format 'FLIPPER NECEXT' --device-code 4 --functions 0-2000 --manufacturer M --model X "
        "--type T >'" +
        dir.Path("out") + "' 2>'" + dir.Path("err") + "'; echo \\$? >'" + dir.Path("status") + "'";
    ASSERT_EQ(std::system(("unshare -rm sh -c \"" + script + "\"").c_str()), 0);
    EXPECT_EQ(test::ReadWholeFile(dir.Path("status")), "1\n");
    EXPECT_EQ(test::ReadWholeFile(dir.Path("err")),
              "The data base " + db + " could not be written: database or disk is full\n");
    EXPECT_EQ(test::ReadWholeFile(dir.Path("out")).substr(0, 18), "Function: 000\t4\t0\t");
}

TEST(Commands, SlinkeWritesTheFileAndPrintsItsPath) {
    test::TempDir dir;
    auto result = test::RunCorvale("slinke " + Library() + " --cdj --description 'A/B' --out-dir '" + dir.Path() +
                                   "' 'SAMSUNG TV'");
    ASSERT_EQ(result.status, 0) << result.err;
    // The slash of A/B is dropped from the file name, so the description cannot point into another
    // folder.
    EXPECT_EQ(result.out, dir.Path("AB.cde") + "\n");
    result = test::RunCorvale("slinke " + Library() + " --cdj --out-dir '" + dir.Path() + "' 'PHILIPS DVD'");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Nirvis CDJ format can not handle embedded raw data\n");
}

// Far more keys than a 16-bit count holds, and NEC1 keys whose times add up
// to more than 32 bits: both forms write the whole file.
TEST(Commands, SlinkeOfAHundredThousandKeysWritesItsFile) {
    test::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(test::BundledLibrary()) / "nec1.irp", dir.Path("nec1.irp"));
    std::string device = "MANUFACTURER=Big\r\nDEVICE=TV\r\nMODEL=Many\r\nFORMAT=NEC1\r\nDEVICECODE=4\r\n[KEYCODES]\r\n";
    for (int i = 0; i < 100000; ++i) device += "K" + std::to_string(i) + "=" + std::to_string(i % 256) + "\r\n";
    dir.Write("big.dvc", device);
    for (const char* form : {"", " --cdj"}) {
        SCOPED_TRACE(form);
        const auto result = test::RunCorvale("slinke --library '" + dir.Path() + "'" + form + " --out-dir '" +
                                             dir.Path("out") + "' BIG");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, dir.Path("out/BIG-MANY.cde") + "\n");
        const std::string text = test::ReadWholeFile(dir.Path("out/BIG-MANY.cde"));
        EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 100000);
        EXPECT_NE(text.find(":K99999\r\n"), std::string::npos);
    }
}

TEST(Commands, AdiAddsEveryKeyAndDumpsTheFile) {
    test::TempDir dir;
    const std::string file = dir.Path("keys.lir");
    auto result = test::RunCorvale("adi " + Library() + " --file '" + file + "' 'NEC TV'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");  // the file made for the run is not one to ask about
    EXPECT_EQ(result.out.substr(0, 18), "1\tNEC/DEMO1:POWER\n");
    EXPECT_NE(result.out.find("\n7 records\n"), std::string::npos) << result.out;
    // A record takes 256 bytes, so seven keys make 1792.
    EXPECT_EQ(std::filesystem::file_size(file), 7u * 256u);

    // A second run appends to the records the file has.
    result = test::RunCorvale("adi " + Library() + " --file '" + file +
                              "' --format SONY12 --device-code 1 --functions 21-21");
    ASSERT_EQ(result.status, 0) << result.err;
    // Numbering goes on from the seven records in the file. Only the new record is listed, but the
    // total counts the old ones too. No device is named here, so nothing stands around the slash
    // in "/:".
    EXPECT_EQ(result.out, "8\t/:FUNCTION:021\n8 records\n");
    result = test::RunCorvale("adi --dump '" + file + "'");
    ASSERT_EQ(result.status, 0);
    // The first 41 characters, which end after the fifth data value and its space.
    EXPECT_EQ(result.out.substr(0, 41), "1\t120\tNEC/DEMO1:POWER\t254 230 109 145 11 ");
    // One line for each of the eight records, and no total line as the adding run has.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 8);
}

// A file that ends in part of a record: adi says so, adds after the whole
// records and saves them; --dump says so too.
TEST(Commands, AdiTellsOfBytesAfterTheLastWholeRecord) {
    test::TempDir dir;
    const std::string file = dir.Path("keys.lir");
    ASSERT_EQ(test::RunCorvale("adi " + Library() + " --file '" + file + "' 'NEC TV'").status, 0);
    const std::string records = test::ReadWholeFile(file);
    std::ofstream(file, std::ios::binary | std::ios::app) << std::string(88, 'x');
    const std::string told = "The ADI file " + file + " ends in 88 bytes, less than a record of 256: they are ";

    auto result = test::RunCorvale("adi --dump '" + file + "'");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, told + "not listed\n");
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 7);

    result = test::RunCorvale("adi " + Library() + " --file '" + file +
                              "' --format SONY12 --device-code 1 --functions 21-21");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              told + "not read, and a save of the set leaves them out\n");
    EXPECT_EQ(result.out, "8\t/:FUNCTION:021\n8 records\n");
    const std::string saved = test::ReadWholeFile(file);
    EXPECT_EQ(saved.size(), 8u * 256u);
    EXPECT_EQ(saved.substr(0, records.size()), records);
}

TEST(Commands, AFailedWriteOfStandardOutputFailsTheCommand) {
    test::TempDir dir;
    const std::string file = dir.Path("keys.lir");
    ASSERT_EQ(test::RunCorvale("adi " + Library() + " --file '" + file + "' 'NEC TV'").status, 0);
    const std::string commands[] = {
        "render " + Library() + " 'NEC TV'",
        // Far more than the output's buffer: the writes fail during the run.
        "render " + Library() + " --format 'FLIPPER NECEXT' --device-code 4 --functions 0-2000",
        "adi --dump '" + file + "'",
        "pronto " + Library() + " --db '" + dir.Path("codes.mdb") + "' --new 'NEC TV'",
        "slinke " + Library() + " --out-dir '" + dir.Path() + "' 'NEC TV'",
        "--help",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const auto result = test::RunCorvale(command, "", "/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "The output could not be written: No space left on device\n");
    }
}

// Only the commands named among the arguments have their options set up:
// the help and the usage errors of whichever command the parser enters are
// still whole, wherever its name stands.
TEST(Commands, HelpAndUsageErrorsOfTheCommandNamed) {
    const auto top = test::RunCorvale("--help");
    ASSERT_EQ(top.status, 0);
    for (const char* command : {"render", "pronto", "slinke", "adi", "export", "import"})
        EXPECT_NE(top.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    const auto render = test::RunCorvale("render --help");
    ASSERT_EQ(render.status, 0);
    EXPECT_NE(render.out.find("--target TEXT:{pronto,slinke,slinke-cdj,adi}"), std::string::npos) << render.out;
    const auto pronto = test::RunCorvale("pronto --help");
    const std::string version = "corvale " + std::to_string(CORVALE_VERSION_MAJOR) + "." +
                                std::to_string(CORVALE_VERSION_MINOR) + "." + std::to_string(CORVALE_VERSION_PATCH) +
                                "\n";
    EXPECT_NE(pronto.out.find("--db TEXT REQUIRED"), std::string::npos) << pronto.out;
    const struct {
        const char* arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {"--help render", 0, render.out, ""},
        {"render --help pronto", 0, render.out, ""},
        {"pronto --help render", 0, pronto.out, ""},
        {"render pronto --db x", 2, "", "The following arguments were not expected: x --db\n"},
        {"render --target nope X", 2, "", "--target: nope not in {pronto,slinke,slinke-cdj,adi}\n"},
        {"import", 2, "", "FILE is required\n"},
        {"--version", 0, version, ""},
        {"--version render", 0, version, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto result = test::RunCorvale(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err + (c.status == 2 ? "Run with --help for more information.\n" : ""));
    }
}

TEST(Commands, AnUnknownCommandIsAUsageError) {
    // Without a display, as a mistyped command must not need one.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    // The second text is spelled as a std::string because both elements of the list need one type.
    // It is a device name where the command should stand.
    for (const std::string& arguments : {"rendr " + Library() + " 'NEC TV'", std::string("'NEC TV'")}) {
        SCOPED_TRACE(arguments);
        const auto result = test::RunCorvale(arguments, noDisplay);
        EXPECT_EQ(result.status, 2);
        // rfind with position 0 looks at the start only, so this tests for a prefix.
        EXPECT_EQ(result.err.rfind("Unknown command ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("(the commands are render, "), std::string::npos) << result.err;
    }
}

TEST(Commands, DevicesWhoseNamesDifferOnlyInCaseAreChosenByTheirNames) {
    test::TempDir dir;
    // The folder replaces the bundled library, so it needs the protocol that FORMAT=NEC1 names.
    std::filesystem::copy_file(test::BundledLibrary() + "/nec1.irp", dir.Path("nec1.irp"));
    // The device codes 4 and 5 tell which of the two files was read. This needs a file system that
    // tells case apart; otherwise the second write would replace the first.
    dir.Write("nec tv.dvc", "FORMAT=NEC1\r\nDEVICECODE=4\r\n[KEYCODES]\r\nPOWER=8\r\n");
    dir.Write("NEC TV.dvc", "FORMAT=NEC1\r\nDEVICECODE=5\r\n[KEYCODES]\r\nPOWER=8\r\n");
    for (const auto& [name, device] : {std::pair{"nec tv", "\"device\":4,"}, {"NEC TV", "\"device\":5,"}}) {
        SCOPED_TRACE(name);
        const auto result = test::RunCorvale("render --library '" + dir.Path() + "' '" + name + "'");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(device), std::string::npos) << result.out;
    }
}

// A command finds the one device it names without listing the library: the
// exact name first, else the name and its extension in any case (the first
// such file in byte order), a folder or a link to none not being a device;
// the protocol file's extension is taken in any case too.
TEST(Commands, TheNamedDeviceIsFoundInAnyCase) {
    test::TempDir dir;
    std::filesystem::copy_file(test::BundledLibrary() + "/nec1.irp", dir.Path("nec1.IRP"));
    auto device = [&](const std::string& file, int code) {
        dir.Write(file, "FORMAT=NEC1\r\nDEVICECODE=" + std::to_string(code) + "\r\n[KEYCODES]\r\nPOWER=8\r\n");
    };
    device("Sony TV.DVC", 1);
    device("twin.dvc", 2);
    device("Twin.dvc", 3);
    device("TWIN.Dvc", 4);
    device("target.txt", 5);
    std::filesystem::create_symlink(dir.Path("target.txt"), dir.Path("linked.dvc"));
    std::filesystem::create_symlink(dir.Path("nowhere"), dir.Path("dangling.dvc"));
    std::filesystem::create_directory(dir.Path("folder.dvc"));
    const struct {
        const char* name;
        const char* device;  // the device code's field, empty when none is found
    } cases[] = {
        {"SONY TV", "\"device\":1,"},
        {"sony tv", "\"device\":1,"},
        {"twin", "\"device\":2,"},
        {"Twin", "\"device\":3,"},
        {"tWIN", "\"device\":4,"},
        {"LINKED", "\"device\":5,"},
        {"dangling", ""},
        {"FOLDER", ""},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = test::RunCorvale("render --library '" + dir.Path() + "' '" + c.name + "'");
        if (*c.device == '\0') {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "No device " + std::string(c.name) + " in " + dir.Path() + "\n");
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.device), std::string::npos) << result.out;
    }
}

TEST(Commands, AdiRefusesAKeyFileAnotherRunHolds) {
    test::TempDir dir;
    // One record's worth of bytes, so the size shows whether the refused run added anything.
    const std::string file = dir.Write("keys.lir", std::string(256, 'k'));
    // What a second run does while the first holds the file.
    FileLock first;
    // The lock is held by this test process while the command runs as another one.
    ASSERT_EQ(first.Take(file, "The ADI file"), FileLock::Result::Held);
    auto result = test::RunCorvale("adi " + Library() + " --file '" + file + "' 'NEC TV'");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "The ADI file " + file + " is in use by another program\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::filesystem::file_size(file), 256u);

    first.Release();
    result = test::RunCorvale("adi " + Library() + " --file '" + file + "' 'NEC TV'");
    ASSERT_EQ(result.status, 0) << result.err;
    // The record already there plus seven new ones: 8 * 256 = 2048 bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 8u * 256u);
}

TEST(Commands, AdiTakesRegularKeyFilesOnly) {
    test::TempDir dir;
    // Opening a pipe without a writer blocks, and /dev/zero has no end. A command that read before
    // checking the file type would hang here and not fail.
    ASSERT_EQ(::mkfifo(dir.Path("fifo.lir").c_str(), 0600), 0);
    for (const std::string& file : {dir.Path("fifo.lir"), std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        for (const std::string& command :
             {"adi " + Library() + " --file '" + file + "' 'NEC TV'", "adi --dump '" + file + "'"}) {
            const auto result = test::RunCorvale(command);
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("it is not a regular file"), std::string::npos) << result.err;
        }
    }
}

}  // namespace
}  // namespace corvale
