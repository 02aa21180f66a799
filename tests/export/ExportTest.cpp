// The export files read back as the equipment reads them: lircd.conf through
// LIRC's irsimsend, Broadlink packets and Pronto hex decoded, Flipper entries
// compared and imported again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "defs/Subroutines.h"
#include "export/Export.h"
#include "formats/broadlink/Broadlink.h"
#include "formats/flipper/Flipper.h"
#include "formats/flipper/FlipperProtocols.h"
#include "formats/lircd/Lircd.h"
#include "formats/prontohex/ProntoHex.h"
#include "import/Import.h"
#include "shell/InputSelection.h"
#include "shell/Library.h"
#include "shell/runs/ExportRun.h"
#include "tests/support/Golden.h"
#include "tests/support/Lirc.h"
#include "tests/support/Render.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

std::optional<KeyRemote> Collect(const std::string& device, const std::string& library = test::BundledLibrary()) {
    ProgramState state;
    test::ScriptedHost host;
    state.DeviceLibraryPath = library;
    StartProgram(state, host);
    state.F.Output.ListIndex = 4;
    Output_Click(state, host);
    for (int i = 0; i < state.F.Lex.ListCount(); ++i)
        if (state.F.Lex.List[i] == device) state.F.Lex.ListIndex = i;
    Lex_Click(state, host);
    auto collected = CollectExport(state, host, AutoGenerateFieldsOf(state));
    EXPECT_TRUE(host.messages.empty()) << device << ": " << host.messages.front();
    return collected;
}

std::vector<std::string> BundledDevices() {
    ProgramState state;
    test::ScriptedHost host;
    state.DeviceLibraryPath = test::BundledLibrary();
    StartProgram(state, host);
    return state.F.Lex.List;
}

Durations Join(const Durations& a, const Durations& b) {
    Durations out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// What irsimsend sends for `key` of the file, `count` times.
Durations IrSimSend(const std::string& conf, const std::string& key, int count) {
    test::TempDir dir;
    dir.Write("export.conf", conf);
    return test::IrSimSend(dir.Path(), "export.conf", static_cast<uint64_t>(count), key);
}

// The number after `name` on its line of the remote, or -1.
int64_t Setting(const std::string& conf, const std::string& name) {
    std::istringstream lines(conf);
    std::string first;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int64_t value = 0;
        if (words >> first && first == name && words >> value) return value;
    }
    return -1;
}

TEST(Export, TheSameKeysAndSignalsAsRender) {
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        // Only the Slink-e output of the four older ones renders a RAW device.
        const auto rendered = test::RenderDevice(name, name == "RAW DEMO" ? 1 : 0);
        ASSERT_EQ(device->Keys.size(), rendered.size());
        for (size_t i = 0; i < rendered.size(); ++i) {
            EXPECT_EQ(device->Keys[i].Name, rendered[i].key);
            EXPECT_EQ(device->Keys[i].Once, rendered[i].once);
            EXPECT_EQ(device->Keys[i].Repeat, rendered[i].repeat);
        }
    }
}

// The input of a run chosen in the window: a device of `library`, or with
// `format` an Auto Generate range of that protocol.
void ChooseExportInput(ProgramState& state, test::ScriptedHost& host, const std::string& library,
                       const std::string& device, const std::string& format = "") {
    state.DeviceLibraryPath = library;
    StartProgram(state, host);
    state.F.Output.ListIndex = 4;
    Output_Click(state, host);
    if (format.empty()) {
        for (int i = 0; i < state.F.Lex.ListCount(); ++i)
            if (state.F.Lex.List[i] == device) state.F.Lex.ListIndex = i;
        Lex_Click(state, host);
        return;
    }
    state.F.Autogen.Value = true;
    Autogen_Click(state, host);
    SelectFormat(state.F.format, format);
    state.F.DC.Text = "3";
    state.F.FFC.Text = "10";
    state.F.LFC.Text = "14";
}

// The command line's run takes the keys straight from the driver; its file
// is the one the window's run writes, in every format.
TEST(Export, TheCommandLinesRunWritesWhatTheWindowsRunCollects) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    // Flipper entries, a key of two codes and a key of another protocol.
    dir.Write("Device Library/zz flipper.dvc",
              "MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=Flip\r\nFORMAT=FLIPPER NEC\r\nDEVICECODE=0\r\n[KEYCODES]\r\n"
              "KEY=4,8\r\nTWO=4,9/4,10\r\nOTHER=NEC1:4,9\r\nLAST=4,11\r\n");
    std::vector<std::pair<std::string, std::string>> inputs;  // device, or Auto Generate format
    for (const std::string& name : BundledDevices()) inputs.emplace_back(name, "");
    inputs.emplace_back("ZZ FLIPPER", "");
    for (const char* format : {"RC5", "RC6", "FLIPPER NEC", "SONY20"}) inputs.emplace_back("", format);
    for (const auto& [device, format] : inputs) {
        ProgramState window;
        test::ScriptedHost windowHost;
        ChooseExportInput(window, windowHost, library, device, format);
        const auto collected = CollectExport(window, windowHost, AutoGenerateFieldsOf(window));
        ASSERT_TRUE(collected) << device << format;
        const std::pair<const char*, bool> files[] = {
            {"lircd", false}, {"flipper", false}, {"broadlink", false}, {"broadlink", true}, {"pronto-hex", false}};
        for (const auto& [word, smartIr] : files) {
            const ForeignFormat& to = *ExportFormatNamed(word);
            SCOPED_TRACE(device + format + ": " + to.Entry + (smartIr ? " (SmartIR)" : ""));
            ProgramState command;
            test::ScriptedHost commandHost;
            ChooseExportInput(command, commandHost, library, device, format);
            const auto text = RunExport(command, commandHost, AutoGenerateFieldsOf(command), to, smartIr);
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, WriteExport(*collected, to, smartIr));
            EXPECT_TRUE(commandHost.messages.empty());
        }
    }
}

