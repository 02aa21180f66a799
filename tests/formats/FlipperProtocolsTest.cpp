// Flipper entries as key lines of the bundled protocols: what the key sends,
// rendered through the core, against the Flipper's encoding worked out here
// from the firmware's rules (timings, bit layouts, press and held frames).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "defs/Subroutines.h"
#include "formats/flipper/FlipperProtocols.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "tests/support/Lirc.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

using test::Lsb;
using test::Msb;

int32_t Sum(const Durations& d) {
    int32_t total = 0;
    for (int32_t x : d) total += x < 0 ? -x : x;
    return total;
}
Durations Join(Durations a, const Durations& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Durations Times(const Durations& d, int n) {
    Durations out;
    for (int i = 0; i < n; ++i) out = Join(out, d);
    return out;
}

// What the transmitter does with the encoder's levels: neighbours of one level
// are one duration; the space before the first mark and after the last one is
// silence that the gap of the frame stands for.
Durations Transmit(const Durations& levels) {
    Durations out;
    for (int32_t d : levels) {
        if (out.empty() && d < 0) continue;
        if (!out.empty() && (out.back() < 0) == (d < 0))
            out.back() += d;
        else
            out.push_back(d);
    }
    while (!out.empty() && out.back() < 0) out.pop_back();
    return out;
}

// A pulse-distance (or pulse-width) frame: header, a mark and a space for
// each bit, and a stop mark, or none where the last bit's space is left out.
struct Pulses {
    int32_t headerMark, headerSpace, oneMark, oneSpace, zeroMark, zeroSpace, stopMark;
};
Durations PulseFrame(const Pulses& p, const std::string& bits) {
    Durations out{p.headerMark, -p.headerSpace};
    for (char b : bits) {
        out.push_back(b == '1' ? p.oneMark : p.zeroMark);
        out.push_back(-(b == '1' ? p.oneSpace : p.zeroSpace));
    }
    if (p.stopMark > 0)
        out.push_back(p.stopMark);
    else
        out.pop_back();
    return out;
}

struct Expected {
    int32_t frequency;
    Durations once, repeat;
};

// NEC family: 9000/4500, 560 marks, 1690 or 560 spaces, 110 ms frames; held,
// 9000 on, 2250 off and a 560 us mark.
Expected Nec(const std::string& bits) {
    const Durations frame = PulseFrame({9000, 4500, 560, 1690, 560, 560, 560}, bits);
    const Durations held{9000, -2250, 560};
    return {38000, Join(frame, {-(110000 - Sum(frame))}), Join(held, {-(110000 - Sum(held))})};
}

Expected Samsung32(uint8_t address, uint8_t command) {
    const std::string bits = Lsb(address, 8) + Lsb(address, 8) + Lsb(command, 8) + Lsb(~command & 0xFF, 8);
    const Durations frame = PulseFrame({4500, 4500, 550, 1650, 550, 550, 550}, bits);
    return {38000, Join(frame, {-46000}), {4500, -4500, 550, -1650, 550, -97000}};
}

// Bi-phase of half-bits `half`: RC5 sends a one as space-mark, RC6 as
// mark-space; each frame is followed by 27000 us of silence.
Durations BiPhase(const Durations& lead, const std::string& bits, bool oneMarkFirst, int32_t half, int longBit) {
    Durations levels = lead;
    for (size_t i = 0; i < bits.size(); ++i) {
        const int32_t h = static_cast<int>(i) == longBit ? 2 * half : half;
        const bool markFirst = (bits[i] == '1') == oneMarkFirst;
        levels.push_back(markFirst ? h : -h);
        levels.push_back(markFirst ? -h : h);
    }
    return Transmit(levels);
}

Expected Rc5(bool secondStart, uint32_t address, uint32_t command) {
    const std::string bits = std::string("1") + (secondStart ? "1" : "0") + "0" + Msb(address, 5) + Msb(command, 6);
    // The next frame's first half-bit is a space, after the silence.
    const Durations frame = Join(BiPhase({}, bits, false, 888, -1), {-(27000 + 888)});
    return {36000, frame, frame};
}

Expected Rc6(uint32_t address, uint32_t command) {
    const std::string bits = "1000" + std::string("0") + Msb(address, 8) + Msb(command, 8);
    const Durations frame = Join(BiPhase({2666, -889}, bits, true, 444, 4), {-27000});
    return {36000, frame, frame};
}

// SIRC: 2400/600, 1200 or 600 us marks with 600 us spaces, no space after the
// last bit, 45 ms frames; a press sends three, holding sends more.
Expected Sirc(const std::string& bits) {
    Durations frame = PulseFrame({2400, 600, 1200, 600, 600, 600, 0}, bits);
    frame.push_back(-(45000 - Sum(frame)));
    return {40000, Times(frame, 3), frame};
}

Expected Kaseikyo(uint32_t address, uint32_t command) {
    const uint32_t id = address >> 24 & 3, vendor = address >> 8 & 0xFFFF, genre1 = address >> 4 & 0xF,
                   genre2 = address & 0xF;
    uint32_t byte[6];
    byte[0] = vendor & 0xFF;
    byte[1] = vendor >> 8;
    const uint32_t x = byte[0] ^ byte[1];
    byte[2] = ((x & 0xF) ^ (x >> 4)) | genre1 << 4;
    byte[3] = genre2 | (command & 0xF) << 4;
    byte[4] = id << 6 | command >> 4;
    byte[5] = byte[2] ^ byte[3] ^ byte[4];
    std::string bits;
    for (uint32_t b : byte) bits += Lsb(b, 8);
    const Durations frame = Join(PulseFrame({3456, 1728, 432, 1296, 432, 432, 432}, bits), {-130000});
    return {38000, frame, frame};
}

Expected Rca(uint32_t address, uint32_t command) {
    const std::string bits = Lsb(address, 4) + Lsb(command, 8) + Lsb(~address & 0xF, 4) + Lsb(~command & 0xFF, 8);
    const Durations frame = Join(PulseFrame({4000, 4000, 500, 2000, 500, 1000, 500}, bits), {-8000});
    return {38000, frame, frame};
}

// Pioneer: a 33rd bit, 0, ends the frame on its 500 us space; 26 ms of
// silence follow. A press sends two frames.
Expected Pioneer(uint32_t address, uint32_t command) {
    const std::string bits =
        Lsb(address, 8) + Lsb(~address & 0xFF, 8) + Lsb(command, 8) + Lsb(~command & 0xFF, 8) + "0";
    Durations frame = PulseFrame({8500, 4225, 500, 1500, 500, 500, 0}, bits);
    frame.push_back(-(500 + 26000));
    return {40000, Times(frame, 2), frame};
}

struct Rendered {
    int32_t frequency = 0;
    Durations once, repeat;
    std::vector<std::string> messages;
};

// A library of the bundled protocols with one device holding the key line.
class Library {
public:
    Library() {
        dir_.MakeFolder("Device Library");
        for (const auto& entry : std::filesystem::directory_iterator(test::BundledLibrary()))
            if (entry.path().extension() == ".irp")
                std::filesystem::copy_file(entry.path(),
                                           dir_.Path("Device Library/") + entry.path().filename().string());
    }

    // The keys K1, K2 ... of one device of `format`, in turn.
    std::vector<Rendered> Render(const std::string& format, const std::vector<std::string>& keyCodes) {
        std::string keys;
        for (size_t k = 0; k < keyCodes.size(); ++k) keys += "K" + std::to_string(k + 1) + "=" + keyCodes[k] + "\r\n";
        dir_.Write("Device Library/flipper test.dvc", "MANUFACTURER=Test\r\nDEVICE=Test\r\nMODEL=Flipper\r\nFORMAT=" +
                                                          format + "\r\n[KEYCODES]\r\n" + keys);
        ProgramState state;
        test::ScriptedHost host;
        state.DeviceLibraryPath = dir_.Path("Device Library");
        StartProgram(state, host);
        for (int i = 0; i < state.F.Lex.ListCount(); ++i)
            if (UpperCase(state.F.Lex.List[i]) == "FLIPPER TEST") state.F.Lex.ListIndex = i;
        Lex_Click(state, host);
        std::vector<Rendered> out;
        GenerateCodes(state, host, state.F.format.Text, 0, 0, 0, [&](ProgramState& s, Host&, int, const std::string&) {
            const BurstSequence& seq = s.CurrentSequence;
            Rendered code;
            code.frequency = s.ProtocolDef.Frequency;
            code.once.assign(seq.Durations.begin() + 1, seq.Durations.begin() + 1 + seq.OnceLength);
            code.repeat.assign(seq.Durations.begin() + 1 + seq.OnceLength,
                               seq.Durations.begin() + 1 + seq.OnceLength + seq.RepeatLength);
            out.push_back(std::move(code));
        });
        EXPECT_EQ(out.size(), keyCodes.size());
        for (Rendered& code : out) code.messages = host.messages;
        return out;
    }
    Rendered Render(const FlipperCode& code) {
        auto out = Render(code.Format, {code.KeyCodes});
        return out.empty() ? Rendered{} : out.front();
    }

private:
    test::TempDir dir_;
};

struct Case {
    const char* protocol;
    uint32_t address, command;
    Expected expected;
};

std::string Not(uint32_t value, int bits) { return Lsb(~value & ((1u << bits) - 1), bits); }

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"NEC", 0x04, 0x08, Nec(Lsb(0x04, 8) + Not(0x04, 8) + Lsb(0x08, 8) + Not(0x08, 8))},
        {"NEC", 0x00, 0x00, Nec(Lsb(0, 8) + Not(0, 8) + Lsb(0, 8) + Not(0, 8))},
        {"NEC", 0xFF, 0xFF, Nec(Lsb(0xFF, 8) + Not(0xFF, 8) + Lsb(0xFF, 8) + Not(0xFF, 8))},
        {"NECext", 0x1234, 0xABCD, Nec(Lsb(0x1234, 16) + Lsb(0xABCD, 16))},
        {"NECext", 0xFFFF, 0xFFFF, Nec(Lsb(0xFFFF, 16) + Lsb(0xFFFF, 16))},
        {"NEC42", 0x0A5A, 0x3C, Nec(Lsb(0x0A5A, 13) + Not(0x0A5A, 13) + Lsb(0x3C, 8) + Not(0x3C, 8))},
        {"NEC42", 0x1FFF, 0xFF, Nec(Lsb(0x1FFF, 13) + Not(0x1FFF, 13) + Lsb(0xFF, 8) + Not(0xFF, 8))},
        {"NEC42ext", 0x123456, 0x8001, Nec(Lsb(0x123456, 26) + Lsb(0x8001, 16))},
        {"NEC42ext", 0x3FFFFFF, 0xFFFF, Nec(Lsb(0x3FFFFFF, 26) + Lsb(0xFFFF, 16))},
        {"Samsung32", 0x07, 0x02, Samsung32(0x07, 0x02)},
        {"Samsung32", 0xFF, 0xFF, Samsung32(0xFF, 0xFF)},
        {"RC5", 0x00, 12, Rc5(true, 0, 12)},  // ends on a 0: its last half, a space, is not sent
        {"RC5", 0x00, 13, Rc5(true, 0, 13)},  // ends on a 1, a mark
        {"RC5", 0x1F, 0x3F, Rc5(true, 0x1F, 0x3F)},
        {"RC5X", 0x00, 12, Rc5(false, 0, 12)},
        {"RC5X", 0x03, 0x45, Rc5(false, 3, 0x05)},  // the seventh bit is the 0 start bit, sent for any command
        {"RC5X", 0x1F, 0x7F, Rc5(false, 0x1F, 0x3F)},
        {"RC6", 0x04, 12, Rc6(4, 12)},
        {"RC6", 0x00, 0x00, Rc6(0, 0)},
        {"RC6", 0xFF, 0xFF, Rc6(0xFF, 0xFF)},  // ends on a 1: its last half, a space, is not sent
        {"SIRC", 0x01, 21, Sirc(Lsb(21, 7) + Lsb(1, 5))},
        {"SIRC", 0x1F, 0x7F, Sirc(Lsb(0x7F, 7) + Lsb(0x1F, 5))},
        {"SIRC15", 0x97, 21, Sirc(Lsb(21, 7) + Lsb(0x97, 8))},
        {"SIRC15", 0xFF, 0x7F, Sirc(Lsb(0x7F, 7) + Lsb(0xFF, 8))},
        {"SIRC20", 26 | 73 << 5, 21, Sirc(Lsb(21, 7) + Lsb(26 | 73 << 5, 13))},
        {"SIRC20", 0x1FFF, 0x7F, Sirc(Lsb(0x7F, 7) + Lsb(0x1FFF, 13))},
        {"SIRC20", 0x0001, 0x00, Sirc(Lsb(0, 7) + Lsb(1, 13))},
        {"Kaseikyo", 0x220021A, 0x13D, Kaseikyo(0x220021A, 0x13D)},
        {"Kaseikyo", 0x0000000, 0x000, Kaseikyo(0, 0)},
        {"Kaseikyo", 0x3FFFFFF, 0x3FF, Kaseikyo(0x3FFFFFF, 0x3FF)},
        {"RCA", 0x5, 0xA3, Rca(0x5, 0xA3)},
        {"RCA", 0xF, 0xFF, Rca(0xF, 0xFF)},
        {"Pioneer", 0xAA, 0x1C, Pioneer(0xAA, 0x1C)},
        {"Pioneer", 0xFF, 0xFF, Pioneer(0xFF, 0xFF)},
    };
    return cases;
}

