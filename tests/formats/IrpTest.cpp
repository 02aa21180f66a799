// IRP notation read into the library's protocols: the bundled protocols
// written twice, by hand and from their IRP text, send the same; the texts
// the language cannot say are refused with their reason; the files of IRP
// texts are read and imported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "defs/Protocol.h"
#include "formats/irp/Irp.h"
#include "generate/Expand.h"
#include "host/Files.h"
#include "import/Import.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

struct Signal {
    Durations once, repeat;
};

// The signal of one code as a key sends it: the once form with the
// protocol's count of passes, the repeat form once.
Signal Render(ProtocolDef protocol, int32_t device, int32_t function, const std::vector<std::string>& settings,
              test::ScriptedHost& host, int32_t toggle = 0) {
    for (const std::string& s : settings) AddDefine(protocol.Defines, protocol.TimeBase, s, true, host);
    CurrentCodes codes;
    codes.CurrentDevice = device;
    codes.CurrentFunction = function;
    codes.CurrentToggle = toggle;
    const ProtocolLibrary library{std::string(CORVALE_SOURCE_DIR) + "/Device Library", nullptr};
    Expansion x{protocol, codes, library, {}, ""};
    Signal out;
    BurstSequence target;
    int16_t n = ExpandForm(x, host, protocol.OnceForm, target, protocol.RepeatCount);
    out.once.assign(target.Durations.begin() + 1, target.Durations.begin() + 1 + n);
    if (!protocol.RepeatForm.empty()) {
        n = ExpandForm(x, host, protocol.RepeatForm, target, 1);
        out.repeat.assign(target.Durations.begin() + 1, target.Durations.begin() + 1 + n);
    }
    return out;
}

ProtocolDef Bundled(const std::string& file, test::ScriptedHost& host) {
    std::string text;
    EXPECT_TRUE(ReadTextFile(std::string(CORVALE_SOURCE_DIR) + "/Device Library/" + file, text)) << file;
    return ReadProtocol(text, file, host);
}

// The IRP texts are those of IrpTransmogrifier's IrpProtocols.xml
// (github.com/bengtmartensson/IrpTransmogrifier,
// src/main/resources/IrpProtocols.xml), each under the name it has there.
struct Twin {
    const char* name;
    const char* file;  // the hand-written protocol of "Device Library"
    const char* irp;
    int frames = 1;                          // of the IRP frame in the bundled once part
    bool bundledRepeat = true;               // whether the bundled file has a repeat form
    int lastGap = 0;                         // microseconds the bundled frame's last gap is shorter
    std::vector<std::string> settings = {};  // a device's DEFINE lines, given to both
};

const std::vector<Twin>& Twins() {
    static const std::vector<Twin> twins = {
        {"NEC1", "nec1.irp",
         "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*) "
         "[D:0..255,S:0..255=255-D,F:0..255]"},
        {"NEC2", "nec2.irp",
         "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)* [D:0..255,S:0..255=255-D,F:0..255]"},
        // The bundled NECX sends the device again as S unless a device says
        // otherwise; the IRP text's default is 255-D: both get one S here.
        {"NECx2",
         "necx.irp",
         "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m)* [D:0..255,S:0..255=255-D,F:0..255]",
         1,
         true,
         0,
         {"S AS 7"}},
        // The bundled frame is 128 half-bits (113778 us), the IRP text's 114 ms.
        {"RC5", "rc5.irp", "{36k,msb,889}<1,-1|-1,1>((1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)[D:0..31,F:0..127,T@:0..1=0]",
         1, true, 222},
        {"RC6", "rc6.irp",
         "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*,T=1-T) "
         "[D:0..255,F:0..255,T@:0..1=0]"},
        // The bundled Sony files send the three frames a press needs at once.
        {"Sony12", "sony12.irp", "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,^45m)*[D:0..31,F:0..127]", 3, false},
        {"Sony15", "sony15.irp", "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:8,^45m)*[D:0..255,F:0..127]", 3, false},
        {"Sony20",
         "sony20.irp",
         "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,S:8,^45m)*[D:0..31,S:0..255,F:0..127]",
         3,
         false,
         0,
         {"S AS 93"}},
        {"JVC", "jvc.irp", "{38k,525}<1,-1|1,-3>(16,-8,(D:8,F:8,1,-45)+)[D:0..255,F:0..255]"},
        {"Panasonic",
         "panasonic.irp",
         "{37k,432}<1,-1|1,-3>(8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,-173)* [D:0..255,S:0..255,F:0..255]",
         1,
         true,
         0,
         {"S AS 201"}},
        {"Sharp", "sharp.irp", "{38k,264}<1,-3|1,-7>(D:5,F:8,1:2,1,-165,D:5,~F:8,2:2,1,-165)*[D:0..31,F:0..255]", 1,
         false},
    };
    return twins;
}