// A parametric remote sends its press (min_repeat + 1 frames) and, held,
// one repeat frame exactly as rendered.
void ExpectParametricSendsRendered(const KeyRemote& device, const std::string& conf) {
    const int64_t minRepeat = Setting(conf, "min_repeat");
    for (const KeySignal& key : device.Keys) {
        SCOPED_TRACE(key.Name);
        const int count = static_cast<int>(minRepeat > 0 ? minRepeat + 1 : 1) + (key.Repeat.empty() ? 0 : 1);
        EXPECT_EQ(IrSimSend(conf, LircName(key.Name), count), Join(key.Once, key.Repeat));
    }
}

// Neighbours of one sign as one: two marks in a row are one mark as sent.
Durations Joined(const Durations& durations) {
    Durations out;
    for (int32_t d : durations) {
        if (!out.empty() && (out.back() < 0) == (d < 0))
            out.back() += d;
        else
            out.push_back(d);
    }
    return out;
}

// A raw code is the key's once part. irsimsend, as lircd, ends it with the
// remote's gap (with CONST_LENGTH: what completes a frame of that length)
// instead of the key's own last space, so that space is compared with it.
void ExpectRawSendsRendered(const KeyRemote& device, const std::string& conf) {
    const int64_t gap = Setting(conf, "gap");
    const bool constLength = conf.find("RAW_CODES|CONST_LENGTH") != std::string::npos;
    for (const KeySignal& key : device.Keys) {
        SCOPED_TRACE(key.Name);
        Durations expected = Joined(RawPart(key));
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.back(), 0);
        int64_t sent = 0;
        for (size_t i = 0; i + 1 < expected.size(); ++i) sent += std::abs(expected[i]);
        const int64_t lircGap = constLength ? gap - sent : gap;
        if (expected.back() != -lircGap) {
            // Only a key whose last space the remote's gap cannot give.
            EXPECT_FALSE(constLength);
            expected.back() = static_cast<int32_t>(-lircGap);
        }
        EXPECT_EQ(IrSimSend(conf, LircName(key.Name), 1), expected);
    }
}

TEST(Export, LircdConfSendsWhatIsRenderedForEveryBundledDevice) {
    // The devices whose keys fit lircd.conf's timing model; the others are raw.
    ASSERT_EQ(BundledDevices().size(), 15u);
    const std::vector<std::string> parametric = {"NEC PROJECTOR", "NEC TV",   "PANASONIC TV", "SAMSUNG TV",
                                                 "SONY DVD",      "SONY VCR", "XANTECH RC68", "XANTECH RC68 A3"};
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        const std::string conf = WriteLircd(*device);
        const bool isRaw = conf.find("RAW_CODES") != std::string::npos;
        EXPECT_EQ(!isRaw, std::find(parametric.begin(), parametric.end(), name) != parametric.end());
        if (isRaw)
            ExpectRawSendsRendered(*device, conf);
        else
            ExpectParametricSendsRendered(*device, conf);
    }
}

TEST(Export, LircdConfRawFormSendsWhatIsRenderedForEveryBundledDevice) {
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        auto device = Collect(name);
        ASSERT_TRUE(device);
        device->Bits.reset();  // no parametric form is tried
        const std::string conf = WriteLircd(*device);
        ASSERT_NE(conf.find("RAW_CODES"), std::string::npos);
        ExpectRawSendsRendered(*device, conf);
    }
}

// Marks of many half bits are no bi-phase levels: the key is raw, found so
// without a level for each half bit of its marks (here a thousand million).
TEST(Export, LircdConfOfLongMarksUnderAShortHalfBitIsRaw) {
    KeyRemote device;
    device.Frequency = 38000;
    device.HalfBit = 1;
    KeySignal& key = device.Keys.emplace_back();
    key.Name = "POWER";
    for (int i = 0; i < 5; ++i) key.Once.insert(key.Once.end(), {200000000, -1});
    key.Once.back() = -1000;
    const std::string conf = WriteLircd(device);
    EXPECT_NE(conf.find("  flags RAW_CODES|CONST_LENGTH\n"), std::string::npos) << conf;
    EXPECT_NE(conf.find("      200000000 1 200000000 1 200000000 1 200000000 1\n      200000000\n"), std::string::npos)
        << conf;
}