TEST(FlipperProtocols, EveryProtocolSendsWhatTheFlipperSends) {
    Library library;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.address) + "/" + std::to_string(c.command));
        std::string error;
        const auto code = FlipperKeyCode(c.protocol, c.address, c.command, error);
        ASSERT_TRUE(code) << error;
        SCOPED_TRACE(code->Format + ": " + code->KeyCodes);
        const Rendered rendered = library.Render(*code);
        EXPECT_EQ(rendered.messages, std::vector<std::string>{});
        EXPECT_EQ(rendered.frequency, c.expected.frequency);
        EXPECT_EQ(rendered.once, c.expected.once);
        EXPECT_EQ(rendered.repeat, c.expected.repeat);
    }
}

TEST(FlipperProtocols, EveryProtocolIsCovered) {
    std::set<std::string> covered;
    for (const Case& c : Cases()) covered.insert(c.protocol);
    EXPECT_EQ(covered, (std::set<std::string>{"NEC", "NECext", "NEC42", "NEC42ext", "Samsung32", "RC5", "RC5X", "RC6",
                                              "SIRC", "SIRC15", "SIRC20", "Kaseikyo", "RCA", "Pioneer"}));
}

TEST(FlipperProtocols, AFieldWiderThanItsProtocolIsRefused) {
    const struct {
        const char* protocol;
        uint32_t address, command;
        const char* message;  // empty: taken
    } cases[] = {
        {"NEC", 0xFF, 0xFF, ""},
        {"NEC", 0x100, 0x00, "Address 0x100 is out of range for NEC (mask 0xFF)"},
        {"NEC", 0x00, 0x100, "Command 0x100 is out of range for NEC (mask 0xFF)"},
        {"NECext", 0x10000, 0x00, "Address 0x10000 is out of range for NECext (mask 0xFFFF)"},
        {"NECext", 0x00, 0x10000, "Command 0x10000 is out of range for NECext (mask 0xFFFF)"},
        {"NEC42", 0x2000, 0x00, "Address 0x2000 is out of range for NEC42 (mask 0x1FFF)"},
        {"NEC42", 0x00, 0x100, "Command 0x100 is out of range for NEC42 (mask 0xFF)"},
        {"NEC42ext", 0x4000000, 0x00, "Address 0x4000000 is out of range for NEC42ext (mask 0x3FFFFFF)"},
        {"NEC42ext", 0x00, 0x10000, "Command 0x10000 is out of range for NEC42ext (mask 0xFFFF)"},
        {"Samsung32", 0x100, 0x00, "Address 0x100 is out of range for Samsung32 (mask 0xFF)"},
        {"Samsung32", 0x00, 0x100, "Command 0x100 is out of range for Samsung32 (mask 0xFF)"},
        {"RC5", 0x20, 0x00, "Address 0x20 is out of range for RC5 (mask 0x1F)"},
        {"RC5", 0x00, 0x40, "Command 0x40 is out of range for RC5 (mask 0x3F)"},
        {"RC5X", 0x20, 0x00, "Address 0x20 is out of range for RC5X (mask 0x1F)"},
        {"RC5X", 0x00, 0x80, "Command 0x80 is out of range for RC5X (mask 0x7F)"},
        {"RC6", 0x100, 0x00, "Address 0x100 is out of range for RC6 (mask 0xFF)"},
        {"RC6", 0x00, 0x100, "Command 0x100 is out of range for RC6 (mask 0xFF)"},
        {"SIRC", 0x20, 0x00, "Address 0x20 is out of range for SIRC (mask 0x1F)"},
        {"SIRC", 0x00, 0x80, "Command 0x80 is out of range for SIRC (mask 0x7F)"},
        {"SIRC15", 0x100, 0x00, "Address 0x100 is out of range for SIRC15 (mask 0xFF)"},
        {"SIRC15", 0x00, 0x80, "Command 0x80 is out of range for SIRC15 (mask 0x7F)"},
        {"SIRC20", 0x2000, 0x00, "Address 0x2000 is out of range for SIRC20 (mask 0x1FFF)"},
        {"SIRC20", 0x00, 0x80, "Command 0x80 is out of range for SIRC20 (mask 0x7F)"},
        {"Kaseikyo", 0x4000000, 0x00, "Address 0x4000000 is out of range for Kaseikyo (mask 0x3FFFFFF)"},
        {"Kaseikyo", 0x00, 0x400, "Command 0x400 is out of range for Kaseikyo (mask 0x3FF)"},
        {"RCA", 0x10, 0x00, "Address 0x10 is out of range for RCA (mask 0xF)"},
        {"RCA", 0x00, 0x100, "Command 0x100 is out of range for RCA (mask 0xFF)"},
        {"Pioneer", 0x100, 0x00, "Address 0x100 is out of range for Pioneer (mask 0xFF)"},
        {"Pioneer", 0x00, 0x100, "Command 0x100 is out of range for Pioneer (mask 0xFF)"},
        {"Pioneer", 0xFFFFFFFF, 0x00, "Address 0xFFFFFFFF is out of range for Pioneer (mask 0xFF)"},
        {"NEC1", 0x00, 0x00, "Unknown Flipper protocol NEC1"},
        {"", 0x00, 0x00, "Unknown Flipper protocol "},
        {"necext", 0x00, 0x00, ""},  // the name in any case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.address) + "/" + std::to_string(c.command));
        std::string error;
        const auto code = FlipperKeyCode(c.protocol, c.address, c.command, error);
        EXPECT_EQ(code.has_value(), *c.message == '\0');
        EXPECT_EQ(error, c.message);
    }
}