TEST(Irp, BundledProtocolsReadFromIrpSendTheSame) {
    // Codes within every twin's fields (RC5's F below 64: its seventh bit
    // is the second start bit, which the bundled file always sends as 1).
    const std::vector<std::pair<int32_t, int32_t>> codes = {{0, 0}, {1, 2}, {4, 21}, {31, 63}, {21, 42}, {10, 5}};
    for (const Twin& twin : Twins()) {
        SCOPED_TRACE(twin.name);
        test::ScriptedHost host;
        const IrpTranslation read = ProtocolFromIrp(twin.name, twin.irp);
        ASSERT_EQ(read.Problem, "");
        const ProtocolDef fromIrp = ReadProtocol(read.Text, "irp.irp", host);
        const ProtocolDef handWritten = Bundled(twin.file, host);
        for (const auto& [device, function] : codes) {
            SCOPED_TRACE(std::to_string(device) + "," + std::to_string(function));
            const Signal irp = Render(fromIrp, device, function, twin.settings, host);
            Signal hand = Render(handWritten, device, function, twin.settings, host);
            ASSERT_FALSE(irp.once.empty());
            Durations frames;
            for (int i = 0; i < twin.frames; ++i) frames.insert(frames.end(), irp.once.begin(), irp.once.end());
            if (twin.lastGap != 0) {
                hand.once.back() -= twin.lastGap;
                hand.repeat.back() -= twin.lastGap;
            }
            EXPECT_EQ(hand.once, frames);
            if (twin.bundledRepeat)
                EXPECT_EQ(hand.repeat, irp.repeat);
            else
                EXPECT_EQ(irp.repeat, irp.once);  // the IRP frame is sent again while held
        }
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    }
}

TEST(Irp, WritesTheCarrierBitOrderAndTheCodesItNames) {
    const IrpTranslation rc6 = ProtocolFromIrp("RC6", Twins()[4].irp);
    EXPECT_NE(rc6.Text.find("PROTOCOL=RC6\r\n"), std::string::npos);
    EXPECT_NE(rc6.Text.find("FREQUENCY=36000\r\n"), std::string::npos);
    EXPECT_NE(rc6.Text.find("BITORDER=MSB\r\n"), std::string::npos);
    EXPECT_NE(rc6.Text.find("DOMAIN D=0..255\r\nDOMAIN F=0..255\r\nFORM="), std::string::npos) << rc6.Text;
    EXPECT_EQ(rc6.Text.find("DOMAIN T"), std::string::npos);
    // RC6's toggle is sent in a bit table of its own, which a toggle cannot vary.
    EXPECT_NE(rc6.Text.find("' The toggle T stays 0"), std::string::npos);
    const IrpTranslation rc5 = ProtocolFromIrp("RC5", Twins()[3].irp);
    EXPECT_NE(rc5.Text.find("DEFINE T AS TOGGLE\r\n"), std::string::npos) << rc5.Text;
    EXPECT_NE(rc5.Text.find("~F:1:6,T:1,D:5,F:6"), std::string::npos) << rc5.Text;
    // Durations in microseconds, units in carrier periods among them.
    const IrpTranslation periods = ProtocolFromIrp("P", "{40k,10p}<1,-1|1,-3>(16,-8,F:8,1,-100m)[F:0..255]");
    ASSERT_EQ(periods.Problem, "");
    EXPECT_NE(periods.Text.find("ONE=250,750\r\n"), std::string::npos) << periods.Text;
    EXPECT_NE(periods.Text.find("FORM=[4000 -2000],F:8,[250 -100000]\r\n"), std::string::npos) << periods.Text;
    // A count of frames is the protocol's count; definitions are written into
    // the labels that use them.
    const IrpTranslation counted =
        ProtocolFromIrp("C", "{38k,500}<1,-1|1,-3>(1,-5,F:6,C:2,1,-30m)3 {C=F:2:4}[F:0..63]");
    ASSERT_EQ(counted.Problem, "");
    EXPECT_NE(counted.Text.find("REPEAT=3\r\n"), std::string::npos) << counted.Text;
    EXPECT_NE(counted.Text.find("DEFINE A = (((F/16)&3))\r\n"), std::string::npos) << counted.Text;
    EXPECT_NE(counted.Text.find("FORM=[500 -2500],F:6,A:2,[500 -30000]\r\n"), std::string::npos) << counted.Text;
}