// The shapes that bundled devices do not show whole (their keys differ in
// count or protocol): a device of plain keys of each protocol.
TEST(Export, LircdConfParametricFormOfEachProtocolSendsWhatIsRendered) {
    struct Case {
        const char* format;
        const char* keys;
        const char* flags;
        const char* irp = nullptr;  // a protocol of the test's own
    } cases[] = {
        {"RC5", "POWER=0,12\r\nMUTE=0,13\r\nVOL+=5,16\r\nCH-=31,63\r\n", "  flags RC5|CONST_LENGTH\n"},
        {"RC6", "POWER=4,12\r\nEJECT=4,66\r\nLAST=255,255\r\nFIRST=0,0\r\n", "  flags RC6|CONST_LENGTH\n"},
        {"JVC", "POWER=3,23\r\nPLAY=3,12\r\nSTOP=255,0\r\n", "  flags SPACE_ENC|NO_HEAD_REP\n"},
        {"SONY12", "POWER=1,21\r\nMUTE=31,127\r\n", "  flags SPACE_ENC|CONST_LENGTH\n"},
        {"SHARP", "POWER=1,22\r\n", "  flags RAW_CODES|CONST_LENGTH\n"},
        // Raw, as a key of two codes fits no form; the keys before it fitted one.
        {"NEC1", "POWER=1,2\r\nMUTE=1,3\r\nBOTH=1,4/1,5\r\nLAST=1,6\r\n", "  flags RAW_CODES\n"},
        {"RC5", "POWER=0,12\r\nMUTE=0,13\r\nBOTH=0,1/0,2\r\nLAST=5,16\r\n", "  flags RAW_CODES\n"},
        // Raw, as a header of two marks is no header lircd sends: frames of
        // one length.
        {"TWOMARK", "POWER=1,2\r\nMUTE=1,3\r\n", "  flags RAW_CODES|CONST_LENGTH\n",
         "PROTOCOL=TWOMARK\r\nFREQUENCY=38000\r\nMODULATION=PWM\r\nBITORDER=LSB\r\nTIMEBASE=564\r\n"
         "ONE=1,3\r\nZERO=1,1\r\nDEFINE D AS DEVICE\r\nDEFINE F AS FUNCTION\r\n"
         "FORM=[16 8],D:8,F:8,[1 ^108000]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        test::TempDir dir;
        const std::string library = dir.MakeFolder("Device Library");
        std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
        if (c.irp) dir.Write("Device Library/zz own.irp", c.irp);
        dir.Write("Device Library/zz plain.dvc",
                  std::string("MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=Plain\r\nFORMAT=") + c.format +
                      "\r\nDEVICECODE=0\r\n[KEYCODES]\r\n" + c.keys);
        const auto device = Collect("ZZ PLAIN", library);
        ASSERT_TRUE(device);
        const std::string conf = WriteLircd(*device);
        EXPECT_NE(conf.find(c.flags), std::string::npos) << conf;
        if (conf.find("RAW_CODES") != std::string::npos)
            ExpectRawSendsRendered(*device, conf);
        else
            ExpectParametricSendsRendered(*device, conf);
    }
}

TEST(Export, LircdConfParametricFormOfNec1) {
    const auto device = Collect("NEC TV");
    ASSERT_TRUE(device);
    const std::string conf = WriteLircd(*device);
    for (const char* line : {"  name NEC-DEMO_1\n", "  bits 32\n", "  flags SPACE_ENC|CONST_LENGTH\n",
                             "  header 9024 4512\n", "  one 564 1692\n", "  zero 564 564\n", "  ptrail 564\n",
                             "  repeat 9024 2256\n", "  gap 108000\n", "  frequency 38000\n", "    POWER 0x20DF10EF\n"})
        EXPECT_NE(conf.find(line), std::string::npos) << line;
}

// python-broadlink's reading of a packet: 0x26, repeat, little-endian length
// of the values, a value 0 announcing two bytes big-endian.
Durations DecodeBroadlink(const std::vector<uint8_t>& packet) {
    Durations ticks;
    EXPECT_GE(packet.size(), 6u);
    if (packet.size() < 6) return ticks;
    EXPECT_EQ(packet[0], 0x26);
    EXPECT_EQ(packet[1], 0x00);
    const size_t end = 4 + (packet[2] | packet[3] << 8);
    EXPECT_EQ(end + 2, packet.size());
    EXPECT_EQ(packet[packet.size() - 2], 0x0D);
    EXPECT_EQ(packet.back(), 0x05);
    for (size_t i = 4; i < end && i < packet.size(); ++i) {
        int32_t value = packet[i];
        if (value == 0 && i + 2 < packet.size()) {
            value = packet[i + 1] << 8 | packet[i + 2];
            i += 2;
        }
        ticks.push_back(value);
    }
    return ticks;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        const size_t v = alphabet.find(c);
        EXPECT_NE(v, std::string::npos) << c;
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

// "NAME: value" lines as a map in order.
std::vector<std::pair<std::string, std::string>> NamedLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << line;
        out.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return out;
}

TEST(Export, BroadlinkPacketsDecodeToTheRenderedDurationsWithinATick) {
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        const auto lines = NamedLines(WriteBroadlink(*device, false));
        ASSERT_EQ(lines.size(), device->Keys.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE(lines[k].first);
            EXPECT_EQ(lines[k].first, device->Keys[k].Name);
            const Durations ticks = DecodeBroadlink(DecodeBase64(lines[k].second));
            const Durations& expected = RawPart(device->Keys[k]);
            ASSERT_EQ(ticks.size(), expected.size());
            for (size_t i = 0; i < ticks.size(); ++i)
                EXPECT_LE(std::abs(ticks[i] * 32.84 - std::abs(expected[i])), 32.84) << i;
        }
    }
}

