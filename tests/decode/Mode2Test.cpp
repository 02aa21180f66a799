#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/Mode2.h"

namespace corvale {
namespace {

// The ways mode2 text splits into captures: blank lines, long spaces and
// timeouts end one; bare numbers alternate; silence before a mark is dropped.
TEST(Mode2Test, CapturesEndAtBlankLinesLongSpacesAndTimeouts) {
    const std::string text =
        "space 16777215\n"
        "pulse 9000\n"
        "space 4500\n"
        "pulse 560\n"
        "space 120000\n"  // ends the first capture
        "pulse 900\r\n"
        "space 900\n"
        "pulse 900\n"
        "\n"
        "  300\n"
        "600\n"
        "300\n"
        "timeout 200000\n"
        "pulse 100\n"
        "pulse 50\n";  // two pulses in a row join into one mark
    std::vector<Mode2Problem> problems;
    const std::vector<Mode2Capture> captures = ReadMode2(text, problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(captures.size(), 4u);
    EXPECT_EQ(captures[0].Line, 2);
    EXPECT_EQ(captures[0].Durations, (std::vector<int32_t>{9000, -4500, 560}));
    EXPECT_EQ(captures[1].Line, 6);
    EXPECT_EQ(captures[1].Durations, (std::vector<int32_t>{900, -900, 900}));
    EXPECT_EQ(captures[2].Line, 10);
    EXPECT_EQ(captures[2].Durations, (std::vector<int32_t>{300, -600, 300}));
    EXPECT_EQ(captures[3].Durations, (std::vector<int32_t>{100, 50}));
}

// A line that is no duration, or a duration of 0, a negative one or one too
// long, is told with its line; the capture it stands in is dropped, the
// others are read.
TEST(Mode2Test, ABadLineIsToldWithItsLineAndSpoilsOnlyItsCapture) {
    struct Case {
        std::string line, message;
    };
    const Case cases[] = {
        {"pulse 0", "a duration of 0 us"},           {"space -5", "a duration of -5 us"},
        {"space 0", "a duration of 0 us"},           {"pulse 3000000", "a duration of 3000000 us"},
        {"pulse x", "\"pulse x\" is no mode2 line"}, {"hello world", "\"hello world\" is no mode2 line"},
    };
    for (const Case& c : cases) {
        std::vector<Mode2Problem> problems;
        const std::vector<Mode2Capture> captures =
            ReadMode2("pulse 500\nspace 500\n" + c.line + "\npulse 500\n\npulse 700\nspace 700\npulse 700\n", problems);
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].Line, 3);
        EXPECT_NE(problems[0].Text.find(c.message), std::string::npos) << problems[0].Text;
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_EQ(captures[0].Line, 6);
    }
}

TEST(Mode2Test, AMillionDurationsAreToldOnceAsTooMany) {
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += i % 2 ? "space 500\n" : "pulse 500\n";
    std::vector<Mode2Problem> problems;
    EXPECT_TRUE(ReadMode2(text, problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Line, 1);
    EXPECT_NE(problems[0].Text.find("more than 10000 durations"), std::string::npos);
}

TEST(Mode2Test, OnlyTextOfDurationsLooksLikeMode2) {
    EXPECT_TRUE(LooksLikeMode2("\n\npulse 9000\nspace 4500\n"));
    EXPECT_TRUE(LooksLikeMode2("9000\n4500\n"));
    EXPECT_FALSE(LooksLikeMode2("Filetype: IR signals file\n"));
    EXPECT_FALSE(LooksLikeMode2("begin remote\n"));
    EXPECT_FALSE(LooksLikeMode2("0000 006D 0000 0022\n"));
    EXPECT_FALSE(LooksLikeMode2(""));
}

}  // namespace
}  // namespace corvale
