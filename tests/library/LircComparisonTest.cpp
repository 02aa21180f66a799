// Each bundled protocol against LIRC's irsimsend: a lircd.conf with the same
// timings, written from the protocol's public definition, must give the same
// durations, one by one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/lircd/Lircd.h"
#include "tests/support/Lirc.h"
#include "tests/support/Render.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

using test::Lsb;
using test::Msb;

// Any character but '1' becomes '1', so the input must hold nothing but binary digits.
std::string Invert(std::string bits) {
    for (char& b : bits) b = b == '1' ? '0' : '1';
    return bits;
}

// A lircd.conf remote sending `bits` (in the order they go out) as its only key.
struct Remote {
    std::string flags;
    std::string timings;  // header, one, zero, ... lines
    // At most 64 digits, as Send packs them into a uint64_t.
    std::string bits;

    // Writes the remote to a temporary lircd.conf, has irsimsend send its one key count times and
    // returns the durations.
    Durations Send(int count) const {
        test::TempDir dir;
        uint64_t code = 0;
        // The first digit ends up as the highest bit: "1011" becomes 11, written as 0xb. Leading
        // zeros vanish from the number, but the "bits" line still gives the full width. That size
        // is written before std::hex is set, so it stays decimal.
        for (char b : bits) code = code * 2 + (b == '1');
        std::ostringstream conf;
        conf << "begin remote\n  name TEST\n  bits " << bits.size() << "\n  flags " << flags << "\n"
             << "  eps 30\n  aeps 100\n  toggle_bit_mask 0x0\n"
             << timings << "  begin codes\n    KEY_TEST 0x" << std::hex << code << "\n  end codes\nend remote\n";
        dir.Write("test.conf", conf.str());
        return test::IrSimSend(dir.Path(), "test.conf", static_cast<uint64_t>(count), "KEY_TEST");
    }
};