TEST(Export, BroadlinkPacketBytes) {
    // 9024 us is 275 ticks: 0x00 then 0x01 0x13; 564 us is 17 ticks.
    EXPECT_EQ(BroadlinkPacket({9024, -564}),
              (std::vector<uint8_t>{0x26, 0x00, 0x04, 0x00, 0x00, 0x01, 0x13, 0x11, 0x0D, 0x05}));
    EXPECT_EQ(Base64({'M', 'a'}), "TWE=");
    EXPECT_EQ(Base64({'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(Base64({'M'}), "TQ==");
}

// A packet's length has 16 bits: a key of more bytes is refused by name,
// not written with a wrong length.
TEST(Export, ABroadlinkPacketTooLongForItsLengthIsRefused) {
    for (const bool smartIr : {false, true}) {
        KeyRemote device;
        KeySignal& fits = device.Keys.emplace_back();
        fits.Name = "FITS";
        fits.Once = Durations(21845, 9024);
        for (size_t i = 1; i < device.Keys[0].Once.size(); i += 2) device.Keys[0].Once[i] = -9024;
        EXPECT_EQ(BroadlinkPacket(device.Keys[0].Once).size(), 4 + 0xFFFFu + 2);
        device.Keys.push_back(device.Keys[0]);
        device.Keys[1].Name = "TOO LONG";
        device.Keys[1].Once.push_back(-9024);  // three bytes more
        try {
            WriteBroadlink(device, smartIr);
            ADD_FAILURE() << "no error";
        } catch (const CapacityError& e) {
            EXPECT_STREQ(e.what(), "The Broadlink packet would pass 65535 bytes for the key TOO LONG; the run stops");
        }
    }
}

TEST(Export, SmartIrJsonNamesTheDeviceAndItsCommands) {
    const auto device = Collect("NEC TV");
    ASSERT_TRUE(device);
    const auto json = nlohmann::ordered_json::parse(WriteBroadlink(*device, true));
    EXPECT_EQ(json["manufacturer"], "NEC");
    EXPECT_EQ(json["supportedModels"], nlohmann::ordered_json::array({"DEMO 1"}));
    EXPECT_EQ(json["supportedController"], "Broadlink");
    EXPECT_EQ(json["commandsEncoding"], "Base64");
    // POWER, a toggle, is both "off" and "on"; the code is plain base64,
    // SmartIR's Broadlink controller adds "b64:" itself.
    EXPECT_EQ(json["commands"]["off"], Base64(BroadlinkPacket(device->Keys[0].Once)));
    EXPECT_EQ(json["commands"]["on"], json["commands"]["off"]);
}

// Names are written as the command line's render writes them: UTF-8 passes
// through, any other byte is its Latin-1 character.
TEST(Export, SmartIrJsonNamesAreUtf8) {
    const struct {
        const char* name;
        const char* utf8;
    } cases[] = {
        {"Lautst\xC3\xA4rke", "Lautst\xC3\xA4rke"},
        {"Lautst\xE4rke", "Lautst\xC3\xA4rke"},
        {"TV \xF0\x9F\x93\xBA", "TV \xF0\x9F\x93\xBA"},
        {"A\"B\\C", "A\"B\\C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRemote device;
        device.Manufacturer = c.name;
        device.Model = c.name;
        KeySignal& key = device.Keys.emplace_back();
        key.Name = c.name;
        key.Once = {9024, -564};
        const auto json = nlohmann::ordered_json::parse(WriteBroadlink(device, true));
        EXPECT_EQ(json["manufacturer"], c.utf8);
        EXPECT_EQ(json["supportedModels"], nlohmann::ordered_json::array({c.utf8}));
        EXPECT_TRUE(json["commands"].contains(c.utf8)) << json.dump();
    }
}

std::vector<unsigned> Words(const std::string& text) {
    std::vector<unsigned> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
    return words;
}

TEST(Export, ProntoHexDecodesToTheRenderedDurationsWithinACarrierPeriod) {
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        const auto lines = NamedLines(WriteProntoHex(*device));
        ASSERT_EQ(lines.size(), device->Keys.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            const KeySignal& key = device->Keys[k];
            SCOPED_TRACE(key.Name);
            const std::vector<unsigned> words = Words(lines[k].second);
            ASSERT_GE(words.size(), 4u);
            EXPECT_EQ(words[1], static_cast<unsigned>(std::lround(1e6 / (device->Frequency * 0.241246))));
            if (words[0] == 0x5000 || words[0] == 0x6000) {
                // The short form: one code of the key, device and function.
                EXPECT_EQ(words[0], device->Short == ShortPronto::Rc5 ? 0x5000u : 0x6000u);
                ASSERT_EQ(words.size(), 6u);
                EXPECT_EQ(words[3], 1u);
                ASSERT_TRUE(key.RcCode);
                EXPECT_EQ(words[4], static_cast<unsigned>(key.RcCode->first));
                EXPECT_EQ(words[5], static_cast<unsigned>(key.RcCode->second));
                continue;
            }
            EXPECT_EQ(words[0], 0u);
            EXPECT_EQ(words[2] * 2, key.Once.size());
            EXPECT_EQ(words[3] * 2, key.Repeat.size());
            const Durations all = Join(key.Once, key.Repeat);
            ASSERT_EQ(words.size(), 4 + all.size());
            const double period = words[1] * 0.241246;
            for (size_t i = 0; i < all.size(); ++i)
                EXPECT_LE(std::abs(words[4 + i] * period - std::abs(all[i])), period) << i;
        }
    }
}

// A Pronto code is sent as its once pairs and then its repeat pairs again
// and again: a press and two repeats decode, within a carrier period, to
// what the key sends pressed and held that long. Only the very last space
// is left out: the text may end with a space of one period, or a repeat's
// gap that the rendered once part carries at the start of the next.
void ExpectProntoSendsRendered(const std::vector<unsigned>& words, const KeySignal& key) {
    ASSERT_GE(words.size(), 4u);
    ASSERT_EQ(words[0], 0u);
    ASSERT_EQ(words.size(), 4 + 2 * (words[2] + words[3]));
    const double period = words[1] * 0.241246;
    std::vector<double> sent;
    for (size_t i = 0; i < 2 * words[2]; ++i) sent.push_back(words[4 + i] * period);
    for (int n = 0; n < 2; ++n)
        for (size_t i = 0; i < 2 * words[3]; ++i) sent.push_back(words[4 + 2 * words[2] + i] * period);
    const Durations expected = Joined(Join(Join(key.Once, key.Repeat), key.Repeat));
    ASSERT_GE(sent.size(), expected.size()) << "every duration and a space after it";
    for (size_t i = 0; i + 1 < expected.size(); ++i) EXPECT_LE(std::abs(sent[i] - std::abs(expected[i])), period) << i;
}

// Codes of shapes the bundled devices do not show: a repeat part starting
// with a space (the gap between press and repeat, and between repeats),
// after a once part ending on a mark or on a space.
TEST(Export, ProntoHexOfOwnProtocolsDecodesToTheRenderedDurations) {
    const char* forms[] = {
        "[16 -8],D:8,F:8,[1];[-40000 16 -4 1 -40000]",
        "[16 -8],D:8,F:8,[1 -1000];[-40000 16 -4 1 -40000]",
        "[16 -8],D:8,F:8,[1 -1000];[-40000 16 -4 1]",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        test::TempDir dir;
        const std::string library = dir.MakeFolder("Device Library");
        std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
        dir.Write("Device Library/zz own.irp",
                  std::string("PROTOCOL=OWN\r\nFREQUENCY=38000\r\nMODULATION=PWM\r\nBITORDER=LSB\r\n"
                              "TIMEBASE=564\r\nONE=1,3\r\nZERO=1,1\r\nREPEAT=1\r\nDEFINE D AS DEVICE\r\n"
                              "DEFINE F AS FUNCTION\r\nFORM=") +
                      form + "\r\n");
        dir.Write("Device Library/zz own.dvc",
                  "MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=Own\r\nFORMAT=OWN\r\nDEVICECODE=0\r\n[KEYCODES]\r\n"
                  "POWER=1,2\r\n");
        const auto device = Collect("ZZ OWN", library);
        ASSERT_TRUE(device);
        ASSERT_EQ(device->Keys.size(), 1u);
        ASSERT_FALSE(device->Keys[0].Repeat.empty());
        ASSERT_LT(device->Keys[0].Repeat[0], 0);
        const auto lines = NamedLines(WriteProntoHex(*device));
        ASSERT_EQ(lines.size(), 1u);
        ExpectProntoSendsRendered(Words(lines[0].second), device->Keys[0]);
    }
}

TEST(Export, ProntoHexShortFormsOfRc5AndRc6) {
    const auto rc5 = Collect("PHILIPS TV");
    const auto rc6 = Collect("PHILIPS DVD");
    ASSERT_TRUE(rc5 && rc6);
    EXPECT_EQ(NamedLines(WriteProntoHex(*rc5))[0],
              (std::pair<std::string, std::string>{"POWER", "5000 0073 0000 0001 0000 000C"}));
    EXPECT_EQ(NamedLines(WriteProntoHex(*rc6))[0],
              (std::pair<std::string, std::string>{"POWER", "6000 0073 0000 0001 0004 000C"}));
    // 38 kHz is 006D in the standard word, not the database's 006A.
    EXPECT_EQ(ProntoFrequencyWord(38000), 0x6D);
    EXPECT_EQ(ProntoFrequencyWord(36000), 0x73);
    EXPECT_EQ(ProntoFrequencyWord(40000), 0x68);
}

// Read back by the import, a device's Pronto hex sends what the device
// renders: a short code stands for its frame sent once and again while the
// button is held, so a key of two frames a press (EJECT, count 2) is written
// out as learned.
TEST(Export, ProntoHexReadBackSendsWhatTheDeviceRenders) {
    for (const char* name : {"PHILIPS DVD", "PHILIPS TV"}) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        test::TempDir dir;
        const std::string library = dir.Path("lib");
        std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
        const std::string file = dir.Write("in/Philips/back.txt", WriteProntoHex(*device));
        ImportOptions options;
        options.Library = library;
        const ImportResult result = ImportFiles(options, {file});
        ASSERT_EQ(result.FailedFiles, 0);
        std::map<std::string, std::pair<test::RenderedCode, int32_t>> back;  // the key and its carrier
        for (const std::string& path : result.Written) {
            if (std::filesystem::path(path).extension() != ".dvc") continue;
            const test::Rendered r = test::RenderFrom(library, std::filesystem::path(path).stem().string());
            for (const auto& code : r.codes) back[code.key] = {code, r.frequency};
        }
        for (const KeySignal& key : device->Keys) {
            SCOPED_TRACE(key.Name);
            ASSERT_EQ(back.count(key.Name), 1u);
            const auto& [code, frequency] = back[key.Name];
            const double period = 1e6 / frequency;
            for (const auto& [sent, rendered] :
                 {std::pair{&code.once, &key.Once}, std::pair{&code.repeat, &key.Repeat}}) {
                ASSERT_EQ(sent->size(), rendered->size());
                for (size_t i = 0; i < sent->size(); ++i) EXPECT_LE(std::abs((*sent)[i] - (*rendered)[i]), period) << i;
            }
        }
    }
}

struct FlipperEntry {
    std::string name, type, protocol, address, command, data, frequency;
};

std::vector<FlipperEntry> ReadFlipper(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Filetype: IR signals file");
    std::getline(lines, line);
    EXPECT_EQ(line, "Version: 1");
    std::vector<FlipperEntry> entries;
    while (std::getline(lines, line)) {
        if (line == "#") {
            entries.emplace_back();
            continue;
        }
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || entries.empty()) {
            ADD_FAILURE() << line;
            continue;
        }
        const std::string field = line.substr(0, colon), value = line.substr(colon + 2);
        FlipperEntry& e = entries.back();
        if (field == "name") e.name = value;
        if (field == "type") e.type = value;
        if (field == "protocol") e.protocol = value;
        if (field == "address") e.address = value;
        if (field == "command") e.command = value;
        if (field == "data") e.data = value;
        if (field == "frequency") e.frequency = value;
        if (field == "duty_cycle") {
            EXPECT_EQ(value, "0.330000");
        }
    }
    return entries;
}

// A Flipper entry of a key of another protocol sends the Flipper's own
// timing: each duration within 2 % of the key's (NEC1's 564 us against the
// Flipper's 560), the silence between frames as the sender chooses.
void ExpectCloseDurations(const std::vector<int32_t>& flipper, const std::vector<int32_t>& key) {
    ASSERT_EQ(flipper.size(), key.size());
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] <= -10000 && flipper[i] <= -10000) continue;
        EXPECT_LE(std::abs(flipper[i] - key[i]), std::abs(key[i]) / 50) << i << ": " << flipper[i] << " for " << key[i];
    }
}

