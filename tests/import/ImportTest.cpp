// corvale import: learned keys reaching every output, the Pronto hex and
// Flipper readers, the names, the library's files, and hostile input.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <thread>

#include "formats/ReaderSupport.h"
#include "formats/flipper/FlipperProtocols.h"
#include "import/Import.h"
#include "tests/import/ImportSupport.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;
using Durations = std::vector<int32_t>;

// Binary mode keeps the \r\n line ends, which several tests compare literally. A file that can't
// be opened gives an empty string, so a search in it ends in npos and the expectation reports it.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The options are a copy, so setting Library here leaves the caller's object as it was, and a
// Library the caller put there has no effect. Tests pass options only to override the names taken
// from the path.
ImportResult ImportInto(const std::string& library, const std::vector<std::string>& files, ImportOptions options = {}) {
    options.Library = library;
    return ImportFiles(options, files);
}

// Each line gets its own \n, the last one too, so a single message compares equal to its text plus
// "\n" and no messages give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// NEC's frame and repeat frame in carrier cycles of the word 006D.
const std::vector<int> kNecOnce = {343, 171, 21, 21, 21, 64, 21, 21, 21, 64, 21, 1500};
// Both lists alternate on and off times and need an even length, because ProntoLearned announces
// size / 2 burst pairs: 12 counts give 0006 and these 4 give 0002. An odd list would announce one
// word fewer than follows.
const std::vector<int> kNecRepeat = {343, 86, 21, 3700};

// Follows two learned keys from Pronto text through the import into the library, then through the
// rendered entries and the command line of the outputs. POWER has a once and a repeat part, MUTE
// only a once part.
TEST(Import, LearnedKeysReachEveryOutputWithTheirCarrier) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    // The path supplies the names: the folder Acme becomes the manufacturer and the stem tv the
    // model. One line parts name and code with a colon, the other with a tab, so both separators
    // are covered.
    const std::string file =
        dir.Write("codes/Acme/tv.txt", "POWER: " + test::ProntoLearned(0x6D, kNecOnce, kNecRepeat) + "\n" + "MUTE\t" +
                                           test::ProntoLearned(0x6D, kNecOnce, {}) + "\n");
    const ImportResult result = ImportInto(library, {file});
    ASSERT_EQ(result.FailedFiles, 0) << Joined(result.Messages);
    // An ASSERT, because the next lines index Written. The protocol file comes before the device
    // file that refers to it. Its name holds the carrier: word 6D is 109 clock units of about
    // 0.241246 µs, a period of 26.296 µs, or 38029 Hz.
    ASSERT_EQ(result.Written.size(), 2u);
    EXPECT_EQ(fs::path(result.Written[0]).filename(), "learned 38029.irp");
    EXPECT_EQ(fs::path(result.Written[1]).filename(), "Acme tv.dvc");

    // Expected values are microseconds with off times negative, rounded one by one: the first
    // count, 343 cycles of word 6D, becomes about 9019.
    const Durations once = test::ProntoDurations(0x6D, kNecOnce), repeat = test::ProntoDurations(0x6D, kNecRepeat);
    // Pronto, Slink-e raw, Slink-e CDJ and ADI expand the keys alike.
    for (int entry : {0, 1, 3}) {
        // The same expectations run for each entry, so the trace is what tells which one failed.
        SCOPED_TRACE(entry);
        // The device is asked for as ACME TV though its file is called Acme tv.dvc: the lookup
        // does not depend on case.
        const test::Rendered r = test::RenderFrom(library, "ACME TV", entry);
        // The streamed front() is evaluated only when the check fails, which means there is at
        // least one message. On an empty list it would be undefined.
        EXPECT_TRUE(r.messages.empty()) << r.messages.front();
        ASSERT_EQ(r.codes.size(), 2u);
        EXPECT_EQ(r.frequency, 38029);
        EXPECT_EQ(r.codes[0].key, "POWER");
        EXPECT_EQ(r.codes[0].once, once);
        EXPECT_EQ(r.codes[0].repeat, repeat);
        EXPECT_EQ(r.codes[1].once, once);
        EXPECT_TRUE(r.codes[1].repeat.empty());  // a key without repeat after one with it
    }

    // The Pronto output gives the learned code back, cycle for cycle.
    const std::string lib = "--library '" + library + "'";
    auto run = test::RunCorvale("pronto " + lib + " --db '" + dir.Path("x.mdb") + "' --new 'ACME TV'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string counts;
    for (int c : kNecOnce) counts += std::to_string(c) + " ";
    for (int c : kNecRepeat) counts += std::to_string(c) + " ";
    // Only the first output line, the one for POWER, is compared. Its counts are the once part
    // followed directly by the repeat part, each with a space behind it, so the line ends in "3700
    // ".
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "POWER\t0\t1\t0x0000\t" + counts);
    run = test::RunCorvale("slinke " + lib + " --out-dir '" + dir.Path() + "' 'ACME TV'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadText(dir.Path("ACME-TV.cde")).find("carrier=38029.00"), std::string::npos);
    run = test::RunCorvale("adi " + lib + " --file '" + dir.Path("x.lir") + "' 'ACME TV'");
    ASSERT_EQ(run.status, 0) << run.err;
    // One record per key: POWER and MUTE.
    EXPECT_NE(run.out.find("2 records"), std::string::npos) << run.out;
    // The CDJ form holds bit fields under one timing: learned durations are
    // refused with its own message and no file.
    run = test::RunCorvale("slinke " + lib + " --cdj --out-dir '" + dir.Path("cdj") + "' 'ACME TV'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Nirvis CDJ format can not handle embedded raw data\n");
}

