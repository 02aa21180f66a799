#include <gtest/gtest.h>

#include "defs/Subroutines.h"
#include "pronto/Pronto.h"
#include "shell/Generation.h"
#include "shell/runs/ProntoRun.h"
#include "tests/support/Database.h"

namespace corvale {
namespace {

// Zero and negative frequencies give carrier word 0, while one too low for a 16-bit word throws:
// 109 at 38000 Hz scales to about 41400 at 100 Hz, above 32767.
TEST(ProntoCarrier, WordsAndTheirReducedValues) {
    EXPECT_EQ(FrequencyWord(38000), 109);
    EXPECT_EQ(CarrierWord(38000), 106);
    EXPECT_EQ(CarrierWord(36000), 111);
    EXPECT_EQ(CarrierWord(40000), 101);
    EXPECT_EQ(CarrierWord(0), 0);
    EXPECT_EQ(CarrierWord(-5), 0);
    // The table's borders, by the frequency that gives each word.
    const struct {
        int16_t word, carrier;
    } borders[] = {{27, 27},   {28, 27},   {55, 54},   {56, 54},   {82, 80},  {83, 80},
                   {110, 107}, {111, 107}, {248, 240}, {249, 240}, {300, 291}};
    // The frequency is cut to a whole number, so the ASSERT first makes sure it still rounds back
    // to the word of its row; otherwise a neighbour's carrier would be compared. The rows up to
    // 249 come in pairs where the reduction grows by one: 55 loses 1, 56 loses 2, and both give
    // 54.
    for (const auto& b : borders) {
        SCOPED_TRACE(b.word);
        const int32_t frequency = static_cast<int32_t>(1e6 / (b.word * kProntoClockUnit));
        ASSERT_EQ(FrequencyWord(frequency), b.word);
        EXPECT_EQ(CarrierWord(frequency), b.carrier);
    }
    EXPECT_FLOAT_EQ(EffectiveCarrier(38000), static_cast<float>(1e6 / (109 * kProntoClockUnit)));
    EXPECT_THROW(FrequencyWord(100), OverflowError);
}

TEST(ProntoListing, Hex4AndFormatListValue) {
    EXPECT_EQ(Hex4(0), "0000");
    EXPECT_EQ(Hex4(255), "00FF");
    EXPECT_EQ(Hex4(0x11170), "1170");
    EXPECT_EQ(Hex4(106), "006A");
    EXPECT_EQ(Hex4(-1), "FFFF");
    EXPECT_EQ(FormatListValue("12", false), "0012 ");
    EXPECT_EQ(FormatListValue("12345", false), "12345 ");
    // The value is the leading number of the text: 34 is hex 22 and the rest is ignored. Empty
    // text counts as 0, and a number longer than four digits is not cut.
    EXPECT_EQ(FormatListValue("34 and more", true), "0022 ");
    EXPECT_EQ(FormatListValue("", false), "0000 ");
    EXPECT_EQ(ZeroPad(7, 3), "007");
    EXPECT_EQ(ZeroPad(1234, 3), "1234");
    EXPECT_EQ(ZeroPad(-5, 2), "-05");
}

struct Encoders : test::DatabaseTest {
    // Durations are counted from 1, the repeat part straight after the once part: 5 and 4 entries
    // fill 1 to 9, and Length is i - 1. The fresh BurstSequence drops what an earlier call left.
    void Sequence(std::vector<int32_t> once, std::vector<int32_t> repeat) {
        BurstSequence& s = state.CurrentSequence;
        s = BurstSequence{};
        int i = 1;
        for (int32_t d : once) s.Durations[i++] = d;
        for (int32_t d : repeat) s.Durations[i++] = d;
        s.OnceLength = static_cast<int16_t>(once.size());
        s.RepeatLength = static_cast<int16_t>(repeat.size());
        s.Length = static_cast<int16_t>(i - 1);
    }
    void Device() {
        state.F.DvcMfglist.Text = "MAKER";
        state.F.DvcTypeList.Text = "TV";
        state.F.Model.Text = "M1";
    }
};

TEST_F(Encoders, LearnedCodeInCarrierCycles) {
    Device();
    state.ProtocolDef.Frequency = 38000;
    state.Codes.CurrentFunction = 7;
    state.IRCodeRecord.ButtonID = 4;
    state.IRCodeRecord.FunctionID = 7;
    Sequence({9024, -4512, 560, -560, 560}, {9024, -2256, 560, -96156});
    EncodeProntoCode(state, host, "NEC1");
    const IRCodeRecord& r = state.IRCodeRecord;
    EXPECT_EQ(r.Label, "007");  // an empty label takes the function code
    EXPECT_EQ(r.Details, "0x0000");
    EXPECT_EQ(r.Carrier, 106);
    EXPECT_EQ(r.OnceCounter, 2);  // 5 / 2 rounds to even
    EXPECT_EQ(r.RepeatCounter, 2);
    // The counts follow the carrier of word 109, not the nominal 38000 Hz. At 38000 Hz, 4512 us is
    // 171.46 cycles and 96156 us is 3653.93, which would round to 171 and 3654; the slightly
    // higher effective carrier gives 172 and 3657.
    EXPECT_EQ(r.IRcode, "343 172 21 21 21 343 86 21 3657 ");
    EXPECT_EQ(state.F.status.Text, "Function=007 (4,7)");
    EXPECT_EQ(Rows("SELECT Label, IRcode, Carrier FROM \"IR Codes\""),
              std::vector<std::string>{"007|343 172 21 21 21 343 86 21 3657 |106"});
    EXPECT_GE(host.eventPumps, 1);
}

TEST_F(Encoders, NoUsableCarrierStoresNothing) {
    Device();
    state.IRCodeRecord.Label = "POWER";
    Sequence({560, -560}, {});
    // 100 is the frequency at which FrequencyWord overflows; the encoder has to end in one message
    // there, as for zero and a negative value.
    for (int32_t frequency : {0, -38000, 100}) {
        SCOPED_TRACE(frequency);
        host.messages.clear();
        state.ProtocolDef.Frequency = frequency;
        EncodeProntoCode(state, host, "X");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("POWER"), std::string::npos);
    }
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
}

TEST_F(Encoders, RC5AndRC6Forms) {
    Device();
    // Details is a decimal count on 5000 for RC5 and 6000 for RC6, plus the number of codes less
    // one: three RC6 codes give 6002, eleven RC5 codes 5010, none 4999. The button and function
    // expected are the function and device of the last code. A null text skips its check.
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> codes;
        const char* protocol;
        const char* details;
        const char* irCode;
        const char* fullText;
        int32_t button, function;
    } cases[] = {
        {"one RC5 code", {{0, 12}}, "RC5", "0x5000", "00 12", "MAKER-M1 (0,12)", 12, 0},
        {"three RC6 codes",
         {{1, 2}, {3, 4}, {5, 123}},
         "RC6",
         "0x6002",
         "01 02 03 04 05 123",
         "MAKER-M1 (1,2)-(3,4)-(5,123)",
         123,
         5},
        {"eleven RC5 codes", std::vector<std::pair<int32_t, int32_t>>(11, {1, 1}), "RC5", "0x5010", nullptr, nullptr, 1,
         1},
        {"no codes", {}, "RC5", "0x4999", "", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCurrentCode(state);
        KeyEntry key;
        key.Label = "KEY";
        for (auto [device, function] : c.codes) key.Codes.push_back({c.protocol, device, function, 1});
        key.OnceCount = static_cast<uint32_t>(key.Codes.size());
        EncodeRC5RC6Code(state, host, key, c.protocol);
        const IRCodeRecord& r = state.IRCodeRecord;
        EXPECT_EQ(r.Details, c.details);
        EXPECT_EQ(r.OnceCounter, static_cast<int16_t>(c.codes.size()));
        EXPECT_EQ(r.RepeatCounter, 0);
        EXPECT_EQ(r.Carrier, 0);
        if (c.irCode) {
            EXPECT_EQ(r.IRcode, c.irCode);
        }
        if (c.fullText) {
            EXPECT_EQ(r.FullText, c.fullText);
        }
        EXPECT_EQ(r.ButtonID, c.button);
        EXPECT_EQ(r.FunctionID, c.function);
    }
    EXPECT_EQ(state.F.status.Text, "Function=KEY (0,0)");
    ClearCurrentCode(state);
    KeyEntry key;
    key.Codes.push_back({"RC5", 0, 12, 1});
    key.OnceCount = 1;
    EncodeRC5RC6Code(state, host, key, "RC5");
    EXPECT_EQ(state.F.status.Text, "Function=000 (12,0)");
}

TEST_F(Encoders, ListingsOfTheCodeOnShow) {
    IRCodeRecord r;
    r.OnceCounter = 34;
    r.RepeatCounter = 2;
    r.IRcode = "342 171 21";
    std::string list = ProntoListing(r, 38000, true);
    EXPECT_EQ(list.substr(0, list.find("\r\n")), "0000 006A 0022 0002 ");
    EXPECT_EQ(list.substr(list.find("\r\n") + 2, 15), "0156 00AB 0015 ");
    // The first line is four words of five characters and a line break, 22 in all. The body has 2
    // * (34 + 2) = 72 words, of which the record supplies three.
    EXPECT_EQ(list.size(), 22u + 72u * 5u);  // missing words list as zero
    EXPECT_EQ(ProntoListing(r, 38000, false).substr(0, 25), "0000 0106 0034 0002 \r\n034");

    Sequence({9000, -4500, 560, -40000, 12}, {});
    EXPECT_EQ(RawBurstListing(state.CurrentSequence), "9000 -4500 0560 -40000 \r\n\r\n0012 ");
}

}  // namespace
}  // namespace corvale