Durations Join(const Durations& a, const Durations& b) {
    Durations out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Built on a unit of 564: the header is 16 and 8 units, a one is 1 and 3, a zero 1 and 1. There is
// no repeat line, so the frame itself is repeated unless a case adds one.
const char* const kNec =
    "  header 9024 4512\n  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 108000\n"
    "  frequency 38000\n";
// There is no ptrail here: the bits differ in the length of their mark, 1200 or 600, before a
// space of 600.
const char* const kSony = "  header 2400 600\n  one 1200 600\n  zero 600 600\n  gap 45000\n  frequency 40000\n";

std::string NecBits(uint32_t device, uint32_t subdevice, uint32_t function) {
    // The function is followed by its complement, cut to eight bits: 8 is followed by 0xF7. The
    // subdevice is sent as given, so a caller that wants the device's complement passes it, as
    // with 4 and 0xFB.
    return Lsb(device, 8) + Lsb(subdevice, 8) + Lsb(function, 8) + Lsb(~function & 0xFF, 8);
}

struct Case {
    const char* name;
    const char* device;
    const char* key;
    Remote remote;
    int sends;  // frames irsimsend sends: the once part's and the repeat part's
};

TEST(Lirc, EveryBundledProtocolGivesLircsDurations) {
    // The plead is the mark of the first start bit, whose space half merges with the silence
    // before it. The digits "10" in the cases are then the second start bit and a toggle of 0.
    // Function 12 ends in a 0, mark then space, and 13 in a 1, space then mark, which gives the
    // two endings.
    const std::string rc5 = "  one 889 889\n  zero 889 889\n  plead 889\n  gap 113778\n  frequency 36000\n";
    // The mask marks bit 16 of the 21 digits, counted from the lowest: the toggle, which RC6 sends
    // at double width. It is the fifth digit, after the start bit and the three mode bits.
    const std::string rc6 =
        "  header 2664 888\n  one 444 444\n  zero 444 444\n  rc6_mask 0x10000\n  gap 107000\n"
        "  frequency 36000\n";
    const Case cases[] = {
        {"NEC1 with its repeat frame",
         "NEC TV",
         "POWER",
         {"SPACE_ENC|CONST_LENGTH", std::string(kNec) + "  repeat 9024 2256\n", NecBits(4, 0xFB, 8)},
         2},
        {"NEC2 repeating the frame",
         "NEC PROJECTOR",
         "INPUT",
         {"SPACE_ENC|CONST_LENGTH", kNec, NecBits(24, 0xE7, 5)},
         2},
        {"NECx with the device as subdevice",
         "SAMSUNG TV",
         "POWER",
         {"SPACE_ENC|CONST_LENGTH",
          "  header 4512 4512\n  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 108000\n  frequency 38000\n",
          NecBits(7, 7, 2)},
         2},
        {"NECx with a per-key subdevice",
         "SAMSUNG TV",
         "SOURCE",
         {"SPACE_ENC|CONST_LENGTH",
          "  header 4512 4512\n  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 108000\n  frequency 38000\n",
          NecBits(7, 8, 1)},
         2},
        {"RC5 ending on a space", "PHILIPS TV", "POWER", {"RC5|CONST_LENGTH", rc5, "10" + Msb(0, 5) + Msb(12, 6)}, 2},
        {"RC5 ending on a mark", "PHILIPS TV", "MUTE", {"RC5|CONST_LENGTH", rc5, "10" + Msb(0, 5) + Msb(13, 6)}, 2},
        // LIRC writes RC6 bits inverted: its 0 is the standard 1 (mark first).
        {"RC6 mode 0",
         "PHILIPS DVD",
         "POWER",
         {"RC6|CONST_LENGTH", rc6,
          Invert("1"
                 "000"
                 "0" +
                 Msb(4, 8) + Msb(12, 8))},
         2},
        {"RC6 sent twice by its count",
         "PHILIPS DVD",
         "EJECT",
         {"RC6|CONST_LENGTH", rc6,
          Invert("1"
                 "000"
                 "0" +
                 Msb(4, 8) + Msb(66, 8))},
         3},
        {"Sony 12-bit, three frames", "SONY TV", "POWER", {"SPACE_ENC|CONST_LENGTH", kSony, Lsb(21, 7) + Lsb(1, 5)}, 3},
        {"Sony 12-bit with a count of five",
         "SONY TV",
         "DISPLAY",
         {"SPACE_ENC|CONST_LENGTH", kSony, Lsb(58, 7) + Lsb(1, 5)},
         5},
        {"Sony 15-bit", "SONY VCR", "POWER", {"SPACE_ENC|CONST_LENGTH", kSony, Lsb(21, 7) + Lsb(151, 8)}, 3},
        {"Sony 20-bit",
         "SONY DVD",
         "POWER",
         {"SPACE_ENC|CONST_LENGTH", kSony, Lsb(21, 7) + Lsb(26, 5) + Lsb(73, 8)},
         3},
        {"JVC repeating without its header",
         "JVC VCR",
         "POWER",
         {"SPACE_ENC|NO_HEAD_REP",
          "  header 8400 4200\n  one 525 1575\n  zero 525 525\n  ptrail 525\n  gap 23625\n  frequency 38000\n",
          Lsb(3, 8) + Lsb(23, 8)},
         2},
        {"Panasonic (Kaseikyo)",
         "PANASONIC TV",
         "POWER",
         {"SPACE_ENC",
          "  header 3456 1728\n  one 432 1296\n  zero 432 432\n  ptrail 432\n  gap 74736\n  frequency 37000\n",
          Lsb(2, 8) + Lsb(32, 8) + Lsb(8, 8) + Lsb(0, 8) + Lsb(0x3D, 8) + Lsb(8 ^ 0 ^ 0x3D, 8)},
         2},
        {"Xantech, one switch setting",
         "XANTECH RC68 A3",
         "ON",
         {"SPACE_ENC|CONST_LENGTH", kNec, NecBits(105, 0xFF - 105, 1)},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::RenderedCode code = test::RenderKey(c.device, c.key);
        // Once and repeat are joined because irsimsend returns its frames as one list with no mark
        // between press and repeat.
        EXPECT_EQ(Join(code.once, code.repeat), c.remote.Send(c.sends));
    }
}

TEST(Lirc, AKeyOfTwoProtocolsSendsBothInTurn) {
    // ALL OFF = NEC1 function 24, then the Sony player's POWER three times;
    // held, it sends NEC1's repeat frame.
    const test::RenderedCode code = test::RenderKey("COMBO AMP", "ALL OFF");
    // 0x87 is the complement of 120, so this is a plain NEC1 frame with its short repeat.
    const Remote nec{"SPACE_ENC|CONST_LENGTH", std::string(kNec) + "  repeat 9024 2256\n", NecBits(120, 0x87, 24)};
    const Remote sony{"SPACE_ENC|CONST_LENGTH", kSony, Lsb(21, 7) + Lsb(1, 5)};
    const Durations necFrame = nec.Send(1);
    const Durations necBoth = nec.Send(2);
    EXPECT_EQ(code.once, Join(necFrame, sony.Send(3)));
    // The second send begins with the same frame as the first, so cutting off the length of
    // necFrame leaves the repeat frame alone.
    EXPECT_EQ(code.repeat, Durations(necBoth.begin() + static_cast<long>(necFrame.size()), necBoth.end()));
}

// What irsimsend sends for a remote, as keys of the same bit timing: the
// lircd.conf written of them is the parametric form, and sends them again.
TEST(Lirc, TheParametricFormWrittenSendsWhatLircSent) {
    const std::string timing = "  header 9000 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n";
    const struct {
        const char* name;
        std::string conf;
        uint64_t minRepeat;
        const char* written;  // a line the form written has
        const char* keyA = "0x0001";
    } cases[] = {
        // The constant length leaves the header out, of the first frame too.
        {"held without the header", "  flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP\n" + timing + "  gap 50000\n", 0,
         "flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP"},
        {"held without the header, min_repeat 2",
         "  flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP\n" + timing + "  gap 50000\n  min_repeat 2\n", 2, "min_repeat 2"},
        {"a repeat code after a frame of its length but the header",
         "  flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP\n" + timing + "  repeat 9000 2250\n  gap 50000\n", 0,
         "flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP"},
        // Held, a button of two codes sends its second.
        {"a button of two codes", "  flags SPACE_ENC\n" + timing + "  gap 40000\n", 0, "KEY_A 0x1 0x8002",
         "0x0001 0x8002"},
        {"a button of two codes held without the header",
         "  flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP\n" + timing + "  gap 50000\n", 0, "KEY_A 0x1 0x8002",
         "0x0001 0x8002"},
        // A press of min_repeat 1 sends the frame and a repeat code.
        {"a repeat code, min_repeat 1",
         "  flags SPACE_ENC|CONST_LENGTH\n" + timing + "  repeat 9000 2250\n  gap 108000\n  min_repeat 1\n", 1,
         "repeat 9000 2250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write("in.conf", "begin remote\n  name IN\n  bits 16\n" + c.conf + "  begin codes\n    KEY_A " + c.keyA +
                                 "\n    KEY_B 0xA035\n  end codes\nend remote\n");
        KeyRemote device;
        device.Manufacturer = "LIRC";
        device.Model = "SENT";
        device.Frequency = 38000;
        device.Bits = BitTiming{560, 1690, 560, 560};
        for (const char* name : {"KEY_A", "KEY_B"}) {
            KeySignal& key = device.Keys.emplace_back();
            key.Name = name;
            key.Once = test::IrSimSend(dir.Path(), "in.conf", 1 + c.minRepeat, name);
            const Durations held = test::IrSimSend(dir.Path(), "in.conf", 2 + c.minRepeat, name);
            ASSERT_GT(held.size(), key.Once.size());
            key.Repeat.assign(held.begin() + static_cast<long>(key.Once.size()), held.end());
        }
        const std::string conf = WriteLircd(device);
        EXPECT_NE(conf.find(std::string("  ") + c.written + "\n"), std::string::npos) << conf;
        dir.Write("out.conf", conf);
        for (const KeySignal& key : device.Keys) {
            EXPECT_EQ(test::IrSimSend(dir.Path(), "out.conf", 1 + c.minRepeat, key.Name), key.Once) << key.Name;
            EXPECT_EQ(test::IrSimSend(dir.Path(), "out.conf", 2 + c.minRepeat, key.Name), Join(key.Once, key.Repeat))
                << key.Name;
        }
    }
}

// Raw keys of one frame length are written with CONST_LENGTH, which sends
// each exactly whatever its last space; of lengths of their own, or ending
// on a mark, they are not.
TEST(Lirc, RawKeysOfOneFrameLengthAreWrittenOfConstantLength) {
    const std::vector<Durations> sameLength = {
        {900, -450, 900, -450, 300, -7000}, {1200, -600, 300, -7900}, {2000, -1000, 500, -6500}};
    const struct {
        const char* name;
        std::vector<Durations> keys;
        const char* flags;
    } cases[] = {
        {"one frame length", sameLength, "  flags RAW_CODES|CONST_LENGTH\n  eps 30\n  aeps 100\n  gap 10000\n"},
        {"another length", {sameLength[0], sameLength[1], {2000, -1000, 500, -7500}}, "  flags RAW_CODES\n"},
        {"a key ending on a mark", {sameLength[0], {1200, -600, 8200}}, "  flags RAW_CODES\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRemote device;
        device.Manufacturer = "LIRC";
        device.Model = "RAW";
        device.Frequency = 38000;
        for (size_t k = 0; k < c.keys.size(); ++k) {
            KeySignal& key = device.Keys.emplace_back();
            key.Name = "KEY_" + std::string(1, static_cast<char>('A' + k));
            key.Once = c.keys[k];
        }
        const std::string conf = WriteLircd(device);
        EXPECT_NE(conf.find(c.flags), std::string::npos) << conf;
        if (conf.find("CONST_LENGTH") == std::string::npos) continue;
        test::TempDir dir;
        dir.Write("out.conf", conf);
        for (const KeySignal& key : device.Keys)
            EXPECT_EQ(test::IrSimSend(dir.Path(), "out.conf", 1, key.Name), key.Once) << key.Name;
    }
}

// Protocols of the library no bundled device uses: one key of a device
// written for each, its once part against one frame of irsimsend.
TEST(Lirc, MoreProtocolsGiveLircsDurations) {
    struct One {
        const char* protocol;
        int device, function;
        Remote remote;
    };
    const std::string nec = "  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 108000\n";
    const std::string rc5 = "  one 889 889\n  zero 889 889\n  plead 889\n  gap 114000\n  frequency 36000\n";
    const One cases[] = {
        {"Pioneer",
         165,
         26,
         {"SPACE_ENC|CONST_LENGTH", "  header 9024 4512\n" + nec + "  frequency 40000\n", NecBits(165, 90, 26)}},
        {"NECx2",
         7,
         2,
         {"SPACE_ENC|CONST_LENGTH", "  header 4512 4512\n" + nec + "  frequency 38400\n", NecBits(7, 248, 2)}},
        {"Samsung20",
         43,
         196,
         {"SPACE_ENC|CONST_LENGTH",
          "  header 4512 4512\n  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 100000\n  frequency 38400\n",
          Lsb(43, 6) + Lsb(0, 6) + Lsb(196, 8)}},
        {"Mitsubishi",
         71,
         44,
         {"SPACE_ENC", "  one 300 2100\n  zero 300 900\n  ptrail 300\n  gap 24000\n  frequency 32600\n",
          Lsb(71, 8) + Lsb(44, 8)}},
        {"RCA",
         10,
         195,
         {"SPACE_ENC",
          "  header 3680 3680\n  one 460 1840\n  zero 460 920\n  ptrail 460\n  gap 7360\n  frequency 58000\n",
          Msb(10, 4) + Msb(195, 8) + Msb(5, 4) + Msb(60, 8)}},
        {"Emerson",
         46,
         19,
         {"SPACE_ENC",
          "  header 3488 3488\n  one 872 2616\n  zero 872 872\n  ptrail 872\n  gap 34008\n  frequency 36700\n",
          Lsb(46, 6) + Lsb(19, 6) + Lsb(17, 6) + Lsb(44, 6)}},
        {"Denon{1}",
         21,
         163,
         {"SPACE_ENC", "  one 264 1848\n  zero 264 792\n  ptrail 264\n  gap 43560\n  frequency 38000\n",
          Lsb(21, 5) + Lsb(163, 8) + Lsb(0, 2)}},
        {"RC5-7F", 42, 101, {"RC5|CONST_LENGTH", rc5, "00" + Msb(42, 5) + Msb(101, 7)}},
        {"StreamZap", 35, 30, {"RC5|CONST_LENGTH", rc5, "10" + Msb(35, 6) + Msb(30, 6)}},
    };
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    for (const One& c : cases) {
        SCOPED_TRACE(c.protocol);
        const std::string name = std::string("zz lirc ") + c.protocol;
        dir.Write("Device Library/" + name + ".dvc", "FORMAT=" + std::string(c.protocol) +
                                                         "\nDEVICECODE=" + std::to_string(c.device) +
                                                         "\n[KEYCODES]\nK=" + std::to_string(c.function) + "\n");
        const test::Rendered r = test::RenderFrom(library, name);
        ASSERT_EQ(r.codes.size(), 1u);
        EXPECT_EQ(r.codes.front().once, c.remote.Send(1));
    }
}

// Sharp's two frames with a gap between them are no lircd.conf code: the
// public definition, written out.
TEST(Lirc, SharpAsItsDefinitionGivesIt) {
    // Fifteen bits of a 264 mark and a space of 7 units (1848) for a one or 3 units (792) for a
    // zero, then a closing mark and a gap of 165 units. That makes 32 durations a frame.
    auto frame = [](uint32_t device, uint32_t function, uint32_t check) {
        Durations out;
        for (char b : Lsb(device, 5) + Lsb(function, 8) + Lsb(check, 2)) {
            out.push_back(264);
            out.push_back(b == '1' ? -1848 : -792);
        }
        out.push_back(264);
        out.push_back(-165 * 264);
        return out;
    };
    const test::RenderedCode code = test::RenderKey("SHARP TV", "POWER");
    // The second frame keeps the device and inverts the rest: function 22 becomes 233 and the
    // check bits 01 become 10.
    EXPECT_EQ(code.once, Join(frame(1, 22, 1), frame(1, ~22u & 0xFF, 2)));
    // Both frames belong to the single press, and holding the key adds nothing.
    EXPECT_TRUE(code.repeat.empty());
}

}  // namespace
}  // namespace corvale