// Covers the short codes of types 5000 and 6000 next to faulty lines. Each fault must be reported
// with its own line number while the good lines of the same file are still imported.
TEST(Import, ProntoHexCodes) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    // The whole bundle is copied into a subfolder, two protocol files are lifted out and the rest
    // is deleted. The library then holds RC5 and RC6 but no devices, so the devices found later
    // come from this import.
    test::CopyBundledLibrary(library + "/bundled");
    for (const char* name : {"rc5.irp", "rc6.irp"}) fs::copy(library + "/bundled/" + name, library + "/" + name);
    fs::remove_all(library + "/bundled");
    // The words are hexadecimal and the key codes decimal: 0000 000C becomes 0,12 and 0004 002C
    // becomes 4,44. The second line has no name and gets KEY 2. TOO WIDE has system 0020, which is
    // 32, while RC5 has five system bits and ends at 31. ODD announces two pairs, four words, but
    // brings two.
    const std::string file = dir.Write("in/Philips/set.txt",
                                       "TV POWER: 5000 0073 0000 0001 0000 000C\n"
                                       "5000 0073 0000 0002 0000 0005 0000 0021\n"
                                       "DVD PLAY:6000 0073 0000 0001 0004 002C\n"
                                       "# a comment line\n"
                                       "\n"
                                       "TOO WIDE: 5000 0073 0000 0001 0020 000C\n"
                                       "ODD: 0000 006D 0002 0000 0010 0020\n"
                                       "WORD: 0000 006D 0001 0000 0010 002\n"
                                       "TYPE: 0100 006D 0001 0000 0010 0020\n");
    const ImportResult result = ImportInto(library, {file});
    // One refused line is enough to count the file as failed, even though two devices are written
    // from its other lines.
    EXPECT_EQ(result.FailedFiles, 1);
    const std::string messages = Joined(result.Messages);
    EXPECT_NE(messages.find(file + ", line 6: the RC5 code 32,12 is wider"), std::string::npos) << messages;
    EXPECT_NE(messages.find(file + ", line 7: the Pronto code announces 2+0 burst pairs but has 2 words"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find(file + ", line 8: \"002\" is not a word"), std::string::npos) << messages;
    EXPECT_NE(messages.find(file + ", line 9: Pronto codes of type 100 are not taken"), std::string::npos) << messages;

    // RC5 and RC6 keys are devices of the bundled protocols.
    ASSERT_EQ(result.Written.size(), 2u);
    // Comparing from FORMAT to the end of the file skips the header and also proves that no
    // refused line left a key behind. Without a FORMAT line, substr would throw and fail the test.
    EXPECT_EQ(ReadText(result.Written[0]).substr(ReadText(result.Written[0]).find("FORMAT")),
              "FORMAT=RC5\r\n[KEYCODES]\r\nTV POWER=0,12\r\nKEY 2=5,33\r\n");
    // Devices are written in the order their protocols first appear in the file, RC5 and then RC6.
    EXPECT_NE(ReadText(result.Written[1]).find("FORMAT=RC6\r\n[KEYCODES]\r\nDVD PLAY=4,44\r\n"), std::string::npos);
    const test::Rendered rc5 = test::RenderFrom(library, "PHILIPS SET (RC5)");
    ASSERT_EQ(rc5.codes.size(), 2u);
    // An imported 0,12 has to expand to the same durations as the POWER key of PHILIPS TV, so the
    // import is checked by signal and not only by text.
    EXPECT_EQ(rc5.codes[0].once, test::RenderKey("PHILIPS TV", "POWER").once);
}

// Raw timings must survive import and rendering number for number, without rounding or a gap added
// at the end; that is why the signals here have an odd number of durations.
TEST(Import, FlipperRawSignalsComeBackUnchanged) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    std::string data;
    Durations expected;
    // 999 durations stay just below the limit of 1000 per signal. The formula varies them between
    // 100 and 5099, so none is zero: 100, 137, 174 and so on, with each second one expected as
    // negative.
    for (int i = 0; i < 999; ++i) {
        const int d = 100 + (i * 37) % 5000;
        data += std::to_string(d) + " ";
        expected.push_back(i % 2 ? -d : d);
    }
    const std::string file = dir.Write("Flipper/TVs/Sony/Bravia_KD.ir",
                                       std::string(test::kFlipperHeader) + test::FlipperRaw("Power", 38000, data) +
                                           test::FlipperRaw("Vol_up", 38000, "9024 4512 579 552 579") +
                                           test::FlipperRaw("Input", 40000, "2400 600 1200"));
    const ImportResult result = ImportInto(library, {file});
    ASSERT_EQ(result.FailedFiles, 0) << Joined(result.Messages);
    // Keys of two carriers make two devices, each on its carrier.
    const test::Rendered r = test::RenderFrom(library, "SONY BRAVIA_KD (LEARNED 38000)");
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.codes.size(), 2u);
    EXPECT_EQ(r.codes[0].once, expected);
    EXPECT_EQ(r.codes[1].once, (Durations{9024, -4512, 579, -552, 579}));
    EXPECT_TRUE(r.codes[0].repeat.empty());
    // The file name keeps the case and the underscore of the source path, unlike the upper-case
    // name used for the lookup above.
    const std::string device = ReadText(library + "/Sony Bravia_KD (LEARNED 38000).dvc");
    // The header is read off the path TVs/Sony/Bravia_KD.ir: the nearest folder is the
    // manufacturer, the one above it the device type and the stem the model. The protocol in
    // brackets is added to the model because the file needs more than one device.
    EXPECT_NE(device.find("MANUFACTURER=Sony\r\nDEVICE=TVs\r\nMODEL=Bravia_KD (LEARNED 38000)\r\n"), std::string::npos)
        << device;
    const test::Rendered other = test::RenderFrom(library, "SONY BRAVIA_KD (LEARNED 40000)");
    ASSERT_EQ(other.codes.size(), 1u);
    EXPECT_EQ(other.frequency, 40000);
    EXPECT_EQ(other.codes[0].once, (Durations{2400, -600, 1200}));

    // The options give the header instead.
    ImportOptions options;
    options.Manufacturer = "Acme";
    options.Type = "Fan";
    options.Model = "F1";
    const std::string one =
        dir.Write("one.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "1 2"));
    // The file lies directly in the temporary folder, so Acme, Fan and F1 can come only from the
    // options. With a single carrier the model gets no suffix.
    ASSERT_EQ(ImportInto(library, {one}, options).FailedFiles, 0);
    EXPECT_NE(ReadText(library + "/Acme F1.dvc").find("MANUFACTURER=Acme\r\nDEVICE=Fan\r\nMODEL=F1\r\n"),
              std::string::npos);
}