TEST(Export, FlipperRawEntriesAreTheRenderedDurations) {
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        const auto entries = ReadFlipper(WriteFlipper(*device));
        ASSERT_EQ(entries.size(), device->Keys.size());
        for (size_t k = 0; k < entries.size(); ++k) {
            SCOPED_TRACE(device->Keys[k].Name);
            // Names are written as they are, blanks and all.
            EXPECT_EQ(entries[k].name, device->Keys[k].Name);
            // A key one of the Flipper's protocols sends is its parsed entry
            // (FlipperFilesImportBackToTheSameDurations reads those back).
            EXPECT_EQ(entries[k].type == "parsed", device->Keys[k].Flipper.has_value());
            if (entries[k].type == "parsed") continue;
            EXPECT_EQ(entries[k].type, "raw");
            EXPECT_EQ(entries[k].frequency, std::to_string(device->Frequency));
            std::string expected;
            for (int32_t d : RawPart(device->Keys[k]))
                expected += (expected.empty() ? "" : " ") + std::to_string(std::abs(d));
            EXPECT_EQ(entries[k].data, expected);
        }
    }
}

uint32_t LittleEndian(const std::string& bytes) {
    const std::vector<unsigned> words = Words(bytes);
    EXPECT_EQ(words.size(), 4u);
    uint32_t value = 0;
    for (size_t i = words.size(); i-- > 0;) value = value << 8 | words[i];
    return value;
}

