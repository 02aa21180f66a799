// Which calls open the window and which are for the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "defs/Subroutines.h"

namespace corvale {
namespace {

bool IsCommand(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "corvale");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return cli::IsCommand(static_cast<int>(arguments.size()), argv.data());
}

TEST(CommandLine, OnlyTheToolkitsOwnOptionsOpenTheWindow) {
    const struct {
        std::vector<std::string> arguments;
        bool command;
    } cases[] = {
        {{}, false},
        {{"-platform", "offscreen"}, false},
        {{"--platform", "xcb", "-reverse", "-style=fusion", "-qwindowgeometry", "100x100+0+0"}, false},
        {{"-stylesheet", "a.qss", "-qmljsdebugger=port:1234", "-widgetcount", "-display", ":1"}, false},
        {{"render", "NEC TV"}, true},
        {{"rendr", "NEC TV"}, true},
        {{"NEC TV"}, true},
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--bogus"}, true},
        {{"-platform"}, true},  // its value is missing
        {{"-platform", "offscreen", "render"}, true},
    };
    for (const auto& c : cases) {
        std::string call;
        for (const auto& argument : c.arguments) call += argument + " ";
        SCOPED_TRACE(call);
        EXPECT_EQ(IsCommand(c.arguments), c.command);
    }
}

// The key names of `corvale render` are escaped byte for byte as the JSON
// library escapes them: every byte below 0x80 alone, and UTF-8 characters.
TEST(CommandLine, JsonStringsAsTheJsonLibraryWritesThem) {
    std::vector<std::string> texts = {"", "plain", "A\"B\\C/D", "\xC3\x84\xF0\x9F\x93\xBA", "a\x7F"};
    for (int c = 0; c < 0x80; ++c) texts.push_back("x" + std::string(1, static_cast<char>(c)) + "y");
    for (const std::string& text : texts) EXPECT_EQ(JsonString(text), nlohmann::json(text).dump()) << text;
}

}  // namespace
}  // namespace corvale