TEST(Import, FlipperParsedSignalsBecomeKeyLinesOfTheirProtocol) {
    test::TempDir dir;
    const std::string library = dir.Path("lib");
    test::CopyBundledLibrary(library);
    auto parsed = [](const std::string& name, const std::string& protocol, const std::string& address,
                     const std::string& command) {
        return "# \nname: " + name + "\ntype: parsed\nprotocol: " + protocol + "\naddress: " + address +
               " 00 00 00\ncommand: " + command + " 00 00 00\n";
    };
    // NEC and raw keys at 38 kHz, raw and SIRC keys at 40 kHz, a SIRC20 key
    // (40 kHz, but its S= needs a device of its own FORMAT), a protocol the
    // library does not have.
    const std::string file =
        dir.Write("f/TVs/Acme/X1.ir", std::string(test::kFlipperHeader) + parsed("Vol=up", "NEC", "07", "02") +
                                          test::FlipperRaw("Power", 38000, "9024 4512 579") +
                                          parsed("Odd", "XYZ", "01", "01") + parsed("Eject", "SIRC", "01", "15") +
                                          test::FlipperRaw("Input", 40000, "2400 600 1200") +
                                          parsed("Tape", "SIRC20", "41", "05") + parsed("Mute", "NEC", "07", "03"));
    const ImportResult result = ImportInto(library, {file});
    EXPECT_EQ(result.FailedFiles, 1);
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_EQ(result.Messages[0].find(file + ", line 16: "), 0u) << result.Messages[0];

    std::string error;
    const std::optional<FlipperCode> nec = FlipperKeyCode("NEC", 7, 2, error),
                                     mute = FlipperKeyCode("NEC", 7, 3, error),
                                     sirc = FlipperKeyCode("SIRC", 1, 0x15, error),
                                     sirc20 = FlipperKeyCode("SIRC20", 0x41, 5, error);
    ASSERT_TRUE(nec && mute && sirc && sirc20) << error;
    // One device a carrier: the parsed keys name their protocol on each code.
    auto guest = [](const FlipperCode& code) {
        const size_t semicolon = code.KeyCodes.find(';');
        return "(" + code.Format + "):" + code.KeyCodes.substr(0, semicolon) + ";(" + code.Format +
               "):" + code.KeyCodes.substr(semicolon + 1);
    };
    const std::string at38 = ReadText(library + "/Acme X1 (LEARNED 38000).dvc");
    EXPECT_NE(at38.find("MODEL=X1 (LEARNED 38000)\r\nFORMAT=LEARNED 38000\r\n[KEYCODES]\r\nVol_up=" + guest(*nec) +
                        "\r\nPower=2, O=[9024 -4512 579], R=[]\r\nMute=" + guest(*mute) + "\r\n"),
              std::string::npos)
        << at38;
    const std::string at40 = ReadText(library + "/Acme X1 (LEARNED 40000).dvc");
    EXPECT_NE(at40.find("[KEYCODES]\r\nEject=" + guest(*sirc) + "\r\nInput=2, O=[2400 -600 1200], R=[]\r\n"),
              std::string::npos)
        << at40;
    const std::string own = ReadText(library + "/Acme X1 (" + sirc20->Format + ").dvc");
    EXPECT_NE(own.find("FORMAT=" + sirc20->Format + "\r\n[KEYCODES]\r\nTape=" + sirc20->KeyCodes + "\r\n"),
              std::string::npos)
        << own;
    EXPECT_EQ(result.Written.size(), 3u + 2u);  // and the two learned protocols

    // A key sends in the merged device what it sends in a device of its own.
    dir.Write("lib/own nec.dvc", "FORMAT=" + nec->Format + "\r\n[KEYCODES]\r\nVol_up=" + nec->KeyCodes +
                                     "\r\nMute=" + mute->KeyCodes + "\r\n");
    dir.Write("lib/own sirc.dvc", "FORMAT=" + sirc->Format + "\r\n[KEYCODES]\r\nEject=" + sirc->KeyCodes + "\r\n");
    const test::Rendered merged = test::RenderFrom(library, "Acme X1 (LEARNED 38000)");
    EXPECT_TRUE(merged.messages.empty());
    ASSERT_EQ(merged.codes.size(), 3u);
    EXPECT_EQ(merged.frequency, 38000);
    const test::Rendered ownNec = test::RenderFrom(library, "own nec");
    ASSERT_EQ(ownNec.codes.size(), 2u);
    EXPECT_EQ(merged.codes[0], ownNec.codes[0]);
    EXPECT_EQ(merged.codes[1].once, (Durations{9024, -4512, 579}));
    EXPECT_EQ(merged.codes[2], ownNec.codes[1]);
    const test::Rendered merged40 = test::RenderFrom(library, "Acme X1 (LEARNED 40000)");
    ASSERT_EQ(merged40.codes.size(), 2u);
    EXPECT_EQ(merged40.frequency, 40000);
    EXPECT_EQ(merged40.codes[0], test::RenderFrom(library, "own sirc").codes.at(0));
}