TEST(FlipperProtocols, KeyLinesAreDecimalWithTheirCountsAndRepeatPart) {
    std::string error;
    EXPECT_EQ(FlipperKeyCode("NEC", 4, 8, error)->KeyCodes, "4,8,1;4,8,1");
    EXPECT_EQ(FlipperKeyCode("SIRC", 1, 21, error)->Format, "SONY12");
    EXPECT_EQ(FlipperKeyCode("SIRC", 1, 21, error)->KeyCodes, "1,21,3;1,21,1");
    EXPECT_EQ(FlipperKeyCode("SIRC20", 26 | 73 << 5, 21, error)->KeyCodes, "26,21,3,S=73;26,21,1");
    EXPECT_EQ(FlipperKeyCode("Pioneer", 0xAA, 0x1C, error)->KeyCodes, "170,28,2;170,28,1");
}

// Each SIRC20 key sets S itself, as a key's assignment stays for the keys after it.
TEST(FlipperProtocols, SircTwentyKeysDoNotInheritAnotherKeysExtension) {
    Library library;
    std::string error;
    const auto first = FlipperKeyCode("SIRC20", 26 | 73 << 5, 21, error);
    const auto second = FlipperKeyCode("SIRC20", 26, 21, error);
    ASSERT_TRUE(first && second);
    const auto rendered = library.Render(first->Format, {first->KeyCodes, second->KeyCodes});
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[0].once, Sirc(Lsb(21, 7) + Lsb(26 | 73 << 5, 13)).once);
    EXPECT_EQ(rendered[1].once, Sirc(Lsb(21, 7) + Lsb(26, 13)).once);
    EXPECT_EQ(rendered[1].repeat, Sirc(Lsb(21, 7) + Lsb(26, 13)).repeat);
}

