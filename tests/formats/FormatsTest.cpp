// The table of formats: which format a file's content is taken for, and the
// export's words and entries of each.
#include <gtest/gtest.h>

#include "export/Export.h"
#include "formats/Formats.h"

namespace corvale {
namespace {

const char* Recognised(const std::string& text) {
    const ForeignFormat* format = RecogniseFormat(text);
    return format == nullptr ? "none" : format->Word;
}

TEST(Formats, AFilesContentNamesItsFormat) {
    const std::string pronto = "POWER: 0000 006D 0001 0000 0156 00AB\n";
    const struct {
        const char* name;
        std::string text;
        const char* format;
    } cases[] = {
        {"a Flipper header", "Filetype: IR signals file\nVersion: 1\n", "flipper"},
        {"a Flipper header after blank lines, in any case", "\n  \nFILETYPE: IR library file\n", "flipper"},
        {"a Flipper header wins over later remotes", "Filetype: x\nbegin remote\n" + pronto, "flipper"},
        {"a Flipper header only on the first line", "# a comment\nFiletype: IR signals file\n", "none"},
        {"a remote", "# lircd.conf\n  BEGIN REMOTE\n  name tv\n", "lircd"},
        {"a remote wins over Pronto lines before it", pronto + "begin remote\n", "lircd"},
        {"Pronto hex", "# codes\n" + pronto, "pronto-hex"},
        {"three Pronto words are not enough", "POWER: 0000 006D 0001\n", "none"},
        {"a NUL byte", std::string("Filetype: x\n\0", 13), "none"},
        {"nothing", "", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Recognised(c.text), c.format);
    }
}

TEST(Formats, ExportWordsAndEntries) {
    EXPECT_EQ(ExportFormatEntries(), (std::vector<std::string>{"LIRC lircd.conf", "Flipper Zero .ir",
                                                               "Broadlink (base64)", "Pronto hex text"}));
    const struct {
        const char* word;
        const char* format;  // the --to word of the format found
    } cases[] = {
        {"lircd", "lircd"},
        {"flipper", "flipper"},
        {"broadlink", "broadlink"},
        {"pronto-hex", "pronto-hex"},
        {"Pronto hex text", "pronto-hex"},
        {"LIRC", nullptr},
        {"Lircd", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const ForeignFormat* format = ExportFormatNamed(c.word);
        EXPECT_STREQ(format != nullptr ? format->Word : nullptr, c.format);
    }
    EXPECT_EQ(ExportFormatWords(), "lircd, flipper, broadlink or pronto-hex");
}

}  // namespace
}  // namespace corvale