// Manufacturer, type and model from what a file's folders say.
TEST(Import, TheHeaderComesFromWhatThePathSays) {
    const struct {
        const char* path;
        const char* manufacturer;
        const char* type;
        const char* model;
    } cases[] = {
        {"TVs/Samsung/UE40.ir", "Samsung", "TVs", "UE40"},
        {"_Converted_/Pronto/S/Sony/RM-U25.ir", "Sony", "", "RM-U25"},
        {"_Converted_/IR_Plus/s/SONY/RM-U25.ir", "SONY", "", "RM-U25"},
        {"_Converted_/Pronto/0-9/3M/MP8610.ir", "3M", "", "MP8610"},
        {"_Converted_/CSV/A/Arcam/Receiver/16_-1.ir", "Arcam", "Receiver", "Receiver 16_-1"},
        {"_Converted_/CSV/A/Aiwa/Unknown_AIWA/110_0.ir", "Aiwa", "", "AIWA 110_0"},
        {"_Converted_/CSV/0-9/2wire/Unknown_2wire/32_159.ir", "2wire", "", "2wire 32_159"},
        {"remotes/T/Sony/RM.ir", "Sony", "T", "RM"},  // a letter that is not the maker's
        {"fan.ir", nullptr, nullptr, "fan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        KeyRemote remote;
        formats::HeaderFromPath(c.path, remote);
        if (c.manufacturer != nullptr) {
            EXPECT_EQ(remote.Manufacturer, c.manufacturer);
            EXPECT_EQ(remote.Type, c.type);
        }
        EXPECT_EQ(remote.Model, c.model);
    }
}

// A remote's keys of one carrier are one device, whatever their protocols.
TEST(Import, OneCarrierOneDevice) {
    test::TempDir dir;
    const std::string library = dir.Path("lib");
    test::CopyBundledLibrary(library);
    const std::string file =
        dir.Write("f/TVs/Acme/X2.ir",
                  std::string(test::kFlipperHeader) +
                      "name: A\ntype: parsed\nprotocol: NEC\naddress: 07 00 00 00\ncommand: 02 00 00 00\n"
                      "name: B\ntype: parsed\nprotocol: NECext\naddress: 07 01 00 00\ncommand: 02 03 00 00\n"
                      "name: C\ntype: parsed\nprotocol: NECext\naddress: 07 01 00 00\ncommand: 04 03 00 00\n");
    const ImportResult result = ImportInto(library, {file});
    ASSERT_EQ(result.FailedFiles, 0) << Joined(result.Messages);
    ASSERT_EQ(result.Written.size(), 1u);
    // The FORMAT of most keys.
    EXPECT_EQ(fs::path(result.Written[0]).filename(), "Acme X2.dvc");
    const std::string text = ReadText(result.Written[0]);
    EXPECT_NE(text.find("MODEL=X2\r\nFORMAT=FLIPPER NECEXT\r\n[KEYCODES]\r\nA=(FLIPPER NEC):"), std::string::npos)
        << text;
    EXPECT_TRUE(test::RenderFrom(library, "Acme X2").messages.empty());
}

// The Flipper's own reading of a file: comment lines and a byte-order mark
// before the header, and of each byte field's four words the first two
// characters as hexadecimal digits.
TEST(Import, FlipperFilesReadAsTheFirmwareReadsThem) {
    auto parsed = [](const std::string& address, const std::string& command) {
        return "#\nname: P\ntype: parsed\nprotocol: NEC\naddress: " + address + "\ncommand: " + command + "\n";
    };
    const struct {
        const char* name;
        std::string text;
        uint32_t address, command;  // of the key read, when no problem is told
        const char* problem;
    } cases[] = {
        {"comments before the header",
         "#\n# Acme TV\n#\n" + std::string(test::kFlipperHeader) + parsed("07 00 00 00", "02 00 00 00"), 7, 2, nullptr},
        {"a byte-order mark", "\xEF\xBB\xBF" + std::string(test::kFlipperHeader) + parsed("07 00 00 00", "02 00 00 00"),
         7, 2, nullptr},
        {"a word of three digits is its first two", test::kFlipperHeader + parsed("3B 00 00 00", "125 00 00 00"), 0x3B,
         0x12, nullptr},
        {"lower case and words after the fourth", test::kFlipperHeader + parsed("0a 00 00 00 99", "ff 00 00 00"), 0x0A,
         0xFF, nullptr},
        {"three bytes", test::kFlipperHeader + parsed("07 00 00 00", "02 00 00"), 0, 0,
         "line 8: the signal P has \"02 00 00\" as its command, not four bytes"},
        {"a word of one digit", test::kFlipperHeader + parsed("7 00 00 00", "02 00 00 00"), 0, 0,
         "line 7: the signal P has \"7 00 00 00\" as its address, not four bytes"},
        {"no hexadecimal digits", test::kFlipperHeader + parsed("07 00 00 00", "0G 00 00 00"), 0, 0,
         "line 8: the signal P has \"0G 00 00 00\" as its command"},
        {"no command",
         test::kFlipperHeader + std::string("name: P\ntype: parsed\nprotocol: NEC\naddress: 07 00 00 00\n"), 0, 0,
         "line 3: the signal P has no command; the signal is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportMessages messages;
        messages.File = "x.ir";
        const std::vector<KeyRemote> remotes = ReadImportFile(c.text, "TVs/Acme/x.ir", messages);
        if (c.problem != nullptr) {
            ASSERT_EQ(messages.Lines.size(), 1u);
            EXPECT_NE(messages.Lines[0].find(c.problem), std::string::npos) << messages.Lines[0];
            continue;
        }
        EXPECT_TRUE(messages.Lines.empty()) << Joined(messages.Lines);
        ASSERT_EQ(remotes.size(), 1u);
        ASSERT_EQ(remotes[0].Keys.size(), 1u);
        std::string error;
        const std::optional<FlipperCode> code = FlipperKeyCode("NEC", c.address, c.command, error);
        ASSERT_TRUE(code) << error;
        EXPECT_EQ(remotes[0].Keys[0].Codes, code->KeyCodes);
    }

    // A file of another type is not the Flipper's remote: nothing of it is taken.
    ImportMessages messages;
    messages.File = "x.ir";
    const std::vector<KeyRemote> other = ReadImportFile(
        "Filetype: Bruce IR File\nVersion: 1\n" + test::FlipperRaw("A", 38000, "9000 4500 560"), "x.ir", messages);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(Joined(messages.Lines),
              "x.ir, line 1: the file type \"Bruce IR File\" is not \"IR signals file\"; nothing of the file is "
              "imported\n");
}

TEST(Import, NamesAreMendedRecognisably) {
    const struct {
        const char* written;
        const char* mended;
    } cases[] = {
        {"VOL=UP", "VOL_UP"},       {"Tom's", "Tom`s"}, {"  PLAY  ", "PLAY"}, {";MENU", "_MENU"},
        {"say \"hi\"", "say `hi`"}, {"A\tB", "A B"},    {"CH+/-", "CH+/-"},
    };
    for (const auto& c : cases) EXPECT_EQ(MendName(c.written), c.mended) << c.written;
    // Cut at 80 bytes, never inside a UTF-8 character.
    const std::string a79(79, 'a');
    const struct {
        std::string written, mended;
    } long_names[] = {
        {std::string(81, 'a'), std::string(80, 'a')},
        {a79 + "\xC3\xA9", a79},                                                  // é across the cut
        {a79 + "\xE2\x82\xAC", a79},                                              // €
        {a79 + "\xF0\x9F\x93\xBA", a79},                                          // a four-byte character
        {std::string(78, 'a') + "\xC3\xA9x", std::string(78, 'a') + "\xC3\xA9"},  // ends at the cut
        {std::string(100, '\x80'), std::string(80, '\x80')},                      // no UTF-8 at all
    };
    for (const auto& c : long_names) EXPECT_EQ(MendName(c.written), c.mended) << c.written;

    // In a device file: the names read back as mended, duplicates numbered.
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    std::string text = test::kFlipperHeader;
    for (const char* name : {"VOL=UP", "Tom's", "  PLAY  ", ";MENU", "power", "POWER", "Power", "", "Power 2"})
        text += test::FlipperRaw(name, 38000, "500 500 500");
    const std::string file = dir.Write("a/b/names.ir", text);
    ASSERT_EQ(ImportInto(library, {file}).FailedFiles, 0);
    const test::Rendered r = test::RenderFrom(library, "B NAMES");
    std::vector<std::string> keys;
    for (const auto& c : r.codes) keys.push_back(c.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"VOL_UP", "Tom`s", "PLAY", "_MENU", "power", "POWER 3", "Power 4",
                                              "KEY 8", "Power 2"}));
}