// What the language has grown: 64-bit arithmetic (Denon-K), a reversed
// field (Dish_Network's F:-6), a toggle (RC5), each against the bundled
// protocol of its name, for codes within the domains and both toggles.
TEST(Irp, NewerProtocolsReadFromIrpSendAsTheBundledOnes) {
    const struct {
        const char* name;
        const char* file;
        const char* irp;
        std::vector<std::pair<int32_t, int32_t>> codes;
        std::vector<std::string> settings;
        int lastGap;  // microseconds the bundled frame's last gap is shorter
    } cases[] = {
        {"Denon-K",
         "denon-k.irp",
         "{37k,432}<1,-1|1,-3>(8,-4,84:8,50:8,0:4,D:4,S:4,F:12,((D*16)^S^(F*16)^(F:8:4)):8,1,-173)* "
         "[D:0..15,S:0..15,F:0..4095]",
         {{0, 0}, {15, 4095}, {5, 1234}, {9, 300}},
         {"S AS 11"},
         0},
        {"Dish_Network",
         "dish_network.irp",
         "{57.6k,406}<1,-7|1,-4>(1,-15,(F:-6,S:5,D:5,1,-15)+) [F:0..63,S:0..31,D:0..31]",
         {{0, 0}, {31, 63}, {1, 6}, {20, 41}},
         {"S AS 9"},
         0},
        {"RC5",
         "rc5.irp",
         "{36k,msb,889}<1,-1|-1,1>((1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)[D:0..31,F:0..127,T@:0..1=0]",
         {{0, 0}, {31, 63}, {5, 42}},
         {},
         222},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedHost host;
        const IrpTranslation read = ProtocolFromIrp(c.name, c.irp);
        ASSERT_EQ(read.Problem, "");
        const ProtocolDef fromIrp = ReadProtocol(read.Text, "irp.irp", host);
        EXPECT_FALSE(fromIrp.Domains.empty());
        const ProtocolDef handWritten = Bundled(c.file, host);
        for (const auto& [device, function] : c.codes)
            for (const int32_t toggle : {0, 1}) {
                SCOPED_TRACE(std::to_string(device) + "," + std::to_string(function) + " T=" + std::to_string(toggle));
                const Signal irp = Render(fromIrp, device, function, c.settings, host, toggle);
                Signal hand = Render(handWritten, device, function, c.settings, host, toggle);
                ASSERT_FALSE(irp.once.empty());
                if (c.lastGap != 0) {
                    hand.once.back() -= c.lastGap;
                    hand.repeat.back() -= c.lastGap;
                }
                EXPECT_EQ(hand.once, irp.once);
                EXPECT_EQ(hand.repeat, irp.repeat);
            }
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    }
    // The toggle is what changes between presses of RC5.
    test::ScriptedHost host;
    const ProtocolDef rc5 = ReadProtocol(ProtocolFromIrp("RC5", cases[2].irp).Text, "rc5.irp", host);
    EXPECT_NE(Render(rc5, 5, 42, {}, host, 0).once, Render(rc5, 5, 42, {}, host, 1).once);
}