TEST(Export, FlipperParsedEntriesImportBackToTheSameCodes) {
    struct Case {
        const char* format;
        const char* keyLine;  // codes of the key, after "KEY="
        const char* protocol;
    } cases[] = {
        {"FLIPPER NEC", "4,8", "NEC"},
        {"FLIPPER NECEXT", "1234,56", "NECext"},
        {"FLIPPER SAMSUNG32", "7,2", "Samsung32"},
        {"FLIPPER RC5", "0,12", "RC5"},
        {"FLIPPER RC6", "4,12", "RC6"},
        {"SONY12", "1,21,3;1,21,1", "SIRC"},
        {"SONY20", "26,21,3,S=73;26,21,1", "SIRC20"},
        // Not one of the Flipper's, but its durations are the Flipper's NEC
        // within a receiver's tolerance.
        {"NEC1", "4,8", "NEC"},
        // A press of two frames is no entry of the Flipper's, which sends one.
        {"FLIPPER NEC", "4,8,2", nullptr},
        {"JVC", "4,8", nullptr},  // no protocol of the Flipper's sends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        test::TempDir dir;
        const std::string library = dir.MakeFolder("Device Library");
        std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
        dir.Write("Device Library/zz export.dvc",
                  std::string("MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=One\r\nFORMAT=") + c.format +
                      "\r\nDEVICECODE=0\r\n[KEYCODES]\r\nKEY=" + c.keyLine + "\r\n");
        const auto device = Collect("ZZ EXPORT", library);
        ASSERT_TRUE(device);
        const auto entries = ReadFlipper(WriteFlipper(*device));
        ASSERT_EQ(entries.size(), 1u);
        if (c.protocol == nullptr) {
            EXPECT_EQ(entries[0].type, "raw");
            continue;
        }
        ASSERT_EQ(entries[0].type, "parsed");
        EXPECT_EQ(entries[0].protocol, c.protocol);
        std::string error;
        const auto imported = FlipperKeyCode(entries[0].protocol, LittleEndian(entries[0].address),
                                             LittleEndian(entries[0].command), error);
        ASSERT_TRUE(imported) << error;
        dir.Write("Device Library/zz imported.dvc",
                  "MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=Two\r\nFORMAT=" + imported->Format +
                      "\r\nDEVICECODE=0\r\n[KEYCODES]\r\nKEY=" + imported->KeyCodes + "\r\n");
        const auto back = Collect("ZZ IMPORTED", library);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Keys.size(), 1u);
        if (imported->Format == c.format) {
            EXPECT_EQ(back->Keys[0].Once, device->Keys[0].Once);
            EXPECT_EQ(back->Keys[0].Repeat, device->Keys[0].Repeat);
        } else {
            ExpectCloseDurations(back->Keys[0].Once, device->Keys[0].Once);
            ExpectCloseDurations(back->Keys[0].Repeat, device->Keys[0].Repeat);
        }
    }
}

// A learned key whose durations, noise and all, are a Flipper protocol's
// is that protocol's entry, with the address and command the firmware reads
// back; a learned key no protocol of the Flipper's sends stays raw.
TEST(Export, LearnedKeysTheFlipperKnowsAreParsed) {
    const auto nec = Collect("NEC TV");  // POWER is NEC1 4,8
    ASSERT_TRUE(nec);
    std::string noisy;
    const std::vector<int32_t>& power = nec->Keys[0].Once;
    for (size_t i = 0; i < power.size(); ++i) {
        const int32_t d = power[i];
        const int32_t off = static_cast<int32_t>(i % 3) * 8 * (d > 0 ? 1 : -1);  // up to 16 %
        noisy += (i == 0 ? "" : " ") + std::to_string(d + d * off / 100);
    }
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    const ProtocolFile learned = LearnedProtocol(38000);
    dir.Write("Device Library/learned 38000.irp", "PROTOCOL=" + learned.Name + "\r\n" + learned.Text);
    dir.Write("Device Library/zz learned.dvc",
              "MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=Learned\r\nFORMAT=LEARNED 38000\r\n[KEYCODES]\r\n"
              "POWER=1, O=[" +
                  noisy + "], R=[]\r\nOTHER=2, O=[3000 -1000 3000], R=[]\r\n");
    const auto device = Collect("ZZ LEARNED", library);
    ASSERT_TRUE(device);
    const auto entries = ReadFlipper(WriteFlipper(*device));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, "parsed");
    EXPECT_EQ(entries[0].protocol, "NEC");
    EXPECT_EQ(entries[0].address, "04 00 00 00");
    EXPECT_EQ(entries[0].command, "08 00 00 00");
    EXPECT_EQ(entries[1].type, "raw");
    EXPECT_EQ(entries[1].data, "3000 1000 3000");
}