TEST(Import, TheLibraryIsNeverOverwritten) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    const std::string file =
        dir.Write("x/Acme/fan.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "1 2"));
    dir.Write("lib/ACME FAN.dvc", "MODEL=mine\r\n");
    ImportResult first = ImportInto(library, {file});
    ASSERT_EQ(first.Written.size(), 2u);
    EXPECT_EQ(fs::path(first.Written[1]).filename(), "Acme fan 2.dvc");
    // The model is numbered as the file is: the devices are told apart.
    EXPECT_NE(ReadText(first.Written[1]).find("\r\nMODEL=fan 2\r\n"), std::string::npos);
    // Importing again shares the learned protocol and numbers the device on.
    ImportResult second = ImportInto(library, {file});
    ASSERT_EQ(second.Written.size(), 1u);
    EXPECT_EQ(fs::path(second.Written[0]).filename(), "Acme fan 3.dvc");
    EXPECT_NE(ReadText(second.Written[0]).find("\r\nMODEL=fan 3\r\n"), std::string::npos);
    EXPECT_EQ(ReadText(library + "/ACME FAN.dvc"), "MODEL=mine\r\n");
    // A protocol file of the same name but another content is left alone.
    std::ofstream(library + "/learned 38000.irp", std::ios::binary) << "PROTOCOL=LEARNED 38000\r\nFORM=X\r\n";
    ImportResult third = ImportInto(library, {file});
    ASSERT_EQ(third.Written.size(), 2u);
    EXPECT_EQ(fs::path(third.Written[0]).filename(), "learned 38000 2.irp");
    EXPECT_NE(ReadText(third.Written[1]).find("FORMAT=LEARNED 38000 2\r\n"), std::string::npos);
}

// A learned key is one without a protocol, whatever its carrier.
TEST(Import, ALearnedKeyWithoutACarrierGetsItsLearnedProtocol) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    KeyRemote remote;
    remote.Manufacturer = "Acme";
    remote.Model = "dc";
    remote.Source = "test";
    KeySignal key;
    key.Name = "A";
    key.Once = {500, -500};
    remote.Keys.push_back(key);
    LibraryWriter writer(library);
    ImportResult result;
    ImportMessages messages;
    writer.Write({remote}, {}, "dc.ir", result, messages);
    EXPECT_TRUE(messages.Lines.empty());
    ASSERT_EQ(result.Written.size(), 2u);
    EXPECT_EQ(fs::path(result.Written[0]).filename(), "learned 0.irp");
    EXPECT_NE(ReadText(result.Written[1]).find("FORMAT=LEARNED 0\r\n"), std::string::npos);
}

// A file that appears after the writer looked at the library is kept too.
TEST(Import, AFileMadeMeanwhileIsNotOverwritten) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    ImportMessages messages;
    const std::vector<KeyRemote> remotes = ReadImportFile(
        std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "1 2"), dir.Path("x/Acme/fan.ir"), messages);
    LibraryWriter writer(library);
    dir.Write("lib/Acme fan.dvc", "MODEL=mine\r\n");
    dir.Write("lib/Acme fan 2.dvc", "MODEL=mine too\r\n");
    ImportResult result;
    writer.Write(remotes, {}, "fan.ir", result, messages);
    EXPECT_TRUE(messages.Lines.empty());
    ASSERT_EQ(result.Written.size(), 2u);
    EXPECT_EQ(fs::path(result.Written[1]).filename(), "Acme fan 3.dvc");
    EXPECT_EQ(ReadText(library + "/Acme fan.dvc"), "MODEL=mine\r\n");
    EXPECT_EQ(ReadText(library + "/Acme fan 2.dvc"), "MODEL=mine too\r\n");
}

// A device that cannot be written whole (the disk full) leaves nothing: not
// part of it, nor the learned protocol written for it; the message gives
// the system's reason.
TEST(Import, AFailedWriteLeavesNoPartOfTheDeviceNorItsProtocol) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    std::string text = test::kFlipperHeader;
    for (int i = 0; i < 2000; ++i) text += test::FlipperRaw("K" + std::to_string(i), 38000, "9024 4512 560 560 560");
    const std::string file = dir.Write("in/Acme/big.ir", text);
    // Files of the process end at 16 KiB, as on a disk that is full.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = 16 << 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const ImportResult result = ImportInto(library, {file});
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(result.FailedFiles, 1);
    EXPECT_TRUE(result.Written.empty());
    EXPECT_EQ(Joined(result.Messages),
              file + ": The file " + library + "/Acme big.dvc could not be written: File too large\n");
    EXPECT_TRUE(fs::is_empty(library));
}

// What a killed import left goes at the next: a partial file cut short, and
// a protocol put in place for a device that was not (their partial files
// still there, the protocol's a link to it); a pair put in place stays.
TEST(Import, WhatAKilledImportLeftIsRemoved) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    const std::string partial = library + "/.import.partial-";
    dir.Write("lib/.import.partial-1", "PROTOCOL=LEARNED 38000\r\nFREQ");
    dir.Write("lib/learned 36000.irp", "PROTOCOL=LEARNED 36000\r\n");
    fs::create_hard_link(library + "/learned 36000.irp", partial + "2-protocol");
    dir.Write("lib/.import.partial-2", "MANUFACTURER=Acme\r\n");
    dir.Write("lib/learned 37000.irp", "PROTOCOL=LEARNED 37000\r\n");
    fs::create_hard_link(library + "/learned 37000.irp", partial + "3-protocol");
    dir.Write("lib/Old 3.dvc", "FORMAT=LEARNED 37000\r\n");
    fs::create_hard_link(library + "/Old 3.dvc", partial + "3");
    const std::string file =
        dir.Write("x/Acme/fan.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "1 2"));
    std::vector<std::string> told;
    ImportOptions options;
    options.Library = library;
    const ImportResult result = ImportFiles(options, {file}, [&](const std::string& path) { told.push_back(path); });
    EXPECT_EQ(told, result.Written);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(library)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Acme fan.dvc", "Old 3.dvc", "learned 37000.irp", "learned 38000.irp"}));
}