// Symbols of two bits (Nokia32), worked out by hand: 1p is 1/36 ms, so a
// symbol is 167 us of flash and 278, 444, 611 or 778 us of gap; T:1 and X:7
// share their symbols, so they are sent as one value of 8 bits.
TEST(Irp, SymbolsOfMoreThanOneBit) {
    test::ScriptedHost host;
    const IrpTranslation t =
        ProtocolFromIrp("Nokia32",
                        "{36k,1p,msb}<6,-10|6,-16|6,-22|6,-28>(15,-10,D:8,S:8,T:1,X:7,F:8,6,^100m)* "
                        "[D:0..255,S:0..255,F:0..255,T:0..1,X:0..127]");
    ASSERT_EQ(t.Problem, "");
    EXPECT_NE(t.Text.find("SYMBOLS=167,-278|167,-444|167,-611|167,-778\r\n"), std::string::npos) << t.Text;
    const ProtocolDef nokia = ReadProtocol(t.Text, "nokia32.irp", host);
    // D=0x12: 0 1 0 2; S=0: 0 0 0 0; T=1,X=0: 2 0 0 0; F=0xE4: 3 2 1 0.
    const Durations once = Render(nokia, 0x12, 0xE4, {"S AS 0", "T AS 1", "X AS 0"}, host).once;
    Durations expected = {417, -278};
    for (const int symbol : {0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 3, 2, 1, 0}) {
        expected.push_back(167);
        expected.push_back(-std::vector<int32_t>{278, 444, 611, 778}[static_cast<size_t>(symbol)]);
    }
    ASSERT_EQ(once.size(), expected.size() + 2);
    EXPECT_EQ(Durations(once.begin(), once.end() - 2), expected);
    EXPECT_EQ(once[once.size() - 2], 167);
    int64_t total = 0;
    for (const int32_t d : once) total += std::abs(d);
    EXPECT_EQ(total, 100000);  // the extent
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

// Variations [first][repeats] as the once and the repeat form, symbols of
// four bits, a longer parameter name as a label of one letter (XMP-2), and
// the DirecTV lead-in that differs between the first frame and the repeats.
TEST(Irp, VariationsAsTheFirstFrameAndTheRepeats) {
    test::ScriptedHost host;
    const IrpTranslation xmp = ProtocolFromIrp(
        "XMP-2",
        "{38k,136,msb}<210u,-760u|210u,-896u|210u,-1032u|210u,-1168u|210u,-1304u|210u,-1449u|210u,-1576u|210u,-1712u|"
        "210u,-1848u|210u,-1984u|210u,-2120u|210u,-2256u|210u,-2392u|210u,-2528u|210u,-2664u|210u,-2800u>([T=0][T=8],"
        "S:4:4,C1:4,S:4,15:4,OEM:8,D:8,210u,-13.8m,S:4:4,C2:4,T:4,S:4,F:16,210u,-80.4m){ C1=-(S+S::4+15+OEM+OEM::4+D+"
        "D::4),C2=-(S+S::4+T+F+F::4+F::8+F::12) }[D:0..255, S:0..255, F:0..255, OEM:0..255=68]");
    ASSERT_EQ(xmp.Problem, "");
    EXPECT_NE(xmp.Text.find("' The parameter OEM is the label A.\r\n"), std::string::npos) << xmp.Text;
    EXPECT_NE(xmp.Text.find("DOMAIN A=0..255\r\n"), std::string::npos) << xmp.Text;
    const ProtocolDef protocol = ReadProtocol(xmp.Text, "xmp-2.irp", host);
    const int gaps[16] = {760, 896, 1032, 1168, 1304, 1449, 1576, 1712, 1848, 1984, 2120, 2256, 2392, 2528, 2664, 2800};
    auto frame = [&](std::vector<int> first, std::vector<int> second) {
        Durations out;
        for (const int n : first) out.insert(out.end(), {210, -gaps[n]});
        out.insert(out.end(), {210, -13800});
        for (const int n : second) out.insert(out.end(), {210, -gaps[n]});
        out.insert(out.end(), {210, -80400});
        return out;
    };
    // D=0x21, S=0x35, F=0x1234, OEM=68: C1 = -(0x35+3+15+68+4+0x21+2) & 15 = 14;
    // C2 = -(0x35+3+T+0x1234+0x123+0x12+1) & 15 is 14 for T=0 and 6 for T=8.
    const Signal s = Render(protocol, 0x21, 0x1234, {"S AS 53"}, host);
    EXPECT_EQ(s.once, frame({3, 14, 5, 15, 4, 4, 2, 1}, {3, 14, 0, 5, 1, 2, 3, 4}));
    EXPECT_EQ(s.repeat, frame({3, 14, 5, 15, 4, 4, 2, 1}, {3, 6, 8, 5, 1, 2, 3, 4}));

    const IrpTranslation directv = ProtocolFromIrp(
        "DirecTV",
        "{38k,600,msb}<1,-1|1,-2|2,-1|2,-2>([10][5],-2,D:4,F:8,C:4,1,-50){C=7*(F:2:6)+5*(F:2:4)+3*(F:2:2)+(F:2)}"
        "[D:0..15,F:0..255]");
    ASSERT_EQ(directv.Problem, "");
    // D=6: 1 2; F=0x9C: 2 1 3 0; C = (7*2+5*1+3*3+0) & 15 = 12: 3 0.
    const Signal d = Render(ReadProtocol(directv.Text, "directv.irp", host), 6, 0x9C, {}, host);
    const Durations body = {600,   -1200, 1200, -600, 1200,  -600, 600,  -1200, 1200,
                            -1200, 600,   -600, 1200, -1200, 600,  -600, 600,   -30000};
    Durations once = {6000, -1200}, repeat = {3000, -1200};
    once.insert(once.end(), body.begin(), body.end());
    repeat.insert(repeat.end(), body.begin(), body.end());
    EXPECT_EQ(d.once, once);
    EXPECT_EQ(d.repeat, repeat);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

// Values beyond 32 bits: a constant (written through a label, as a form's
// numbers hold 32 bits) and arithmetic of 64 bits, sent whole.
TEST(Irp, SendsValuesOfSixtyFourBits) {
    test::ScriptedHost host;
    const IrpTranslation t = ProtocolFromIrp("W", "{38k,100}<1,-1|1,-3>(0x8000000001:40,(F<<36):40,1,-1m)[F:0..15]");
    ASSERT_EQ(t.Problem, "");
    const Durations once = Render(ReadProtocol(t.Text, "w.irp", host), 0, 9, {}, host).once;
    Durations expected;
    for (int i = 0; i < 80; ++i) {
        // Bits 0 and 39 of the constant, then F=9 in bits 36 and 39 of the second field.
        const bool one = i == 0 || i == 39 || i == 40 + 36 || i == 40 + 39;
        expected.insert(expected.end(), {100, one ? -300 : -100});
    }
    expected.insert(expected.end(), {100, -1000});
    EXPECT_EQ(once, expected) << t.Text;
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

// What IRP means, worked out by hand, against what the protocol written sends.
TEST(Irp, SendsWhatTheNotationMeans) {
    const struct {
        const char* name;
        const char* irp;
        int32_t function;
        Durations once;
    } cases[] = {
        {"a gap after bits ending in a gap joins it",
         "{38k,100}<1,-1|1,-3>(F:2,-5,10,-20)[F:0..3]",
         0,
         {100, -100, 100, -600, 1000, -2000}},
        {"an extent after bits of different gaps",
         "{38k,100}<1,-1|1,-3>(5,-5,F:2,^10m)[F:0..3]",
         1,
         {500, -500, 100, -300, 100, -8500}},
        {"an extent after bits of one gap",
         "{38k,100}<2,-1|1,-1>(4,-1,F:2,^5m)[F:0..3]",
         2,
         {400, -100, 200, -100, 100, -4100}},
        {"a shifted field, most significant bit first",
         "{38k,100,msb}<1,-1|1,-3>(F:2:1,1,-1m)[F:0..7]",
         6,
         {100, -300, 100, -300, 100, -1000}},
        {"a complemented definition",
         "{38k,100}<1,-1|1,-3>(~C:2,1,-1m){C=F+1}[F:0..3]",
         1,
         {100, -300, 100, -100, 100, -1000}},
        {"a group sent twice and an inner bit table",
         "{38k,100}<1,-1|1,-3>((1,-2)2,<3,-3|4,-4>(2:2),F:1,1,-1m)[F:0..1]",
         0,
         {100, -200, 100, -200, 300, -300, 400, -400, 100, -100, 100, -1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedHost host;
        const IrpTranslation t = ProtocolFromIrp("X", c.irp);
        ASSERT_EQ(t.Problem, "");
        EXPECT_EQ(Render(ReadProtocol(t.Text, "x.irp", host), 0, c.function, {}, host).once, c.once) << t.Text;
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST(Irp, RefusesWhatTheLanguageCannotSayAndSaysWhy) {
    const struct {
        const char* name;
        const char* irp;
        const char* reason;  // a part of the problem
    } cases[] = {
        {"three symbols", "{36k,1p,msb}<6,-10|6,-16|6,-22>(15,-10,D:8,6,^100m)*[D:0..255]",
         "3 bit symbols: the language has 2, 4, 8 ... up to 256"},
        {"symbols of two flashes (Grundig16)",
         "{35.7k,578,msb}<-4,2|-3,1,-1,1|-2,1,-2,1|-1,1,-3,1>(806u,-2960u,1346u,T:1,F:8,D:7,-100)*"
         "[D:0..127,F:0..255,T@:0..1=0]",
         "a bit symbol that is not one flash and one gap"},
        {"fields that leave a symbol half full", "{36k,1p,msb}<6,-10|6,-16|6,-22|6,-28>(15,-10,D:3,6,^100m)*[D:0..7]",
         "fields of 3 bits in symbols of 2 bits each"},
        {"a reversed field that splits a symbol",
         "{36k,1p,msb}<6,-10|6,-16|6,-22|6,-28>(15,-10,D:-3,F:5,6,^100m)*[D:0..7,F:0..31]",
         "a field in reversed bit order that splits a symbol"},
        {"a variation's frame after the repeats (XMPff)",
         "{38k,136,msb}<210u,-760u|210u,-896u|210u,-1032u|210u,-1168u|210u,-1304u|210u,-1449u|210u,-1576u|210u,-1712u|"
         "210u,-1848u|210u,-1984u|210u,-2120u|210u,-2256u|210u,-2392u|210u,-2528u|210u,-2664u|210u,-2800u>([T=0][T=8]"
         "[T=9],S:4:4,C1:4,S:4,15:4,OEM:8,D:8,210u,-13.8m,S:4:4,C2:4,T:4,S:4,F:16,210u,[-80.4m][-80.4m][-13.8m]){ "
         "C1=-(S+S::4+15+OEM+OEM::4+D+D::4),C2=-(S+S::4+T+F+F::4+F::8+F::12) }[F:0..65535,D:0..255,S:0..255,OEM:0.."
         "255=68]",
         "whose last part (the frame after the repeats) is not empty"},
        {"bit count (Apple)",
         "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,C:1,F:7,PairID:8,1,^108m,(16,-4,1,^108m)*){C=1-(#F+#PairID)%2,S=135}"
         "[D:0..255=238,F:0..127,PairID:0..255]",
         "the operator # (count of one bits)"},
        {"arithmetic beyond 64 bits", "{38k,500}<1,-1|1,-3>(1,-5,(D*F*F):8,1,-30m)[D:0..0xFFFFFFFF,F:0..0xFFFFFFFF]",
         "arithmetic whose values may leave the 64 bits of the language's values"},
        {"a reversed field inside an expression", "{38k,500}<1,-1|1,-3>(1,-5,(F:-4+1):8,1,-30m)[F:0..255]",
         "a field in reversed bit order"},
        {"65-bit field", "{38k,750,msb}<1,-1|1,-3>(0:1,4,-4,F:65,1,-50m)[F:0..0xFFFFFFFF]",
         "a field of 65 bits: the language's fields hold 64"},
        {"variations inside a part", "{38k,500}<1,-1|1,-3>(1,-5,(F:8,[1][2],-30m)+)[F:0..255]",
         "variations [..][..] (frames that differ between the first, the repeats and the last) inside a part"},
        {"a part after the repeats (Blaupunkt)",
         "{30.3k,512}<-1,1|1,-1>(1,-5,1023:10,-44,(1,-5,1:1,F:6,D:3,-236)+,1,-5,1023:10,-44)[F:0..63,D:0..7]",
         "a part sent after the repeats end"},
        {"an assignment that is no toggle (CanalSat)",
         "{55.5k,250,msb}<-1,1|1,-1>(T=0,(1,-1,D:7,S:6,T:1,0:1,F:7,-89m,T=1)+)[D:0..127,S:0..63,F:0..127]",
         "an assignment in the stream (T=...)"},
        {"a name never given", "{38k,500}<1,-1|1,-3>(X:8,1,-30m)[F:0..255]", "the name X is neither a parameter"},
        {"durations named by variables (B&O)",
         "{455k,3125,msb}<200u,-zeroGap,zeroGap=2,oneGap=3|200u,-oneGap,zeroGap=1,oneGap=2>(200u,-1,D:9,F:8,200u,-"
         "100m){zeroGap=1,oneGap=3}[D:0..511,F:0..255]",
         "a bit symbol of more than durations"},
        {"a symbol of two flashes (pid-0083)", "{42.3k,3000}<1,-3,1,-7|1,-7,1,-3>(F:5,1,-27)*[F:0..31]",
         "a bit symbol that is not one flash and one gap"},
        {"another protocol named (Zenith5)", "Zenith{D=5}[S:0..1,F:0..255]",
         "it names another protocol instead of giving its own"},
        {"no text", "  ", "no IRP text"},
        {"cut short", "{38k,564}<1,-1|1,-3>(16,-8,D:8", "\")\" expected at character 31"},
        {"text after it", "{38k,564}<1,-1|1,-3>(16,-8,D:8,1,-30m)[D:0..255] x", "unexpected text after the protocol"},
        {"no carrier for periods", "{0k,8p}<1,-1|1,-3>(16,-8,D:8,1,-30m)[D:0..255]",
         "a unit in carrier periods without a carrier"},
        {"deep nesting",
         "{38k}<1,-1|1,-3>((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))",
         "streams nested too deeply"},
        // Found by the fuzz target: the default was followed round for ever.
        {"a default that names its own parameter",
         "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*,T=1-T)[D:0..255,F:0..255,T@:0..1=T]",
         "definitions that refer to each other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IrpTranslation t = ProtocolFromIrp("X", c.irp);
        EXPECT_EQ(t.Text, "");
        EXPECT_NE(t.Problem.find(c.reason), std::string::npos) << t.Problem;
    }
}

// A file of the XML shape, made for the test: the name and the IRP text in
// the ways the community's file writes them.
constexpr const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<irp:protocols xmlns:irp="http://www.harctoolbox.org/irp-protocols">
    <irp:protocol c-name="Sharp1" name="Sharp{1} &amp; co">
        <!--irp:irp>{38k}<1,-1|1,-3>(F:8)</irp:irp-->
        <irp:parameter name="prefer-over">Sharp</irp:parameter>
        <irp:irp><![CDATA[{38k,264}<1,-3|1,-7>(D:5,F:8,1:2,1,-165)*[D:0..31,F:0..255]]]></irp:irp>
        <irp:documentation>One half of <a href="#Sharp">Sharp</a>.</irp:documentation>
    </irp:protocol>
    <irp:protocol name="Sharp{2}">
        <irp:irp>
            {38k,264}&lt;1,-3|1,-7&gt;(D:5,~F:8,2:2,1,-165)*[D:0..31,F:0..255]
        </irp:irp>
    </irp:protocol>
    <irp:protocol name="Zenith5">
        <irp:irp><![CDATA[Zenith{D=5}[S:0..1,F:0..255]]]></irp:irp>
    </irp:protocol>
    <irp:protocol name="Empty">
        <irp:documentation/>
    </irp:protocol>
</irp:protocols>
)";

TEST(Irp, ReadsTheTwoFilesOfIrpTexts) {
    IrpProblems problems;
    const std::vector<IrpProtocol> xml = ReadIrpFile(kXml, problems);
    ASSERT_EQ(xml.size(), 3u);
    EXPECT_EQ(xml[0].Name, "Sharp{1} & co");
    EXPECT_EQ(xml[0].Irp, "{38k,264}<1,-3|1,-7>(D:5,F:8,1:2,1,-165)*[D:0..31,F:0..255]");
    EXPECT_EQ(xml[0].Line, 3);
    EXPECT_EQ(xml[1].Irp, "{38k,264}<1,-3|1,-7>(D:5,~F:8,2:2,1,-165)*[D:0..31,F:0..255]");
    EXPECT_EQ(xml[2].Name, "Zenith5");
    EXPECT_EQ(problems, (IrpProblems{{17, "the protocol Empty has no irp element"}}));

    problems.clear();
    const std::string list =
        "# my protocols\r\n"
        "NEC1: {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D]\r\n"
        "\r\n"
        "just words\n"
        "  Sony8 :{40k,600}<1,-1|2,-1>(4,-1,F:8,^45m)[F:0..255]\n"
        "RECS80: RECS80-0045{}[D:0..7,F:0..63]";
    EXPECT_TRUE(IsIrpFile(list));
    const std::vector<IrpProtocol> lines = ReadIrpFile(list, problems);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Name, "NEC1");
    EXPECT_EQ(lines[1].Name, "Sony8");
    EXPECT_EQ(lines[1].Line, 5);
    EXPECT_EQ(lines[2].Irp, "RECS80-0045{}[D:0..7,F:0..63]");  // refused when said, with its reason
    EXPECT_EQ(problems, (IrpProblems{{4, "not a line of NAME: IRP"}}));

    // The import's other files are not taken for these.
    for (const char* other : {"Filetype: IR signals file\nVersion: 1\n", "begin remote\n  name x\nend remote\n",
                              "0000 006D 0000 0002 0010 0010 0010 0010\n"})
        EXPECT_FALSE(IsIrpFile(other)) << other;
}

TEST(Irp, ImportWritesEachProtocolItCanAndNamesTheOthers) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    dir.Write("lib/nec1.irp", "PROTOCOL=NEC1\r\nFORM=D:8\r\n");
    const std::string xml = dir.Write("protocols.xml", kXml);
    const std::string list =
        dir.Write("mine.txt",
                  "Sony8: {40k,600}<1,-1|2,-1>(4,-1,F:8,^45m)[F:0..255]\n"
                  "NEC1: {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)*[D:0..255,S:0..255=255-D,F:0..255]\n");
    ImportResult result = ImportFiles({library, {}, {}, {}}, {xml, list});
    EXPECT_EQ(result.Written, (std::vector<std::string>{library + "/sharp{1} & co.irp", library + "/sharp{2}.irp",
                                                        library + "/sony8.irp"}));
    EXPECT_EQ(result.FailedFiles, 2);
    EXPECT_EQ(result.Messages,
              (std::vector<std::string>{
                  xml + ", line 17: the protocol Empty has no irp element",
                  xml + ", line 14: Zenith5 not written, the library's protocols cannot say it names another protocol "
                        "instead of giving its own",
                  list + ", line 2: NEC1 not written, the library has a protocol NEC1"}));
    // What is written reads without a word and is found by its name.
    test::ScriptedHost host;
    std::string text;
    ASSERT_TRUE(ReadTextFile(library + "/sharp{2}.irp", text));
    const ProtocolDef sharp2 = ReadProtocol(text, "sharp{2}.irp", host);
    EXPECT_EQ(sharp2.ProtocolName, "SHARP{2}");
    EXPECT_EQ(sharp2.OnceForm, "D:5,~F:8,2:2,[264 -43560]");
    EXPECT_TRUE(host.messages.empty());

    // Again: the protocols written are the library's now and nothing is
    // written twice; only the ones it cannot say are named again.
    result = ImportFiles({library, {}, {}, {}}, {xml});
    EXPECT_TRUE(result.Written.empty());
    EXPECT_EQ(result.Messages.size(), 2u);
}

}  // namespace
}  // namespace corvale
