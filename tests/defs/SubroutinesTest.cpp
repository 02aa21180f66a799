/*
 * Checks the conversion, text, path and file helpers of defs/Subroutines.h against fixed inputs
 * and results. Many tests walk a table and give the row to SCOPED_TRACE, so a failure names the
 * input behind it. The file tests work in a TempDir and judge what is on disk afterwards through
 * Content, Names and Mode, not just what a call returned. WriteFileReplacing and FileLock are
 * tested together where they meet: a write can go through a lock holder, and a locked partial file
 * has to survive another write. Modes, links, fifos and owners make these tests depend on a POSIX
 * system.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "defs/Subroutines.h"
#include "tests/support/TempDir.h"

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

TEST(ReadSourceLine, RemovesComments) {
    // A semicolon starts a comment only as the very first character, so one after blanks is kept.
    // An apostrophe cuts the line wherever it stands, and the blank before it remains.
    const struct {
        const char* line;
        const char* out;
    } cases[] = {
        {"; a comment", ""},
        {"  ; kept", "  ; kept"},
        {"FORM = D,F ' the form", "FORM = D,F "},
        {"'comment", ""},
        {"'comment 'again", ""},
        {"A;B", "A;B"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line end makes even the empty row a line to be read, not a file already at its end.
        SourceFile file(std::string(c.line) + "\r\n");
        EXPECT_EQ(ReadSourceLine(file), c.out);
    }
}

TEST(SourceFile, LinesEndAtCrLfLoneCrOrLoneLf) {
    SourceFile file("a\r\nb\rc\nd\r\n\r\ne");
    std::vector<std::string> lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine());
    // CR LF has to count as one end, or an empty line would appear between "a" and "b". The one
    // empty entry comes from the two line ends after "d", and "e" counts although no line end
    // follows it.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(file.LineNumber(), 6);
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

TEST(ParentPath, OneLevelUpToTheRoot) {
    // The path passed in is changed too: updated is what it holds after the call, without a
    // trailing slash. Climbing from "/A/B" gives "/A", then "/", then "", so a loop that goes up
    // ends at the empty text.
    const struct {
        const char* in;
        const char* out;
        const char* updated;
    } cases[] = {
        {"/A/B", "/A", "/A/B"}, {"/A/B/", "/A", "/A/B"}, {"/A", "/", "/A"},   {"/", "", ""},
        {"", "", ""},           {"A", "", "A"},          {"A/B", "A", "A/B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string path = c.in;
        EXPECT_EQ(ParentPath(path), c.out);
        EXPECT_EQ(path, c.updated);
    }
}

TEST(CleanFileName, DropsCharactersNoFileNameMayHold) {
    EXPECT_EQ(CleanFileName("A/B:C?"), "ABC");
    EXPECT_EQ(CleanFileName("a\\b*c<d>e|f g"), "abcdef g");
    // Nor a NUL or any other control character.
    EXPECT_EQ(CleanFileName(std::string("N\0E\tC\r\nT\x1fV\x7f", 11)), "NECTV");
    // Bytes above 0x7F pass unchanged, whether they stand alone or form a UTF-8 character.
    EXPECT_EQ(CleanFileName("\xe9t\xe9 caf\xc3\xa9"), "\xe9t\xe9 caf\xc3\xa9");
}

TEST(FileTests, FoldersAndFiles) {
    test::TempDir dir;
    std::string file = dir.Write("x.txt", "x");
    std::string folder = dir.MakeFolder("sub");
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_TRUE(FolderExists(folder + "/"));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(dir.Path("missing")));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(dir.Path("missing")));
    EXPECT_FALSE(FileExists(""));
    // A fifo and a device exist but are not regular files. Opening a fifo can block and /dev/zero
    // never ends, so code that goes on to read a file must not be told they are there.
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(FileExists(dir.Path("fifo")));
    EXPECT_FALSE(FileExists("/dev/zero"));
}

// Binary mode keeps the bytes as they are. A missing file gives "" just like an empty one, so
// expect some text when existence matters.
std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sorted because a directory is listed in no fixed order. Comparing the full list also reveals
// partial files left behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask takes off the file type bits. stat follows links, so for a link this is the mode of its
// target; on failure the zeroed st gives 0 besides the reported error.
mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(WriteFileReplacing, KeepsTheModeAndOwnerOfTheFileReplaced) {
    // 0664 lets the group write, which a umask of 022 strips from a newly created file, so giving
    // the old mode at creation is not enough to keep it.
    const mode_t modes[] = {0600, 0640, 0755, 0664};
    for (mode_t mode : modes) {
        SCOPED_TRACE(mode);
        test::TempDir dir;
        const std::string file = dir.Write("out.cde", "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        WriteFileReplacing(file, "new", "The code file");
        EXPECT_EQ(Content(file), "new");
        EXPECT_EQ(Mode(file), mode);
    }
    // A new file gets the usual mode.
    test::TempDir dir;
    // The umask belongs to the whole process, so it is fixed just for this write, where 0666
    // without 022 gives 0644, and then put back for the other tests.
    const mode_t mask = ::umask(022);
    WriteFileReplacing(dir.Path("fresh.cde"), "x", "The code file");
    ::umask(mask);
    EXPECT_EQ(Mode(dir.Path("fresh.cde")), 0644u);

    // Only the superuser may give a file to another owner.
    if (::geteuid() != 0) GTEST_SKIP() << "the owner can be kept only by the superuser";
    const std::string owned = dir.Write("owned.cde", "old");
    ASSERT_EQ(::chown(owned.c_str(), 1234, 5678), 0);
    WriteFileReplacing(owned, "new", "The code file");
    struct stat st {};
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
}

TEST(WriteFileReplacing, ALinkStaysALinkAndItsTargetIsReplaced) {
    test::TempDir dir;
    const std::string target = dir.Write("store/real.lir", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // pointsTo is the text stored in the link, relative to the link's own folder unless absolute;
    // written is the file that must receive the content. The order of rows matters, as chain.lir
    // points to the rel.lir made by the first. The content is the row's name, so a write that did
    // nothing can't pass on the text of the row before.
    const struct {
        const char* name;
        std::string link, pointsTo, written;
    } cases[] = {
        {"relative", dir.Path("rel.lir"), "store/real.lir", target},
        {"absolute", dir.Path("abs.lir"), target, target},
        {"a link to a link", dir.Path("chain.lir"), "rel.lir", target},
        {"dangling: its target is made", dir.Path("dangling.lir"), "store/later.lir", dir.Path("store/later.lir")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_symlink(c.pointsTo, c.link);
        WriteFileReplacing(c.link, c.name, "The ADI file");
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        EXPECT_EQ(std::filesystem::read_symlink(c.link), c.pointsTo);
        EXPECT_EQ(Content(c.written), c.name);
    }
    EXPECT_EQ(Mode(target), 0600u);
    // A partial file left beside the target would show up as a third name.
    EXPECT_EQ(Names(dir.Path("store")), (std::vector<std::string>{"later.lir", "real.lir"}));
}

TEST(WriteFileReplacing, RefusesAReadOnlyFileAndWritesNothing) {
    test::TempDir dir;
    const std::string file = dir.Write("keys.lir", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    std::filesystem::create_symlink("keys.lir", dir.Path("link.lir"));
    // Renaming over a file needs write permission on the folder, not on the file, so the refusal
    // depends on looking at the mode first. Through the link, the message names the path the
    // caller gave, not the target.
    for (const std::string& path : {file, dir.Path("link.lir")}) {
        try {
            WriteFileReplacing(path, "new", "The ADI file");
            ADD_FAILURE() << "a read-only file was replaced through " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "The ADI file " + path + " is read-only; nothing was written");
        }
    }
    EXPECT_EQ(Content(file), "old");
    EXPECT_EQ(Mode(file), 0444u);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"keys.lir", "link.lir"}));
}

TEST(WriteFileReplacing, RemovesWhatKilledWritesOfTheSameFileLeft) {
    test::TempDir dir;
    // Only the name of the written file, then ".partial-" and nothing but digits, marks a
    // leftover. So 123 and 4567 go, while the bare "partial-", "12x" and the names of other files
    // stay.
    for (const char* name : {"out.cde.partial-123", "out.cde.partial-4567", "other.cde.partial-1", "out.cde.partial-",
                             "out.cde.partial-12x", "xout.cde.partial-5", "out.cde.partial-99"})
        dir.Write(name, std::string(1000, 'x'));
    // A write under way holds its partial file locked: that one stays.
    FileLock underWay;
    // underWay has to stay in scope until the write is done, as the lock is what tells partial-99
    // apart from an abandoned one.
    ASSERT_EQ(underWay.Take(dir.Path("out.cde.partial-99"), "The code file"), FileLock::Result::Held);
    WriteFileReplacing(dir.Path("out.cde"), "new", "The code file");
    EXPECT_EQ(Content(dir.Path("out.cde")), "new");
    EXPECT_EQ(Names(dir.Path()),
              (std::vector<std::string>{"other.cde.partial-1", "out.cde", "out.cde.partial-", "out.cde.partial-12x",
                                        "out.cde.partial-99", "xout.cde.partial-5"}));
}

TEST(FileLock, OneHolderAtATimeAndOnlyOnRegularFiles) {
    test::TempDir dir;
    const std::string file = dir.Write("keys.lir", "x");
    FileLock first, second;
    EXPECT_EQ(first.Take(file, "The ADI file"), FileLock::Result::Held);
    EXPECT_TRUE(first.Holds(file));
    // Both holders are in the same process, so the lock has to belong to the holder; a classic
    // fcntl record lock belongs to the process and would let second in.
    EXPECT_EQ(second.Take(file, "The ADI file"), FileLock::Result::InUse);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Take(dir.Path("missing.lir"), "The ADI file"), FileLock::Result::Missing);
    // The third argument lets Take make a missing file; without it the result is Missing, as
    // above.
    EXPECT_EQ(second.Take(dir.Path("made.lir"), "The ADI file", true), FileLock::Result::Held);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("made.lir")));
    EXPECT_TRUE(second.Made());
    // A file made only to be held goes again when nothing was written.
    second.Release();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("made.lir")));
    ASSERT_EQ(second.Take(dir.Path("made.lir"), "The ADI file", true), FileLock::Result::Held);
    // Writing through the holder clears Made, so the Release that follows keeps the file.
    WriteFileReplacing(dir.Path("made.lir"), "records", "The ADI file", &second);
    EXPECT_FALSE(second.Made());
    second.Release();
    EXPECT_EQ(Content(dir.Path("made.lir")), "records");
    // An empty file that was there before must survive Release, so being empty is not the test for
    // removal; having been made by Take is.
    const std::string empty = dir.Write("empty.lir", "");
    ASSERT_EQ(second.Take(empty, "The ADI file", true), FileLock::Result::Held);
    EXPECT_FALSE(second.Made());
    second.Release();
    EXPECT_TRUE(std::filesystem::exists(empty));

    // Replacing the file through the holder moves the lock to the new file.
    WriteFileReplacing(file, "new", "The ADI file", &first);
    EXPECT_TRUE(first.Holds(file));
    FileLock third;
    // The replacement is a new file under the old name. Had the lock stayed with the old one,
    // third could now take the new one while first still believed it held it.
    EXPECT_EQ(third.Take(file, "The ADI file"), FileLock::Result::InUse);
    first.Release();
    EXPECT_EQ(third.Take(file, "The ADI file"), FileLock::Result::Held);

    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // The std::string around the last path gives the list a single element type, which the loop
    // needs.
    for (const std::string& special : {dir.Path("fifo"), dir.MakeFolder("folder"), std::string("/dev/zero")}) {
        SCOPED_TRACE(special);
        FileLock lock;
        try {
            lock.Take(special, "The ADI file");
            ADD_FAILURE() << "a lock on a file that is not a regular file";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The ADI file " + special + " can not be opened: it is not a regular file");
        }
    }
}

TEST(FileLists, ExtensionMatchesWhateverItsCaseAndNamesSortWithoutCase) {
    test::TempDir dir;
    for (const char* name : {"sony.DVC", "Bose.dvc", "apple.Dvc", "notes.txt", "x.dvc.bak"}) dir.Write(name, "");
    dir.MakeFolder("folder.dvc");
    // Plain byte order would put "Bose.dvc" before "apple.Dvc", as capitals come first. The folder
    // with a matching name is left out, and so is x.dvc.bak, whose last extension differs.
    EXPECT_EQ(ListFilesWithExtension(dir.Path(), ".dvc"),
              (std::vector<std::string>{"apple.Dvc", "Bose.dvc", "sony.DVC"}));
    EXPECT_TRUE(ListFilesWithExtension(dir.Path("missing"), ".dvc").empty());
}

TEST(FileLists, FindsAFileWhateverTheCaseOfItsName) {
    test::TempDir dir;
    dir.Write("philips tv.dvc", "");
    // The result has the name as it is spelled on disk, not as it was asked for, so it can be
    // opened where case matters.
    EXPECT_EQ(FindFileNoCase(dir.Path(), "PHILIPS TV.DVC"), dir.Path("philips tv.dvc"));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "philips tv.dvc"), dir.Path("philips tv.dvc"));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "SONY.DVC"), "");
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