// Two imports at once of remotes of one name: each device gets its own
// protocol, under a name of its own, and renders its own timing.
TEST(Import, TwoImportsAtOnceKeepEachRemotesTiming) {
    auto remote = [](int header) {
        std::string text = "begin remote\n  name TV\n  bits 8\n  flags SPACE_ENC\n  header " + std::to_string(header) +
                           " 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n"
                           "  gap 40000\n  begin codes\n";
        for (int k = 0; k < 300; ++k) text += "    K" + std::to_string(k) + " 0x" + std::to_string(k % 10) + "\n";
        return text + "  end codes\nend remote\n";
    };
    test::TempDir dir;
    const std::string files[] = {dir.Write("in/a.conf", remote(9000)), dir.Write("in/b.conf", remote(3000))};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string library = dir.MakeFolder("lib" + std::to_string(round));
        ImportResult results[2];
        std::latch start(2);
        std::vector<std::thread> imports;
        for (int i = 0; i < 2; ++i)
            imports.emplace_back([&, i] {
                start.arrive_and_wait();
                results[i] = ImportInto(library, {files[i]});
            });
        for (auto& t : imports) t.join();
        std::vector<std::string> protocols;
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(results[i].FailedFiles, 0) << Joined(results[i].Messages);
            ASSERT_EQ(results[i].Written.size(), 2u);
            protocols.push_back(ReadText(results[i].Written[0]).substr(0, ReadText(results[i].Written[0]).find('\r')));
            const test::Rendered r = test::RenderFrom(library, fs::path(results[i].Written[1]).stem().string());
            ASSERT_EQ(r.codes.size(), 300u);
            EXPECT_EQ(r.codes[0].once.front(), i == 0 ? 9000 : 3000);
        }
        std::sort(protocols.begin(), protocols.end());
        EXPECT_EQ(protocols, (std::vector<std::string>{"PROTOCOL=LIRC TV", "PROTOCOL=LIRC TV 2"}));
    }
}

TEST(Import, HostileInputGivesMessagesNotCrashes) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
    std::string many = test::kFlipperHeader, thousands = test::kFlipperHeader;
    for (int i = 0; i <= 10000; ++i) many += test::FlipperRaw("K" + std::to_string(i), 38000, "500 500 500");
    std::string five;
    for (int i = 0; i < 5000; ++i) five += "500 ";
    thousands += test::FlipperRaw("LONG", 38000, five);
    std::string prontoMany;
    for (int i = 0; i < 600; ++i) prontoMany += "0010 0010 ";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"junk.bin", junk, "is neither a Flipper .ir file"},
        {"empty.ir", "", "is neither a Flipper .ir file"},
        {"truncated.ir",
         std::string(test::kFlipperHeader) + "name: A\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 900 45",
         nullptr},
        {"cut.ir", std::string(test::kFlipperHeader) + "name: A\ntype: ra", "line 3: the signal A is neither"},
        {"huge.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "99999999999999999999 1"),
         "line 4: the raw signal A has \"99999999999999999999\""},
        {"hugefreq.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 2147483647, "1 1"),
         "no frequency between"},
        {"negative.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "500 -500"),
         "has \"-500\" among"},
        {"many.ir", many, "more than 10000 signals in one file"},
        {"long.ir", thousands, "more than the 1000 durations"},
        {"bytes.ir", std::string(test::kFlipperHeader) + "name: P\ntype: parsed\nprotocol: NEC\naddress: 1 2\n",
         "line 6: the signal P has \"1 2\" as its address, not four bytes"},
        {"pronto.txt", "A: 0000 006D 0258 0000 " + prontoMany + "\n", "more than the 1000 durations"},
        {"prontocut.txt", "A: 0000 006D 0022 0002 0157 00AC\n", "announces 34+2 burst pairs"},
        {"lircjunk.conf", "begin remote\n  name X\n  bits 99999999999\n", nullptr},
        {"lircnoraw.conf",
         "begin remote\n  name R\n  flags RAW_CODES\n  min_repeat 0xFFFFFFFFFFFFFFFF\n  begin raw_codes\n"
         "    name EMPTY\n  end raw_codes\nend remote\n",
         "line 6: the button EMPTY has no durations; it is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Write(c.name, c.text);
        const ImportResult result = ImportInto(library, {file});
        const std::string messages = Joined(result.Messages);
        if (c.message) {
            EXPECT_EQ(result.FailedFiles, 1);
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
            EXPECT_EQ(messages.find(file), 0u) << messages;
        }
        // Whatever was written reads back without a message.
        for (const std::string& path : result.Written) {
            if (fs::path(path).extension() != ".dvc") continue;
            const test::Rendered r = test::RenderFrom(library, fs::path(path).stem().string());
            EXPECT_TRUE(r.messages.empty()) << r.messages.front();
        }
    }
    const ImportResult missing = ImportInto(library, {dir.Path("nothing.ir")});
    EXPECT_EQ(missing.FailedFiles, 1);
    EXPECT_EQ(Joined(missing.Messages), dir.Path("nothing.ir") + ": is not a file that can be read\n");
}

// A file of many faults lists the first hundred and counts the others (the
// last one: the remote has no keys).
TEST(Import, AFileOfManyProblemsListsAHundred) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    // Each file gives one message per bad line and one more at the end because no key is left. 99
    // faults make exactly 100 messages, and all are listed. 100 make 101, so a hundred are listed
    // and one is counted; 149 make 150, so fifty are counted.
    for (const int bad : {99, 100, 149}) {
        SCOPED_TRACE(bad);
        std::string text;
        for (int i = 0; i < bad; ++i) text += "K: 0000 0000 0000 0000\n";
        const std::string file = dir.Write("many.txt", text);
        const ImportResult result = ImportInto(library, {file});
        EXPECT_EQ(result.FailedFiles, 1);
        ASSERT_EQ(result.Messages.size(), bad == 99 ? 100u : 101u);
        // Index 98 is the 99th message, the last bad line that all three files have.
        EXPECT_EQ(result.Messages[98], file + ", line 99: the learned Pronto code has no carrier (frequency word " +
                                           "0000); the line is left out");
        const char* last = bad == 99    ? "the remote many has no keys that could be taken; nothing is written for it"
                           : bad == 100 ? "1 more problem is not listed"
                                        : "50 more problems are not listed";
        EXPECT_EQ(result.Messages.back(), file + ": " + last);
    }
}