// A device of one carrier may mix protocols: each item names its own.
TEST(FlipperProtocols, PrefixedItemsWorkInADeviceOfAnotherFormat) {
    Library library;
    std::string error;
    const auto ext = FlipperKeyCode("NECext", 0x1234, 0xABCD, error);
    ASSERT_TRUE(ext);
    const std::string prefix = "(" + ext->Format + "):";
    const std::string codes = ext->KeyCodes;
    const std::string prefixed =
        prefix + codes.substr(0, codes.find(';') + 1) + prefix + codes.substr(codes.find(';') + 1);
    const Rendered rendered = library.Render({"FLIPPER NEC", prefixed});
    const Expected expected = Nec(Lsb(0x1234, 16) + Lsb(0xABCD, 16));
    EXPECT_EQ(rendered.messages, std::vector<std::string>{});
    EXPECT_EQ(rendered.once, expected.once);
    EXPECT_EQ(rendered.repeat, expected.repeat);
}

TEST(FlipperProtocols, KeyCodesMapBackToTheirEntry) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.address) + "/" + std::to_string(c.command));
        std::string error;
        const auto code = FlipperKeyCode(c.protocol, c.address, c.command, error);
        ASSERT_TRUE(code);
        EXPECT_EQ(FlipperMessageOf(code->Format, code->KeyCodes), (FlipperMessage{c.protocol, c.address, c.command}));
    }
}

