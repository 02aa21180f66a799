#include <gtest/gtest.h>

#include "equation/Equation.h"
#include "tests/support/ScriptedHost.h"

namespace corvale {
namespace {

struct Evaluator : ::testing::Test {
    DefinesTable table = DefinesTable(1);
    CurrentCodes codes{4, 12, 0};
    test::ScriptedHost host;

    // Value and type are stored as given, not worked out from the text, so a test can set up an
    // entry whose number differs from what its text says.
    void Define(const std::string& label, const std::string& text, double value = 0, int16_t type = Expression) {
        table.push_back(DefineEntry{label, text, value, type});
    }
    // The entry is removed again after the call, so later cases never find an earlier text under
    // the same label.
    int32_t Eval(const std::string& text) {
        table.push_back(DefineEntry{"UNDER TEST", text, 0, Expression});
        int32_t result = EvaluateLabel(table, codes, host, "under test");
        table.pop_back();
        return result;
    }
};

TEST_F(Evaluator, ComputesExpressionsAsTheAlgorithmReads) {
    Define("F", "FUNCTION", 12, Variable);
    Define("D", "DEVICE", 4, Variable);
    Define("H", "2.5", 2.5, Number);
    Define("T", "3.5", 3.5, Number);
    Define("X", "5*2", 0, Expression);  // never a number: contributes its stored 0
    Define("N", "-3", -3, Number);
    // Equal operators group from the left: 2@3@2 is 8@2 = 64, not 2@9. Labels round half to even,
    // so 2.5 counts as 2 and 3.5 as 4. ~ gives the complement without its sign: ~5 is -6, read as
    // 6. Of values with no operator between them the first stands, as in 5 3.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"F^255", 243},   {"2*3+4", 10},  {"2*(3+4)", 14}, {"2@3*2", 16}, {"1|6&3", 3},     {"7/2", 3},
        {"~5", 6},        {"~0", 1},      {"~~5", 6},      {"0X10", 16},  {"0x1f", 31},     {"8-3-2", 3},
        {"2@3@2", 64},    {"X+1", 1},     {"H*2", 4},      {"T*2", 8},    {"5 3", 5},       {"A~B", 0},
        {"D*16+F", 76},   {"N", -3},      {"N*~N", -6},    {"2@N", 0},    {"32767", 32767}, {"0X7FFF", 32767},
        {"40000", 40000},  // a whole text that is a number is no expression
        {"DEV", 4},       {"f&0x0F", 12}, {"~N", 2},       {"F/0X3", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.messages.clear();
        EXPECT_EQ(Eval(c.text), c.value);
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST_F(Evaluator, FailuresShowAMessageAndGiveZero) {
    Define("B", "40000", 40000, Number);
    for (const char* text :
         {"-7/2", "", "1/0", "-32768/-1", "1)", "+", "(", "~", "(1+2", "-7/2+5", "2@-1", "0@-1", "0X8000000000000000",
          "9223372036854775807+1", "0-9223372036854775807-2", "3037000500*3037000500", "2@63", "B*B*B*B*B"}) {
        SCOPED_TRACE(text);
        host.messages.clear();
        EXPECT_EQ(Eval(text), 0);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("UNDER TEST"), std::string::npos);
    }
}

// Values are 64 bits wide; a label read by a 32-bit output fails beyond 32.
TEST_F(Evaluator, ValuesAreSixtyFourBitsWide) {
    Define("B", "40000", 40000, Number);
    Define("D", "DEVICE", 4, Variable);
    Define("M", "9223372036854775807", 9223372036854775807.0, Number);
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"0X8000", 32768},
        {"40000+1", 40001},
        {"200*200", 40000},
        {"2@15", 32768},
        {"B+1", 40001},
        {"2@62", int64_t{1} << 62},
        {"0XFFFFFFFFFFFF", 0xFFFFFFFFFFFF},                       // 48 bits
        {"D*65536*65536*65536+0X123456789ABC", 0x4123456789ABC},  // a 51-bit field of the device code
        {"0XFFFFFFFFFFFF^0X0F0F0F0F0F0F", 0xF0F0F0F0F0F0},
        {"9223372036854775807", INT64_MAX},
        {"M-1", INT64_MAX - 1},       // a number label's digits read exactly
        {"~2147483648", 2147483649},  // the magnitude of the complement, as for 16 bits
        {"7/0-2", 0},                 // shown as a failure below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.messages.clear();
        table.push_back(DefineEntry{"WIDE", c.text, 0, Expression});
        EXPECT_EQ(EvaluateWideLabel(table, codes, host, "WIDE"), c.value);
        EXPECT_EQ(host.messages.size(), c.value == 0 ? 1u : 0u);
        // Read as 32 bits, a value beyond them fails.
        host.messages.clear();
        const bool fits = c.value >= INT32_MIN && c.value <= INT32_MAX;
        EXPECT_EQ(EvaluateLabel(table, codes, host, "WIDE"), fits ? c.value : 0);
        if (!fits) {
            EXPECT_EQ(host.messages, std::vector<std::string>{std::string("Overflow in the label WIDE = ") + c.text});
        }
        table.pop_back();
    }
}

TEST_F(Evaluator, WholeValueTexts) {
    Define("DV", "Device");
    Define("FN", "FUNCTION");
    Define("EX", "EXTENSION");
    Define("SPACED", " DEVICE ");
    Define("R", "12.7", 12.7, Number);
    Define("Q", "2.5", 2.5, Number);
    codes.CurrentExtension = 99;  // never set in a run; read as it stands
    EXPECT_EQ(EvaluateLabel(table, codes, host, "dv"), 4);
    EXPECT_EQ(EvaluateLabel(table, codes, host, "FN"), 12);
    EXPECT_EQ(EvaluateLabel(table, codes, host, "EX"), 99);
    EXPECT_EQ(EvaluateLabel(table, codes, host, "R"), 13);
    EXPECT_EQ(EvaluateLabel(table, codes, host, "Q"), 2);
    EXPECT_EQ(EvaluateLabel(table, codes, host, "MISSING"), 0);
    // Checked before SPACED is evaluated: even the missing label gave its 0 without a message.
    EXPECT_TRUE(host.messages.empty());
    // Blanks around the word make it an expression of the letters D, E, V, ...
    EXPECT_EQ(EvaluateLabel(table, codes, host, "SPACED"), 0);
}

// A higher number binds tighter, so 2@3*2 is 8*2. Whatever is not an operator, the parenthesis and
// the empty text included, ranks 0.
TEST(OperatorPrecedence, Table) {
    const struct {
        const char* op;
        int16_t precedence;
    } cases[] = {{"~", 12}, {"@", 10}, {"*", 8}, {"/", 8}, {"+", 6}, {"-", 6},
                 {"&", 2},  {"^", 2},  {"|", 2}, {"", 0},  {"(", 0}, {"x", 0}};
    for (const auto& c : cases) EXPECT_EQ(OperatorPrecedence(c.op), c.precedence) << c.op;
}

}  // namespace
}  // namespace corvale