// The readers stop at the keys a remote can hold: what follows is not read.
TEST(Import, ReadersStopAtTheKeysARemoteHolds) {
    std::string flipper = test::kFlipperHeader,
                codes =
                    "begin remote\n  name R\n  flags SPACE_ENC\n  bits 8\n"
                    "  one 500 1500\n  zero 500 500\n  begin codes\n",
                raw = "begin remote\n  name R\n  flags RAW_CODES\n  begin raw_codes\n";
    for (int i = 0; i <= 10000; ++i) {
        const std::string name = "K" + std::to_string(i);
        flipper += test::FlipperRaw(name, 38000, "500 500 500");
        codes += "    " + name + " 0x12\n";
        raw += "    name " + name + "\n      500 500 500\n";
    }
    flipper += "junk\n";
    codes += "    JUNK\n  end codes\nend remote\n";
    raw += "      junk\n  end raw_codes\nend remote\n";
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"flipper", flipper,
         ", line 60004: more than 10000 signals in one file; this and the following ones are left out"},
        {"codes", codes,
         ", line 10008: more than 10000 buttons in the remote R; this and the following ones are left out"},
        {"raw codes", raw,
         ", line 20005: more than 10000 buttons in the remote R; this and the following ones are left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportMessages messages;
        messages.File = "f";
        const std::vector<KeyRemote> remotes = ReadImportFile(c.text, "a/b/c", messages);
        EXPECT_EQ(messages.Lines, std::vector<std::string>{"f" + c.message});
        ASSERT_EQ(remotes.size(), 1u);
        EXPECT_EQ(remotes[0].Keys.size(), kMaxKeys);
    }
}

// A lircd.conf line of megabytes (a header of a million values, a code line
// of as many words, a long comment) is read as its short form is: values
// after those a parameter takes are not read. A flag of such a length is
// named cut short in its message.
TEST(Import, LircdConfLinesOfMegabytesReadAsTheirShortForm) {
    const auto conf = [](const std::string& flags, const std::string& one, const std::string& gap,
                         const std::string& code) {
        return "begin remote\n  name R\n  bits 8\n  flags " + flags + "\n  one " + one + "\n  zero 500 500\n  gap " +
               gap + "\n  begin codes\n    " + code + "\n    KEY_B 0x2\n  end codes\nend remote\n";
    };
    const std::string plain = conf("SPACE_ENC|CONST_LENGTH", "500 1500", "40000", "KEY_A 0x1");
    std::string values, words, flags, comment = "#";
    // The codes after a button's first are sent in turn while it is held: the
    // million words repeat its own code.
    for (int i = 0; i < 1000000; ++i) values += " 7", words += " 0x1", comment += "c";
    for (int i = 0; i < 200000; ++i) flags += " | CONST_LENGTH";
    auto lineEnds = [&](const char* end) {
        std::string text;
        for (const char c : plain) c == '\n' ? text += end : text += c;
        return text;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a gap of a million values", conf("SPACE_ENC|CONST_LENGTH", "500 1500", "40000" + values, "KEY_A 0x1")},
        {"a pair of a million values", conf("SPACE_ENC|CONST_LENGTH", "500 1500" + values, "40000", "KEY_A 0x1")},
        {"a flags line of 200,000 flags", conf("SPACE_ENC" + flags, "500 1500", "40000", "KEY_A 0x1")},
        {"a code line of a million words", conf("SPACE_ENC|CONST_LENGTH", "500 1500", "40000", "KEY_A 0x1" + words)},
        {"a comment of a million characters",
         conf("SPACE_ENC|CONST_LENGTH " + comment, "500 1500", "40000 " + comment, "KEY_A 0x1 " + comment)},
        {"CR LF line ends", lineEnds("\r\n")},
        {"lone CR line ends", lineEnds("\r")},
    };
    ImportMessages expectedMessages;
    const std::vector<KeyRemote> expected = ReadImportFile(plain, "a/b/c", expectedMessages);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_TRUE(expectedMessages.Lines.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportMessages messages;
        const std::vector<KeyRemote> remotes = ReadImportFile(c.text, "a/b/c", messages);
        EXPECT_TRUE(messages.Lines.empty()) << messages.Lines.front();
        ASSERT_EQ(remotes.size(), 1u);
        EXPECT_EQ(remotes[0].Protocol.Text, expected[0].Protocol.Text);
        ASSERT_EQ(remotes[0].Keys.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(remotes[0].Keys[k].Name, expected[0].Keys[k].Name);
            EXPECT_EQ(remotes[0].Keys[k].Codes, expected[0].Keys[k].Codes);
        }
    }

    ImportMessages messages;
    messages.File = "f";
    const std::string flag = "CONST_" + std::string(1000000, 'X');
    EXPECT_TRUE(ReadImportFile(conf("SPACE_ENC|" + flag, "500 1500", "40000", "KEY_A 0x1"), "a/b/c", messages).empty());
    EXPECT_EQ(messages.Lines,
              std::vector<std::string>{"f, line 1: the remote R cannot be expressed: its flag " + flag.substr(0, 57) +
                                       "... is an encoding Corvale cannot "
                                       "express; nothing is written for it"});
}

TEST(Import, TheCommandPrintsWhatItWroteAndSaysWhatItCouldNot) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    const std::string good =
        dir.Write("in/Acme/fan.ir", std::string(test::kFlipperHeader) + test::FlipperRaw("A", 38000, "1 2"));
    const std::string bad = dir.Write("in/junk.txt", "nothing of the kind\n");
    auto run = test::RunCorvale("import --library '" + library + "' '" + good + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, library + "/learned 38000.irp\n" + library + "/Acme fan.dvc\n");
    EXPECT_EQ(run.err, "0 of 1 learned key recognised\n");
    run = test::RunCorvale("import --library '" + library + "' --model M2 '" + bad + "' '" + good + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, library + "/Acme M2.dvc\n");
    EXPECT_EQ(run.err, bad +
                           ": is neither a Flipper .ir file, a lircd.conf, Pronto hex codes, Broadlink codes, Home "
                           "Assistant's stored codes, a SmartIR file, ESPHome YAML, Tasmota IRsend lines nor Global "
                           "Cache sendir lines\n0 of 1 learned key recognised\n");
    EXPECT_EQ(test::RunCorvale("import --library '" + library + "'").status, 2);
    EXPECT_EQ(test::RunCorvale("import --library '" + dir.Path("none") + "' '" + good + "'").status, 1);
}