TEST(FlipperProtocols, CodesThatSendSomethingElseMapToNothing) {
    const struct {
        const char* format;
        const char* codes;
        std::optional<FlipperMessage> message;
    } cases[] = {
        {"FLIPPER NEC", "4,8,1;4,8,1", FlipperMessage{"NEC", 4, 8}},
        {"flipper nec", " 4 , 8 ; 4 , 8 , 1 ", FlipperMessage{"NEC", 4, 8}},  // count from REPEAT, blanks
        {"FLIPPER NEC", "4,8", FlipperMessage{"NEC", 4, 8}},                  // the held frame from the form
        {"FLIPPER NEC", "(FLIPPER NEC):0x4,0x8,1;(Flipper Nec):4,8,1", FlipperMessage{"NEC", 4, 8}},
        {"FLIPPER NEC", "(NEC1):4,8,1;4,8,1", std::nullopt},  // another protocol's item
        {"FLIPPER NEC", "4,8,2;4,8,1", std::nullopt},         // two frames for a press
        {"FLIPPER NEC", "4,8,1;4,9,1", std::nullopt},         // holds another key
        {"FLIPPER NEC", "4,8,1;4,8,2", std::nullopt},
        {"FLIPPER NEC", "8", std::nullopt},                // the device code of the file
        {"FLIPPER NEC", "4,8,1/4,9,1", std::nullopt},      // two codes
        {"FLIPPER NEC", "256,8,1;256,8,1", std::nullopt},  // wider than NEC's address
        {"FLIPPER NEC", "4,8,1,E=2;4,8,1", std::nullopt},  // an assignment of its own
        {"FLIPPER NEC", "4,x,1", std::nullopt},
        {"FLIPPER NEC", "", std::nullopt},
        {"NEC1", "4,8", std::nullopt},  // not the Flipper's timing
        {"SONY12", "1,21,3;1,21,1", FlipperMessage{"SIRC", 1, 21}},
        {"SONY12", "1,21;1,21,1", FlipperMessage{"SIRC", 1, 21}},
        {"SONY12", "1,21,3", std::nullopt},  // sends nothing while held
        {"SONY12", "1,21,1;1,21,1", std::nullopt},
        {"SONY20", "26,21,3,S=73;26,21,1", FlipperMessage{"SIRC20", 26 | 73 << 5, 21}},
        {"SONY20", "26,21,3;26,21,1", std::nullopt},  // S as an earlier key left it
        {"SONY20", "26,21,3,S=256;26,21,1", std::nullopt},
        {"SONY20", "32,21,3,S=0;32,21,1", std::nullopt},
        {"FLIPPER PIONEER", "170,28;170,28,1", FlipperMessage{"Pioneer", 170, 28}},
        {"FLIPPER PIONEER", "170,28,1;170,28,1", std::nullopt},
        {"FLIPPER KASEIKYO", "1,2,1;1,2,1", std::nullopt},  // parity and check byte wrong
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + ": " + c.codes);
        EXPECT_EQ(FlipperMessageOf(c.format, c.codes), c.message);
    }
}

}  // namespace
}  // namespace corvale
