/*
 * Evaluates the texts of a defines table to whole numbers and checks both the value and the
 * messages shown to the host. A label is looked up without regard to case, and its text is either
 * one whole value or an expression over numbers and other labels. Intermediate results have to fit
 * 16 bits; a failure gives 0 and one message.
 */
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
    // A minus sign is taken only as subtraction here, so 2@-1 fails, though 2@N with N = -3 gives
    // 0. 200*200 and 2@15 pass 32767.
    for (const char* text : {"-7/2", "0X8000", "40000+1", "", "1/0", "-32768/-1", "200*200", "2@15", "B+1", "1)", "+",
                             "(", "~", "(1+2", "-7/2+5", "2@-1"}) {
        SCOPED_TRACE(text);
        host.messages.clear();
        EXPECT_EQ(Eval(text), 0);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("UNDER TEST"), std::string::npos);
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