// A capture of `durations` as a receiver gives it: each one off by up to
// 12 % (marks longer, spaces shorter, in turn), as Flipper raw data.
std::string Noisy(const Durations& durations) {
    std::string out;
    for (size_t i = 0; i < durations.size(); ++i) {
        const double off = 1 + (static_cast<double>(i % 3) * 0.06) * (durations[i] > 0 ? 1 : -1);
        out += (out.empty() ? "" : " ") + std::to_string(static_cast<int32_t>(std::abs(durations[i]) * off));
    }
    return out;
}

const test::RenderedCode& KeyOf(const test::Rendered& r, const std::string& name) {
    const auto at = std::find_if(r.codes.begin(), r.codes.end(), [&](const auto& c) { return c.key == name; });
    EXPECT_NE(at, r.codes.end()) << name;
    return at != r.codes.end() ? *at : r.codes.front();
}

// A learned key a protocol of the library sends becomes that protocol's key
// and renders the protocol's exact durations, not the capture's: beside a
// capture no protocol sends, on the learned protocol's device as a key of
// its own protocol; alone on its carrier, as the device's FORMAT. Kept raw,
// every key renders what was captured.
TEST(Import, LearnedKeysAProtocolSendsBecomeItsKeys) {
    const test::Rendered nec = test::RenderFrom(test::BundledLibrary(), "NEC TV");
    const test::Rendered sony = test::RenderFrom(test::BundledLibrary(), "SONY TV");
    const test::RenderedCode& necPower = KeyOf(nec, "POWER");    // NEC1 4,8
    const test::RenderedCode& sonyPower = KeyOf(sony, "POWER");  // SONY12 1,21, three frames
    const std::string mystery = "3000 1000 3000 1000 3000";
    test::TempDir dir;
    const std::string file = dir.Write(
        "Flipper/TVs/Acme/tv.ir",
        std::string(test::kFlipperHeader) + test::FlipperRaw("Power", 38000, Noisy(necPower.once)) +
            test::FlipperRaw("Mystery", 38000, mystery) + test::FlipperRaw("Sony_Power", 40000, Noisy(sonyPower.once)));

    const std::string library = dir.Path("lib");
    test::CopyBundledLibrary(library);
    const ImportResult result = ImportInto(library, {file});
    ASSERT_EQ(result.FailedFiles, 0) << Joined(result.Messages);
    EXPECT_EQ(result.LearnedKeys, 3);
    EXPECT_EQ(result.RecognisedKeys, 2);
    EXPECT_EQ(RecognisedSummary(result), "2 of 3 learned keys recognised");
    const std::string learned = ReadText(library + "/Acme tv (LEARNED 38000).dvc");
    EXPECT_NE(learned.find("FORMAT=LEARNED 38000\r\n"), std::string::npos) << learned;
    EXPECT_NE(learned.find("\r\nPower=(NEC1):4,8,1;(NEC1):4,8,1\r\n"), std::string::npos) << learned;
    const test::Rendered mixed = test::RenderFrom(library, "ACME TV (LEARNED 38000)");
    EXPECT_TRUE(mixed.messages.empty());
    EXPECT_EQ(KeyOf(mixed, "Power").once, necPower.once);
    EXPECT_EQ(KeyOf(mixed, "Power").repeat, necPower.repeat);
    EXPECT_EQ(KeyOf(mixed, "Mystery").once, (Durations{3000, -1000, 3000, -1000, 3000}));
    const std::string own = ReadText(library + "/Acme tv (SONY12).dvc");
    EXPECT_NE(own.find("FORMAT=SONY12\r\n[KEYCODES]\r\nSony_Power=1,21,3;1,21,1\r\n"), std::string::npos) << own;
    const test::Rendered sonyBack = test::RenderFrom(library, "ACME TV (SONY12)");
    ASSERT_EQ(sonyBack.codes.size(), 1u);
    EXPECT_EQ(sonyBack.frequency, 40000);
    EXPECT_EQ(sonyBack.codes[0].once, sonyPower.once);

    // --keep-raw: the captures as they are, and the same summary's count.
    const std::string raw = dir.Path("raw");
    test::CopyBundledLibrary(raw);
    const auto run = test::RunCorvale("import --keep-raw --library '" + raw + "' '" + file + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "0 of 3 learned keys recognised\n");
    const test::Rendered kept = test::RenderFrom(raw, "ACME TV (LEARNED 38000)");
    ASSERT_EQ(kept.codes.size(), 2u);
    EXPECT_NE(kept.codes[0].once, necPower.once);
    EXPECT_EQ(kept.codes[0].once.size(), necPower.once.size());
    EXPECT_TRUE(fs::exists(raw + "/Acme tv (LEARNED 40000).dvc"));
}

// A lircd.conf remote of raw codes of one protocol is a device of it. LIRC
// sends a raw code again while the button is held: NEC's whole frame again
// is NEC2, not NEC1's short repeat frame.
TEST(Import, ALircdRawRemoteOfOneProtocolIsADeviceOfIt) {
    const test::Rendered nec = test::RenderFrom(test::BundledLibrary(), "NEC TV");
    std::string codes;
    for (const char* key : {"POWER", "MUTE", "VOL+"}) {
        codes += std::string("    name ") + key + "\n";
        codes += "        " + Noisy(KeyOf(nec, key).once) + "\n";
    }
    test::TempDir dir;
    const std::string file = dir.Write("lirc/Acme/tv.conf",
                                       "begin remote\n  name TV\n  flags RAW_CODES\n  eps 30\n  aeps 100\n  gap 40000\n"
                                       "  begin raw_codes\n" +
                                           codes + "  end raw_codes\nend remote\n");
    const std::string library = dir.Path("lib");
    test::CopyBundledLibrary(library);
    const ImportResult result = ImportInto(library, {file});
    ASSERT_EQ(result.FailedFiles, 0) << Joined(result.Messages);
    EXPECT_EQ(RecognisedSummary(result), "3 of 3 learned keys recognised");
    ASSERT_EQ(result.Written.size(), 1u);
    const std::string device = ReadText(result.Written[0]);
    EXPECT_NE(device.find("FORMAT=NEC2\r\n[KEYCODES]\r\nPOWER=4,8,1;4,8,1\r\n"), std::string::npos) << device;
    const test::Rendered back = test::RenderFrom(library, fs::path(result.Written[0]).stem().string());
    ASSERT_EQ(back.codes.size(), 3u);
    for (const test::RenderedCode& code : back.codes) {
        SCOPED_TRACE(code.key);
        EXPECT_EQ(code.once, KeyOf(nec, code.key).once);
        EXPECT_EQ(code.repeat, KeyOf(nec, code.key).once);
    }
}

}  // namespace
}  // namespace corvale
