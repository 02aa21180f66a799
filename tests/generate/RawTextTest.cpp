#include <gtest/gtest.h>

#include "defs/Protocol.h"
#include "generate/RawText.h"
#include "tests/support/ScriptedHost.h"

namespace corvale {
namespace {

struct RawText : ::testing::Test {
    ProtocolDef p;
    test::ScriptedHost host;
};

TEST_F(RawText, LabelsAreReplacedAndNumbersScaled) {
    p.TimeBase = 560;
    AddDefine(p.Defines, 0, "S = 16 -8", false, host);
    AddDefine(p.Defines, 0, "SELF = SELF", false, host);
    AddDefine(p.Defines, 0, "A = B", false, host);
    AddDefine(p.Defines, 0, "B = A 2", false, host);
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"S 1 -1", "8960 -4480 560 -560"},
        {"9000 -4500 0.5", "9000 -4500 280"},
        {"^108000 1", "^108000 560"},
        {"1 UNDEFINED -1", "560  -560"},
        {"", ""},
        {"SELF", ""},  // refers to itself: stops, contributes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ExpandRawText(p, host, c.in), c.out);
    }
    // Each level of a loop adds its number until the depth runs out.
    EXPECT_EQ(ExpandRawText(p, host, "A").find_first_not_of("1120 "), std::string::npos);
}

TEST_F(RawText, LabelsThatLoopOrMultiplyAreToldAndLeftOut) {
    p.TimeBase = 1;
    AddDefine(p.Defines, 0, "SELF = 1 SELF", false, host);
    AddDefine(p.Defines, 0, "A = B", false, host);
    AddDefine(p.Defines, 0, "B = A 2", false, host);
    // Each of twelve levels names the next four times: 4 to the 12th words.
    for (char c = 'M'; c < 'Y'; ++c) {
        const std::string next(1, static_cast<char>(c + 1));
        AddDefine(p.Defines, 0, std::string(1, c) + " = " + next + " " + next + " " + next + " " + next, false, host);
    }
    AddDefine(p.Defines, 0, "Y = 1", false, host);
    for (int i = 1; i <= 20; ++i)
        AddDefine(p.Defines, 0, "L" + std::to_string(i) + " = L" + std::to_string(i + 1), false, host);
    ASSERT_TRUE(host.messages.empty());
    const struct {
        const char* in;
        const char* out;
        const char* message;
    } cases[] = {
        {"5 SELF", "5 1", "Label SELF refers to itself; it is left out of the raw text"},
        {"A", "2", "Label A refers to itself; it is left out of the raw text"},
        {"M 7", "", "Label M expands to more than 100000 characters; the raw text is left empty"},
        {"L1 7", "7", "Label L1 nests more than 16 labels; the deepest are left out of the raw text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        host.messages.clear();
        EXPECT_EQ(ExpandRawText(p, host, c.in), c.out);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    }
}

}  // namespace
}  // namespace corvale