// The program's own import of the Flipper file gives a device that sends
// what was exported: every key's once part, raw or parsed.
TEST(Export, FlipperFilesImportBackToTheSameDurations) {
    for (const std::string& name : BundledDevices()) {
        SCOPED_TRACE(name);
        const auto device = Collect(name);
        ASSERT_TRUE(device);
        test::TempDir dir;
        const std::string library = dir.MakeFolder("Device Library");
        std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
        const std::string file = dir.Write("exported.ir", WriteFlipper(*device));
        ImportOptions options;
        options.Library = library;
        options.Manufacturer = "Back";
        options.Model = "Again";
        // The durations as written: a recognised key would be a key of
        // another device when its protocol's carrier is another.
        options.KeepRaw = true;
        const ImportResult result = ImportFiles(options, {file});
        EXPECT_EQ(result.FailedFiles, 0);
        // The device file, beside the protocol file its learned keys may need.
        std::string written;
        for (const std::string& path : result.Written)
            if (std::filesystem::path(path).extension() == ".dvc") written = path;
        ASSERT_FALSE(written.empty());
        const auto back = Collect(UpperCase(std::filesystem::path(written).stem().string()), library);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Keys.size(), device->Keys.size());
        for (size_t k = 0; k < device->Keys.size(); ++k) {
            SCOPED_TRACE(device->Keys[k].Name);
            if (device->Keys[k].Flipper)
                ExpectCloseDurations(RawPart(back->Keys[k]), RawPart(device->Keys[k]));
            else
                EXPECT_EQ(RawPart(back->Keys[k]), RawPart(device->Keys[k]));
        }
    }
}

TEST(Export, ARawDeviceIsItsDurationsAt38kHz) {
    const auto device = Collect("RAW DEMO");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Frequency, 38000);
    const auto entries = ReadFlipper(WriteFlipper(*device));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, "raw");
    EXPECT_EQ(entries[0].data, "1300 400 1300 400 400 1200 1300 400 400 1200 400 1200 400 7600");
}

TEST(Export, ADeviceWithoutCodesGivesNoFile) {
    test::TempDir dir;
    dir.MakeFolder("Device Library");
    dir.Write("Device Library/nec1.irp", test::ReadWholeFile(test::BundledLibrary() + "/nec1.irp"));
    dir.Write("Device Library/empty.dvc",
              "MANUFACTURER=Test\r\nDEVICE=TV\r\nMODEL=None\r\nFORMAT=NEC1\r\n[KEYCODES]\r\n");
    ProgramState state;
    test::ScriptedHost host;
    state.DeviceLibraryPath = dir.Path("Device Library");
    StartProgram(state, host);
    state.F.Output.ListIndex = 4;
    Output_Click(state, host);
    state.F.Lex.ListIndex = 0;
    Lex_Click(state, host);
    EXPECT_FALSE(RunExport(state, host, AutoGenerateFieldsOf(state), *ExportFormatNamed("lircd"), false));
    EXPECT_EQ(host.messages, std::vector<std::string>{"No codes were generated; nothing is exported"});
}

// Every format, the SmartIR JSON as well.
const std::pair<const char*, bool> kEveryFormat[] = {
    {"lircd", false}, {"flipper", false}, {"broadlink", false}, {"broadlink", true}, {"pronto-hex", false}};

// The names of the keys the import gives back from a format's text (SmartIR's
// JSON has a reader of its own).
std::vector<std::string> KeysReadBack(const std::string& text) {
    ImportMessages messages;
    messages.File = "back";
    std::vector<std::string> names;
    for (const KeyRemote& remote : ReadImportFile(text, "/a/b/c.txt", messages))
        for (const KeySignal& key : remote.Keys) names.push_back(key.Name);
    EXPECT_TRUE(messages.Lines.empty()) << messages.Lines.front();
    return names;
}

// A key with no mark sends nothing: every writer leaves it out and says so
// by its name; the others are written.
TEST(Export, AKeyWithoutAMarkIsLeftOutByName) {
    KeyRemote device;
    device.Manufacturer = "Acme";
    device.Model = "Fan";
    device.Frequency = 38000;
    for (const auto& [name, once, repeat] : {std::tuple<const char*, Durations, Durations>{"GOOD", {500, -500}, {}},
                                             {"NONE", {}, {}},
                                             {"SPACE", {-500}, {}},
                                             {"ZERO", {0, 0}, {0}},
                                             {"HELD", {}, {500, -500}}}) {
        KeySignal& key = device.Keys.emplace_back();
        key.Name = name;
        key.Once = once;
        key.Repeat = repeat;
    }
    for (const auto& [word, smartIr] : kEveryFormat) {
        const ForeignFormat& format = *ExportFormatNamed(word);
        SCOPED_TRACE(std::string(word) + (smartIr ? " (SmartIR)" : ""));
        std::vector<std::string> leftOut;
        const std::string text = WriteExport(device, format, smartIr, &leftOut);
        EXPECT_EQ(leftOut, (std::vector<std::string>{"The key NONE has no mark to send; it is not written",
                                                     "The key SPACE has no mark to send; it is not written",
                                                     "The key ZERO has no mark to send; it is not written"}));
        for (const char* name : {"NONE", "SPACE", "ZERO"}) EXPECT_EQ(text.find(name), std::string::npos) << text;
        if (format.Read != nullptr) {
            EXPECT_EQ(KeysReadBack(text), (std::vector<std::string>{"GOOD", "HELD"}));
        }
    }
}

