// The table of formats: which format a file's content is taken for, and the
// export's words and entries of each.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "export/Export.h"
#include "formats/Formats.h"

namespace corvale {
namespace {

const char* Recognised(const std::string& text) {
    const ForeignFormat* format = RecogniseFormat(text);
    return format == nullptr ? "none" : format->Word;
}

TEST(Formats, AFilesContentNamesItsFormat) {
    const std::string pronto = "POWER: 0000 006D 0001 0000 0156 00AB\n";
    const struct {
        const char* name;
        std::string text;
        const char* format;
    } cases[] = {
        {"a Flipper header", "Filetype: IR signals file\nVersion: 1\n", "flipper"},
        {"a Flipper header after blank lines, in any case", "\n  \nFILETYPE: IR library file\n", "flipper"},
        {"a Flipper header wins over later remotes", "Filetype: x\nbegin remote\n" + pronto, "flipper"},
        {"a Flipper header after comment lines", "#\n# Acme TV\n#\nFiletype: IR signals file\n", "flipper"},
        {"a Flipper header after a byte-order mark",
         "\xEF\xBB\xBF"
         "Filetype: IR signals file\n",
         "flipper"},
        {"a Flipper header only on the first line that is no comment", "name: A\nFiletype: IR signals file\n", "none"},
        {"a remote", "# lircd.conf\n  BEGIN REMOTE\n  name tv\n", "lircd"},
        {"a remote wins over Pronto lines before it", pronto + "begin remote\n", "lircd"},
        {"Pronto hex", "# codes\n" + pronto, "pronto-hex"},
        {"three Pronto words are not enough", "POWER: 0000 006D 0001\n", "none"},
        {"a NUL byte", std::string("Filetype: x\n\0", 13), "none"},
        {"nothing", "", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Recognised(c.text), c.format);
    }
}

TEST(Formats, ExportWordsAndEntries) {
    EXPECT_EQ(ExportFormatEntries(),
              (std::vector<std::string>{"LIRC lircd.conf", "Flipper Zero .ir", "Broadlink (base64)", "Pronto hex text",
                                        "Home Assistant (b64:)", "ESPHome transmit_raw (YAML)",
                                        "ESPHome transmit_pronto (YAML)", "Tasmota IRsend raw",
                                        "Tasmota IRsend raw, compact", "Global Cache sendir"}));
    const struct {
        const char* word;
        const char* format;  // the --to word of the format found
    } cases[] = {
        {"lircd", "lircd"},
        {"flipper", "flipper"},
        {"broadlink", "broadlink"},
        {"pronto-hex", "pronto-hex"},
        {"Pronto hex text", "pronto-hex"},
        {"LIRC", nullptr},
        {"Lircd", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const ForeignFormat* format = ExportFormatNamed(c.word);
        EXPECT_STREQ(format != nullptr ? format->Word : nullptr, c.format);
    }
    EXPECT_EQ(ExportFormatWords(),
              "lircd, flipper, broadlink, pronto-hex, home-assistant, esphome, esphome-pronto, tasmota, "
              "tasmota-compact or globalcache");
}

// The names of the keys read from a text, and the messages told.
struct Read {
    std::vector<std::string> keys;
    std::vector<std::string> messages;
};

Read ReadText(const std::string& text) {
    ImportMessages messages;
    messages.File = "f";
    Read read;
    for (const KeyRemote& remote : ReadImportFile(text, "a/b/c", messages))
        for (const KeySignal& key : remote.Keys) read.keys.push_back(key.Name);
    read.messages = messages.Lines;
    return read;
}

const char* const kFlipperHeader = "Filetype: IR signals file\nVersion: 1\n";

std::string FlipperRaw(const std::string& name, const std::string& frequency, const std::string& data) {
    return "#\nname: " + name + "\ntype: raw\nfrequency: " + frequency + "\nduty_cycle: 0.33\ndata: " + data + "\n";
}

std::string LircRaw(const std::string& frequency, const std::string& durations) {
    return "begin remote\n  name R\n  flags RAW_CODES\n  frequency " + frequency +
           "\n  gap 30000\n  begin raw_codes\n    name A\n      " + durations +
           "\n    name GOOD\n      900 450 900\n  end raw_codes\nend remote\n";
}

// A learned code that sends nothing (no mark, or a length of 0 that no
// receiver learns) is refused by file and line; the good key beside it stays.
TEST(Formats, ALearnedCodeWithoutAMarkOrWithALengthOf0IsRefused) {
    const std::string good = "GOOD: 0000 006D 0001 0000 0156 00AB\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"a Pronto code of no pairs", "A: 0000 006D 0000 0000\n" + good,
         "f, line 1: the learned Pronto code has no durations; the line is left out"},
        {"a Pronto code of zeros", "A: 0000 006D 0001 0000 0000 0000\n" + good,
         "f, line 1: the learned Pronto code has a duration of 0; the line is left out"},
        {"a Pronto code with a space of 0", "A: 0000 006D 0002 0000 0156 00AB 0015 0000\n" + good,
         "f, line 1: the learned Pronto code has a duration of 0; the line is left out"},
        {"a Flipper signal of zeros",
         kFlipperHeader + FlipperRaw("A", "38000", "0 0 0 0") + FlipperRaw("GOOD", "38000", "9000 4500 560"),
         "f, line 4: the raw signal A has a duration of 0; the signal is left out"},
        {"a Flipper signal with a space of 0",
         kFlipperHeader + FlipperRaw("A", "38000", "9000 0 560 560") + FlipperRaw("GOOD", "38000", "9000 4500 560"),
         "f, line 4: the raw signal A has a duration of 0; the signal is left out"},
        {"a lircd.conf button of zeros", LircRaw("38000", "0 0 0"),
         "f, line 8: the button A has a duration of 0; it is left out"},
        {"a lircd.conf button with a space of 0", LircRaw("38000", "900 0 900"),
         "f, line 8: the button A has a duration of 0; it is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(read.keys, std::vector<std::string>{"GOOD"});
    }
}

// A carrier outside those of IR receivers is refused by file and line; a
// lircd.conf's frequency of 0 is LIRC's default carrier, as before.
TEST(Formats, ACarrierOutsideThoseOfReceiversIsRefused) {
    const std::string flipperGood = FlipperRaw("GOOD", "38000", "9000 4500 560");
    const std::string prontoGood = "GOOD: 0000 006D 0001 0000 0156 00AB\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;  // null: the key is taken
    } cases[] = {
        {"a Flipper signal of 1 Hz", kFlipperHeader + FlipperRaw("A", "1", "9000 4500 560") + flipperGood,
         "f, line 4: the raw signal A has no frequency between 10000 and 500000 Hz; the signal is left out"},
        {"a Flipper signal of 9999 Hz", kFlipperHeader + FlipperRaw("A", "9999", "9000 4500 560") + flipperGood,
         "f, line 4: the raw signal A has no frequency between 10000 and 500000 Hz; the signal is left out"},
        {"a Flipper signal of 500001 Hz", kFlipperHeader + FlipperRaw("A", "500001", "9000 4500 560") + flipperGood,
         "f, line 4: the raw signal A has no frequency between 10000 and 500000 Hz; the signal is left out"},
        {"a Flipper signal of 0 Hz", kFlipperHeader + FlipperRaw("A", "0", "9000 4500 560") + flipperGood,
         "f, line 4: the raw signal A has no frequency between 10000 and 500000 Hz; the signal is left out"},
        {"a Flipper signal of 10000 Hz", kFlipperHeader + FlipperRaw("A", "10000", "9000 4500 560") + flipperGood,
         nullptr},
        {"a Flipper signal of 500000 Hz", kFlipperHeader + FlipperRaw("A", "500000", "9000 4500 560") + flipperGood,
         nullptr},
        {"a Pronto word of 4 MHz", "A: 0000 0001 0001 0000 0010 0010\n" + prontoGood,
         "f, line 1: the learned Pronto code has a carrier of 4145146 Hz, not between 10000 and 500000 Hz; the line "
         "is left out"},
        {"a Pronto word of 63 Hz", "A: 0000 FFFF 0001 0000 0010 0010\n" + prontoGood,
         "f, line 1: the learned Pronto code has a carrier of 63 Hz, not between 10000 and 500000 Hz; the line is "
         "left out"},
        {"a Pronto word of none", "A: 0000 0000 0001 0000 0010 0010\n" + prontoGood,
         "f, line 1: the learned Pronto code has no carrier (frequency word 0000); the line is left out"},
        {"a Pronto word of 10 kHz", "A: 0000 019E 0001 0000 0010 0010\n" + prontoGood, nullptr},
        {"a lircd.conf remote of 1 Hz", LircRaw("1", "900 450 900"),
         "f, line 1: the remote R cannot be expressed: its frequency of 1 Hz is not between 10000 and 500000 Hz; "
         "nothing is written for it"},
        {"a lircd.conf remote of 500001 Hz", LircRaw("500001", "900 450 900"),
         "f, line 1: the remote R cannot be expressed: its frequency of 500001 Hz is not between 10000 and 500000 "
         "Hz; nothing is written for it"},
        {"a lircd.conf remote of 0 Hz", LircRaw("0", "900 450 900"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadText(c.text);
        if (c.message == nullptr) {
            EXPECT_TRUE(read.messages.empty()) << read.messages.front();
            EXPECT_EQ(read.keys.size(), 2u);
        } else {
            EXPECT_EQ(read.messages, std::vector<std::string>{c.message});
        }
    }
}

// Names no format's text holds as they are (a NUL makes the file no text, a
// line break ends the line, a leading "#" makes a Pronto line a comment):
// every writer writes them so that its reader gives the key back, named
// recognisably, and the SmartIR JSON holds them as its commands.
TEST(Formats, HostileNamesComeBackThroughEveryWriter) {
    const struct {
        std::string name;
        const char* lircd;
        const char* flipper;
        const char* line;  // Pronto hex and Broadlink
        const char* json;
    } cases[] = {
        {std::string("NUL\0IN", 6), "NUL_IN", "NUL IN", "NUL IN", "NUL IN"},
        {"LINE\nBREAK", "LINE_BREAK", "LINE BREAK", "LINE BREAK", "LINE BREAK"},
        {"CR\rRETURN", "CR_RETURN", "CR RETURN", "CR RETURN", "CR RETURN"},
        {"TAB\tBED", "TAB_BED", "TAB BED", "TAB BED", "TAB BED"},
        {"BELL\aRING", "BELL_RING", "BELL RING", "BELL RING", "BELL RING"},
        {"DEL\x7F"
         "ETE",
         "DEL_ETE", "DEL ETE", "DEL ETE", "DEL ETE"},
        {"#HASH", "_HASH", "#HASH", "_HASH", "#HASH"},
        {"  #INDENTED", "___INDENTED", "#INDENTED", "_INDENTED", "  #INDENTED"},
        {"A:B", "A:B", "A:B", "AB", "A:B"},
        {"VOL UP", "VOL_UP", "VOL UP", "VOL UP", "volumeUp"},  // SmartIR's name for it
    };
    KeyRemote remote;
    remote.Manufacturer = "Acme";
    remote.Model = "TV";
    remote.Frequency = 38000;
    for (const auto& c : cases) {
        KeySignal& key = remote.Keys.emplace_back();
        key.Name = c.name;
        key.Once = {9000, -4500, 560, -40000};
    }
    for (const ForeignFormat& format : ForeignFormats()) {
        if (format.MakeWriter == nullptr) continue;  // only read
        for (const bool smartIr : {false, true}) {
            if (smartIr && !format.SmartIr) continue;
            SCOPED_TRACE(std::string(format.Word) + (smartIr ? " (SmartIR)" : ""));
            std::vector<std::string> leftOut;
            const std::string text = WriteFormat(remote, format, smartIr, &leftOut);
            EXPECT_TRUE(leftOut.empty()) << leftOut.front();
            std::vector<std::string> expected, names;
            for (const auto& c : cases)
                expected.push_back(smartIr                                 ? c.json
                                   : std::string(format.Word) == "lircd"   ? c.lircd
                                   : std::string(format.Word) == "flipper" ? c.flipper
                                                                           : c.line);
            if (smartIr) {
                const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
                for (const auto& [name, code] : json["commands"].items()) names.push_back(name);
            } else if (format.Read == nullptr) {
                // "NAME: code" lines, the name's outer blanks left out.
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);) {
                    const size_t from = line.find_first_not_of(' ');
                    names.push_back(line.substr(from, line.find(": ") - from));
                }
            } else {
                const Read read = ReadText(text);
                EXPECT_TRUE(read.messages.empty()) << read.messages.front();
                names = read.keys;
            }
            EXPECT_EQ(names, expected);
        }
    }
}

// Two keys of one name in a format's comparison would send one code for
// both: the later one is numbered, in the format's way.
TEST(Formats, EveryWriterGivesEachKeyANameOfItsOwn) {
    const struct {
        std::string name;
        const char *lircd, *flipper, *line, *json;
    } cases[] = {
        {"VOL UP", "VOL_UP", "VOL UP", "VOL UP", "VOL UP"},
        {"VOL_UP", "VOL_UP_2", "VOL_UP", "VOL_UP", "VOL_UP"},
        {"vol_up", "vol_up_3", "vol_up", "vol_up", "vol_up"},  // lircd finds names in any case
        {"Power", "Power", "Power", "Power", "Power"},
        {"Power", "Power_2", "Power 2", "Power 2", "Power 2"},
        {"A:B", "A:B", "A:B", "AB", "A:B"},
        {"AB", "AB", "AB", "AB 2", "AB"},
        {"\xC9T\xC9", "\xC9T\xC9", "\xC3\x89T\xC3\x89", "\xC9T\xC9", "\xC3\x89T\xC3\x89"},  // Latin-1
        {"\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89 2", "\xC3\x89T\xC3\x89",
         "\xC3\x89T\xC3\x89 2"},  // the same in UTF-8
        {"", "_", "_", "", ""},
    };
    KeyRemote remote;
    remote.Manufacturer = "Acme";
    remote.Model = "TV";
    remote.Frequency = 38000;
    for (const auto& c : cases) {
        KeySignal& key = remote.Keys.emplace_back();
        key.Name = c.name;
        key.Once = {9000, -4500, 560, -40000};
    }
    // SmartIR gives a recognisable key its command's name, and a power
    // toggle both "off" and "on"; each key keeps its own entry all the same.
    const std::vector<std::string> smartIrNames = {
        "volumeUp", "VOL_UP", "vol_up", "off", "on", "Power", "A:B", "AB", "\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89 2",
        ""};
    // ESPHome's names are the lines' names in UTF-8, as YAML is.
    const std::vector<std::string> yamlNames = {
        "VOL UP", "VOL_UP", "vol_up", "Power", "Power 2", "AB", "AB 2", "\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89 2", ""};
    for (const ForeignFormat& format : ForeignFormats()) {
        if (format.MakeWriter == nullptr) continue;  // only read
        for (const bool smartIr : {false, true}) {
            if (smartIr && !format.SmartIr) continue;
            const std::string word = format.Word;
            SCOPED_TRACE(word + (smartIr ? " (SmartIR)" : ""));
            const std::string text = WriteFormat(remote, format, smartIr);
            const bool yaml = word.starts_with("esphome");
            std::vector<std::string> expected, names;
            for (const auto& c : cases)
                expected.push_back(word == "lircd" ? c.lircd : word == "flipper" ? c.flipper : c.line);
            if (smartIr) expected = smartIrNames;
            if (yaml && !smartIr) expected = yamlNames;
            if (smartIr) {
                const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
                for (const auto& [name, code] : json["commands"].items()) names.push_back(name);
            } else if (word == "lircd") {
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);)
                    if (line.starts_with("    name ")) names.push_back(line.substr(9));
            } else if (word == "flipper") {
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);)
                    if (line.starts_with("name: ")) names.push_back(line.substr(6));
            } else if (yaml) {
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);)
                    if (line.starts_with("    name: \"")) names.push_back(line.substr(11, line.size() - 12));
            } else {
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(": ")));
            }
            EXPECT_EQ(names, expected);
        }
    }
}

}  // namespace
}  // namespace corvale
