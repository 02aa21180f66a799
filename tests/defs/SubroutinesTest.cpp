#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "defs/Subroutines.h"

namespace corvale {
namespace {

// One row for the rounding tests; out is not looked at when overflows is true, so such rows just
// put 0 there.
struct RoundCase {
    const char* name;
    double in;
    int64_t out;
    bool overflows;
};

TEST(Conversions, IntegerRoundsHalfToEvenAndOverflows) {
    // The range applies after rounding, not before: 32767.4 lies above the limit but rounds to
    // 32767 and fits, while 32767.5 is a tie that goes to the even 32768 and overflows.
    const RoundCase cases[] = {
        {"tie down to even", 2.5, 2, false},
        {"tie up to even", 3.5, 4, false},
        {"negative tie", -2.5, -2, false},
        {"below half", 2.49, 2, false},
        {"largest", 32767, 32767, false},
        {"smallest", -32768, -32768, false},
        {"rounds into range", 32767.4, 32767, false},
        {"one more", 32768, 0, true},
        {"rounds out of range", 32767.5, 0, true},
        {"one less", -32769, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.overflows)
            EXPECT_THROW(ToInteger(c.in), OverflowError);
        else
            EXPECT_EQ(ToInteger(c.in), c.out);
    }
}

TEST(Conversions, LongRoundsHalfToEvenAndOverflows) {
    // A double holds these limits exactly, so the rows one past them really test the 32-bit edge
    // and not a rounded literal.
    const RoundCase cases[] = {
        {"tie", 0.5, 0, false},
        {"tie odd", 1.5, 2, false},
        {"largest", 2147483647.0, 2147483647, false},
        {"smallest", -2147483648.0, -2147483648LL, false},
        {"one more", 2147483648.0, 0, true},
        {"one less", -2147483649.0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.overflows)
            EXPECT_THROW(ToLong(c.in), OverflowError);
        else
            EXPECT_EQ(ToLong(c.in), c.out);
    }
    // A NaN compares false with both limits, so a check that just asks "too small or too large"
    // would let it through to the cast.
    EXPECT_THROW(ToLong(std::nan("")), OverflowError);
    EXPECT_STREQ(OverflowError().what(), "Overflow");
}

TEST(LeadingValue, ReadsTheLongestNumberPrefix) {
    // Blanks, tabs and line ends are skipped even between digits, so "1 2" reads as 12. D marks an
    // exponent like E: "2D2" is 2 * 100 = 200. An exponent without digits is dropped, so "1E" is
    // 1. After &O the digits are octal: "&O17" is 1 * 8 + 7 = 15, and "&O8" has no valid digit and
    // gives 0. A value too small for a double becomes 0 instead of an error.
    const struct {
        const char* in;
        double out;
    } cases[] = {
        {"12AB", 12},
        {"AB", 0},
        {"1 2", 12},
        {"", 0},
        {"38000 Hz", 38000},
        {" \t-1.5", -1.5},
        {"+7", 7},
        {"1E3", 1000},
        {"1e3", 1000},
        {"2D2", 200},
        {"1E", 1},
        {"1E+2x", 100},
        {"1.5E-1", 0.15},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"&H1F", 31},
        {"&h1f", 31},
        {"&O17", 15},
        {"&O8", 0},
        {"&HG", 0},
        {"-", 0},
        {".", 0},
        {"1\n2", 12},
        {"&H7FFFFFFF", 2147483647},
        {"1E-400", 0},
        {"0.000E999999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The comparison is exact, so "1.5E-1" has to give the very double that the literal 0.15
        // gives; an error in the last bit fails.
        EXPECT_EQ(LeadingValue(c.in), c.out);
    }
}

TEST(LeadingValue, NumbersBeyondTheRangeOverflow) {
    // The first two are both 2^31, one more than the largest value accepted in the table above
    // (&O20000000000 is 2 * 8^10). 1E400 is beyond a double, and the last exponent does not even
    // fit a 64-bit integer, so reading the exponent itself must not wrap round.
    for (const char* in : {"&H80000000", "&O20000000000", "1E400", "1E99999999999999999999"}) {
        SCOPED_TRACE(in);
        EXPECT_THROW(LeadingValue(in), OverflowError);
    }
}

TEST(IsNumberText, AcceptsExactlyOneNumber) {
    // Stricter than LeadingValue, which finds 12 in both "12AB" and "1 2": here the whole text
    // must be the number. Blanks may surround it but a tab may not, and D is no exponent mark.
    const struct {
        const char* in;
        bool out;
    } cases[] = {
        {"12", true},    {"-1.5", true}, {"1E3", true},   {"&H1F", true}, {"&O17", true},   {"  12  ", true},
        {"+3", true},    {".5", true},   {"5.", true},    {"1e-3", true}, {"", false},      {"   ", false},
        {"12AB", false}, {"D", false},   {"0X10", false}, {"1 2", false}, {"1E", false},    {"1D3", false},
        {"&H", false},   {"&O8", false}, {"-", false},    {".", false},   {"1.2.3", false}, {"\t1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(IsNumberText(c.in), c.out);
    }
}

TEST(GetToken, SplitsOutsideQuotesAndLeavesTheRest) {
    // The first three rows are the steps of splitting one line: "=" cuts off ONE, "," cuts off
    // 560, and the last call takes 1690 and leaves nothing. Quotes are dropped from the token but
    // kept in the rest, because the next call still needs them to know which separators are
    // quoted. Separators match without regard to case.
    const struct {
        const char* name;
        const char* text;
        const char* sep;
        const char* token;
        const char* rest;
    } cases[] = {
        {"at equals", "ONE = 560, 1690", "=", "ONE", "560, 1690"},
        {"at comma", "560, 1690", ",", "560", "1690"},
        {"last token", "1690", ",", "1690", ""},
        {"quoted separator kept", "A \"x,y\", B", ",", "A x,y", "B"},
        {"quotes dropped", "a\"\"b", ",", "ab", ""},
        {"multi-character separator", "D AS 5", " AS ", "D", "5"},
        {"separator in lower case", "x as 5", " AS ", "x", "5"},
        {"separator last", "X=", "=", "X", ""},
        {"empty text", "", ",", "", ""},
        {"no separator, trimmed", "  abc  ", ",", "abc", ""},
        {"empty separator is a blank", "AB CD", "", "AB", "CD"},
        {"quotes in the rest kept", "A,\"B,C\"", ",", "A", "\"B,C\""},
        {"unbalanced quote runs to the end", "A\"B,C", ",", "AB,C", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GetToken cuts the token off the text it is given, so it works on a copy and the table
        // stays as it is.
        std::string text = c.text;
        std::string token = GetToken(text, c.sep);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(text, c.rest);
        // The view version gives the same, its rest the tail of the text.
        const std::string whole = c.text;
        // The view points into whole, which therefore has to be a named string that lives as long
        // as the view.
        std::string_view view = whole;
        EXPECT_EQ(GetToken(view, c.sep), c.token);
        EXPECT_EQ(view, c.rest);
        // An empty view need not point anywhere in particular, so its end is compared only when
        // something is left.
        if (!view.empty()) {
            EXPECT_EQ(view.data() + view.size(), whole.data() + whole.size());
        }
    }
}

TEST(GetToken, TakesAMegabyteLineInPlace) {
    std::string line;
    // Pairs of "0," and "1 , " take six characters, so the line has 750000. Copying the rest at
    // each token would make the work grow with the square of that length.
    for (int i = 0; i < 250000; ++i) line += std::to_string(i % 10) + (i % 2 ? " , " : ",");
    // These pointers hold only while line is left unchanged; the loop cuts the view, never the
    // string.
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    std::string_view rest = line;
    int tokens = 0;
    bool inPlace = true;
    while (!rest.empty()) {
        // Neighbouring tokens have different digits, so a call that fails to move the view on
        // gives a mismatch next time and ends the loop.
        if (GetToken(rest, ",") != std::to_string(tokens % 10)) break;
        ++tokens;
        // A rest inside the buffer of line, and past its start, shows that it was shortened in
        // place and not copied elsewhere.
        inPlace = inPlace && (rest.empty() || (rest.data() > begin && rest.data() + rest.size() <= end));
    }
    EXPECT_EQ(tokens, 250000);
    EXPECT_TRUE(inPlace);
}

TEST(GetToken, HandlesVeryLongTexts) {
    // The length is beyond what a 16-bit number can count, so a position or length kept in one
    // would fail here.
    std::string text(100000, 'a');
    text += ",b";
    EXPECT_EQ(GetToken(text, ",").size(), 100000u);
    EXPECT_EQ(text, "b");
}

TEST(Normalize, UpperCasesAndRemovesBlanksOnly) {
    // Inner blanks go as well, so "bi phase" and "BIPHASE" become the same word.
    EXPECT_EQ(Normalize("bi phase"), "BIPHASE");
    EXPECT_EQ(Normalize("  Protocol "), "PROTOCOL");
    EXPECT_EQ(Normalize("First Bit"), "FIRSTBIT");
    EXPECT_EQ(Normalize("a\tb"), "A\tB");
    EXPECT_EQ(Normalize("\xe9t\xe9"), "\xe9T\xe9");  // only a-z change case
}

TEST(ParseNumber, DecimalHexAndPrefix) {
    // A 0x prefix makes the text hexadecimal whatever the flag says. Without prefix or flag "1F"
    // is read as a decimal up to the F, giving 1. Fractions round half to even: 12.5 gives 12 and
    // 13.5 gives 14.
    const struct {
        const char* text;
        bool hex;
        int32_t out;
    } cases[] = {
        {"0x1f", false, 31}, {"1F", true, 31},    {"1F", false, 1},    {"", true, 0},     {"", false, 0},
        {"0X1F", true, 31},  {"12.5", false, 12}, {"13.5", false, 14}, {"-7", false, -7}, {"0x", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseNumber(c.text, c.hex), c.out);
    }
    EXPECT_THROW(ParseNumber("2147483648", false), OverflowError);
    // Hex 80000000 is 2^31; it must throw rather than turn into a negative number.
    EXPECT_THROW(ParseNumber("80000000", true), OverflowError);
}

TEST(HexToLong, ReadsDigitsFromTheRight) {
    // A character that is no hex digit counts as 0 but keeps its place: "1G" is 1 * 16 + 0 = 16.
    // Length alone is no overflow, as the twenty digits with leading zeros show.
    const struct {
        const char* text;
        int32_t out;
    } cases[] = {
        {"7FFFFFFF", 2147483647}, {"1G", 16}, {"", 0}, {"ff", 255}, {"00000000000000000001", 1}, {"X1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToLong(c.text), c.out);
    }
    // Cut to 32 bits, "100000000" (2^32) would become 0, so a digit beyond the eighth has to be
    // noticed and not dropped.
    for (const char* text : {"80000000", "100000000", "1000000000000000000000000000000"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(HexToLong(text), OverflowError);
    }
}

TEST(HexDigits, DigitValueAndNibble) {
    EXPECT_EQ(HexDigitValue("0"), 0);
    EXPECT_EQ(HexDigitValue("9"), 9);
    EXPECT_EQ(HexDigitValue("A"), 10);
    EXPECT_EQ(HexDigitValue("f"), 15);
    // Bad text gives the same 0 as the digit "0", so a caller that must tell them apart has to
    // check the text first.
    EXPECT_EQ(HexDigitValue("G"), 0);
    EXPECT_EQ(HexDigitValue(""), 0);
    EXPECT_EQ(HexDigitValue("1F"), 0);
    EXPECT_EQ(NibbleToHex(0), "0");
    EXPECT_EQ(NibbleToHex(11), "b");
    EXPECT_EQ(NibbleToHex(15), "f");
    EXPECT_EQ(NibbleToHex(16), "");
    EXPECT_EQ(NibbleToHex(-1), "");
}

TEST(CountFields, CountsOneCharacterSeparators) {
    EXPECT_EQ(CountFields("1,2,3", ","), 3);
    EXPECT_EQ(CountFields("", ","), 1);
    // Text is compared with the separator one character at a time, so a separator of two
    // characters never matches, and neither does an empty one.
    EXPECT_EQ(CountFields("1,,2", ",,"), 1);
    EXPECT_EQ(CountFields("1,2", ""), 1);
    // 40000 separators would make 40001 fields, beyond the 32767 that ToInteger also allows.
    EXPECT_THROW(CountFields(std::string(40000, ','), ","), OverflowError);
}

TEST(CleanFileName, DropsCharactersNoFileNameMayHold) {
    EXPECT_EQ(CleanFileName("A/B:C?"), "ABC");
    EXPECT_EQ(CleanFileName("a\\b*c<d>e|f g"), "abcdef g");
    // Nor a NUL or any other control character.
    EXPECT_EQ(CleanFileName(std::string("N\0E\tC\r\nT\x1fV\x7f", 11)), "NECTV");
    // Bytes above 0x7F pass unchanged, whether they stand alone or form a UTF-8 character.
    EXPECT_EQ(CleanFileName("\xe9t\xe9 caf\xc3\xa9"), "\xe9t\xe9 caf\xc3\xa9");
}

TEST(ShortestDecimal, WritesTheShortestForm) {
    EXPECT_EQ(ShortestDecimal(4500), "4500");
    EXPECT_EQ(ShortestDecimal(-560), "-560");
    EXPECT_EQ(ShortestDecimal(562.5), "562.5");
    EXPECT_EQ(ShortestDecimal(0), "0");
    // Negative zero loses its sign.
    EXPECT_EQ(ShortestDecimal(-0.0), "0");
    // Digits are written out in full, although 1e+14 would be shorter.
    EXPECT_EQ(ShortestDecimal(100000000000000.0), "100000000000000");
}

}  // namespace
}  // namespace corvale