// A carrier outside those of IR receivers cannot be written: each format
// that writes one leaves every key out and says so (lircd.conf's 0 is its
// default carrier; Broadlink's packet holds no carrier).
TEST(Export, ACarrierOutsideThoseOfReceiversLeavesTheKeysOut) {
    const struct {
        int32_t frequency;
        std::vector<const char*> written;  // the formats that write the keys
    } cases[] = {
        {1, {"broadlink"}},
        {9999, {"broadlink"}},
        // A Pronto word stands for a carrier near it: near the ends, outside.
        {10000, {"lircd", "flipper", "broadlink"}},
        {10050, {"lircd", "flipper", "broadlink", "pronto-hex"}},
        // The Flipper sends no carrier above 56 kHz.
        {56000, {"lircd", "flipper", "broadlink", "pronto-hex"}},
        {56001, {"lircd", "broadlink", "pronto-hex"}},
        {455000, {"lircd", "broadlink", "pronto-hex"}},
        {500000, {"lircd", "broadlink"}},
        {500001, {"broadlink"}},
        {0, {"lircd", "broadlink"}},
    };
    for (const auto& c : cases) {
        KeyRemote device;
        device.Frequency = c.frequency;
        device.Short = ShortPronto::Rc5;
        KeySignal key;
        key.Name = "POWER";
        key.Once = {900, -900, 1800, -900};
        device.Keys.push_back(key);
        key.Name = "SHORT";
        key.RcCode = {{0, 12}};
        device.Keys.push_back(key);
        for (const auto& [word, smartIr] : kEveryFormat) {
            SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + word + (smartIr ? " (SmartIR)" : ""));
            const ForeignFormat& format = *ExportFormatNamed(word);
            std::vector<std::string> leftOut;
            const std::string text = WriteExport(device, format, smartIr, &leftOut);
            const bool written = std::find_if(c.written.begin(), c.written.end(), [wanted = word](const char* w) {
                                     return std::string(w) == wanted;
                                 }) != c.written.end();
            if (written) {
                EXPECT_TRUE(leftOut.empty()) << leftOut.front();
                if (format.Read != nullptr) {
                    // SmartIR takes POWER, a toggle, for both "off" and "on".
                    EXPECT_EQ(KeysReadBack(text), smartIr ? (std::vector<std::string>{"off", "on", "SHORT"})
                                                          : (std::vector<std::string>{"POWER", "SHORT"}));
                }
                continue;
            }
            const std::string worded = c.frequency == 10000    ? " Hz is 9988 Hz as a Pronto frequency word, not "
                                       : c.frequency == 500000 ? " Hz is 518143 Hz as a Pronto frequency word, not "
                                                               : " Hz is not ";
            const std::string carrier = word == std::string("flipper") && CarrierInRange(c.frequency)
                                            ? "The carrier of " + std::to_string(c.frequency) +
                                                  " Hz is above the 56000 Hz a Flipper sends; the key "
                                            : "The carrier of " + std::to_string(c.frequency) + worded +
                                                  "between 10000 and 500000 Hz; the key ";
            EXPECT_EQ(leftOut,
                      (std::vector<std::string>{carrier + "POWER is not written", carrier + "SHORT is not written"}));
        }
    }
}

// The window's run tells the keys left out, counts those written, and
// writes no file when none is.
TEST(Export, TheWindowsRunTellsTheKeysLeftOut) {
    test::TempDir dir;
    dir.Write("Device Library/acme some.dvc",
              "MANUFACTURER=Acme\r\nDEVICE=Fan\r\nMODEL=Some\r\nFORMAT=RAW\r\n[KEYCODES]\r\n"
              "GOOD=500 -500\r\nSPACE=-500\r\n");
    dir.Write("Device Library/acme none.dvc",
              "MANUFACTURER=Acme\r\nDEVICE=Fan\r\nMODEL=None\r\nFORMAT=RAW\r\n[KEYCODES]\r\nSPACE=-500\r\n");
    const struct {
        const char* device;
        std::vector<std::string> messages;
        const char* status;
    } cases[] = {
        {"ACME SOME", {"The key SPACE has no mark to send; it is not written"}, "1 key written to "},
        {"ACME NONE",
         {"The key SPACE has no mark to send; it is not written",
          "None of the keys could be written; nothing is exported"},
         "no export file written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        ProgramState state;
        test::ScriptedHost host;
        ChooseExportInput(state, host, dir.Path("Device Library"), c.device);
        state.F.ExportFormat.ListIndex = 1;  // Flipper
        const std::string file = dir.Write("out/codes.ir", "an older file");
        state.F.ExportFile.Text = file;
        cmdExportXqt_Click(state, host);
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(state.F.status.Text.rfind(c.status, 0), 0u) << state.F.status.Text;
        const std::string written = test::ReadWholeFile(file);
        if (c.messages.size() == 1) {
            EXPECT_NE(written.find("name: GOOD\n"), std::string::npos) << written;
        } else {
            EXPECT_EQ(written, "an older file");
        }
    }
}

// The file dialog offers the files of the format chosen in the frame's list,
// and before one is chosen those of the first.
TEST(Export, TheFileDialogOffersTheChosenFormatsFiles) {
    const struct {
        int entry;
        const char* filter;
    } cases[] = {
        {0, "lircd.conf Files (*.conf)|*.conf"},  {1, "Flipper IR Files (*.ir)|*.ir"},
        {2, "Text Files (*.txt)|*.txt"},          {3, "Text Files (*.txt)|*.txt"},
        {-1, "lircd.conf Files (*.conf)|*.conf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ProgramState state;
        test::ScriptedHost host;
        for (const std::string& entry : ExportFormatEntries()) state.F.ExportFormat.AddItem(entry);
        state.F.ExportFormat.ListIndex = c.entry;
        cmdExportFile_Click(state, host);
        ASSERT_EQ(host.dialogs.size(), 1u);
        EXPECT_EQ(host.dialogs[0].Filter, c.filter);
    }
}

}  // namespace
}  // namespace corvale
