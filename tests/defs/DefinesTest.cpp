/*
 * Checks how the text of a define directive becomes a typed entry in a table, and how entries are
 * found again. The fixture passes each directive to AddDefine together with the current time base,
 * then looks the label up and compares type, value and text. Problems show up in two ways: as
 * messages collected by the scripted host, or as exceptions. The order of directives matters,
 * because an expression is classed by the labels already in the table and raw times are scaled
 * when they are added.
 */
#include <gtest/gtest.h>

#include "defs/Defines.h"
#include "defs/Subroutines.h"
#include "tests/support/ScriptedHost.h"

namespace corvale {
namespace {

struct Defines : ::testing::Test {
    // Slot 0 is a placeholder: FindDefine returns 0 for "not found", so real labels start at 1.
    DefinesTable table = DefinesTable(1);
    test::ScriptedHost host;
    int16_t timeBase = 0;

    void Add(const std::string& directive, bool override = false) {
        AddDefine(table, timeBase, directive, override, host);
    }
    // A missing label is recorded as a failure and slot 0 is returned, so the test goes on with a
    // valid entry.
    const DefineEntry& At(const std::string& label) {
        int index = FindDefine(table, label);
        EXPECT_NE(index, 0) << label;
        return table[index];
    }
};

TEST_F(Defines, ClassifiesEveryKindOfText) {
    timeBase = 560;
    Add("D AS DEVICE");
    Add("F = function");
    // D and F are in the table first, which makes D+1 a VariableExpression while 5+3 is a plain
    // Expression. With time base 560, [16 -8] becomes 8960 -4480 and 0.5 becomes 280, but 9000 is
    // kept.
    const struct {
        const char* directive;
        const char* label;
        int16_t type;
        double value;
        const char* text;
    } cases[] = {
        {"d2 as device", "D2", Variable, 0, "device"},
        {"E AS EXTENSION", "E", Variable, 0, "EXTENSION"},
        {"X = 12", "X", Number, 12, "12"},
        {"H = &H10", "H", Number, 16, "&H10"},
        {"K = 1E2", "K", Number, 100, "1E2"},
        {"Y = D+1", "Y", VariableExpression, 0, "D+1"},
        {"W = 5+3", "W", Expression, 0, "5+3"},
        {"V = 0X1F", "V", VariableExpression, 0, "0X1F"},  // the F of the number is the label F
        {"U = 0X10", "U", Expression, 0, "0X10"},
        {"Q = DEV+1", "Q", VariableExpression, 0, "DEV+1"},  // D, E and V are looked up one by one
        {"S = [16 -8]", "S", RawData, 0, "8960 -4480"},
        {"T = [9000 -4500 0.5]", "T", RawData, 0, "9000 -4500 280"},
        {"N = []", "N", RawData, 0, ""},
        {"P = ^10000", "P", Extent, 10000, "^10000"},
        {"X2 AS 5 = 3", "X2", Expression, 0, "5 = 3"},
        {"  spaced label  =  4 ", "SPACED LABEL", Number, 4, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directive);
        Add(c.directive);
        const DefineEntry& entry = At(c.label);
        EXPECT_EQ(entry.Type, c.type);
        EXPECT_EQ(entry.Value, c.value);
        EXPECT_EQ(entry.Text, c.text);
    }
    Add("Z = Y*2");
    EXPECT_EQ(At("Z").Type, VariableExpression);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Defines, RawDataIsScaledByTheTimeBaseInForce) {
    Add("S = [16 8]");
    EXPECT_EQ(At("S").Text, "16 8");
    timeBase = 560;
    Add("R = [16  8]");
    EXPECT_EQ(At("R").Text, "8960 4480");
    // 562.5 exceeds the time base and is kept as it is; A and ^9 are not plain numbers and pass
    // through.
    EXPECT_EQ(ScaleRawTimes("1 -1 562.5 A ^9", 560), "560 -560 562.5 A ^9");
    EXPECT_EQ(ScaleRawTimes("0.5", 889), "444.5");
}

TEST_F(Defines, DuplicatesAndOverrides) {
    Add("D AS DEVICE");
    Add("X = 7");
    Add("X = 8");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Duplicate Definition for label X"});
    EXPECT_EQ(At("X").Value, 7);

    // A redefinition keeps the label's place and, for a non-number, its value.
    Add("X = D*2", true);
    // D holds place 1 and X place 2; the refused duplicate took no place, so NEW comes third.
    EXPECT_EQ(FindDefine(table, "x"), 2);
    EXPECT_EQ(At("X").Type, VariableExpression);
    EXPECT_EQ(At("X").Value, 7);
    Add("NEW = 3", true);
    EXPECT_EQ(FindDefine(table, "NEW"), 3);
}

TEST_F(Defines, BadDirectivesChangeNothing) {
    Add("X 12");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Badly formed DEFINES directive, 'X 12'"});
    EXPECT_EQ(table.size(), 1u);

    for (const char* directive : {"P = ^", "P = ^abc"}) {
        SCOPED_TRACE(directive);
        EXPECT_THROW(Add(directive), DefinitionError);
        EXPECT_EQ(FindDefine(table, "P"), 0);
    }
    // &H80000000 is 2147483648, one more than a signed 32-bit number can hold.
    EXPECT_THROW(Add("H = &H80000000"), OverflowError);
    EXPECT_EQ(FindDefine(table, "H"), 0);
}

// The argument is put in upper case but not trimmed, so " AB" is not found.
TEST_F(Defines, FindDefineComparesTheWholeLabelInUpperCase) {
    Add("AB = 1");
    EXPECT_EQ(FindDefine(table, "ab"), 1);
    EXPECT_EQ(FindDefine(table, " AB"), 0);
    EXPECT_EQ(FindDefine(table, "A"), 0);
    EXPECT_EQ(FindDefine(table, ""), 0);
}

}  // namespace
}  // namespace corvale
