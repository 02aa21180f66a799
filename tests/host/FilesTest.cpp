#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/Files.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

TEST(ReadSourceLine, RemovesComments) {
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
        SourceFile file(std::string(c.line) + "\r\n");
        EXPECT_EQ(ReadSourceLine(file), c.out);
    }
}

TEST(SourceFile, LinesEndAtCrLfLoneCrOrLoneLf) {
    SourceFile file("a\r\nb\rc\nd\r\n\r\ne");
    std::vector<std::string> lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(file.LineNumber(), 6);
}

// A streamed file is read in pieces of 64 KiB: a line, or the CR LF that ends
// it, across the end of a piece is still one line, as in the file read whole.
TEST(SourceFile, AStreamedFileGivesTheSameLines) {
    constexpr size_t kPiece = 1 << 16;
    const std::string upTo = std::string(kPiece - 1, 'x');
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"CR LF across the end of a piece", upTo + "\r\nnext\r\n"},
        {"lone CR at the end of a piece", upTo + "\rnext"},
        {"LF just after a piece", upTo + "y\nnext"},
        {"a line longer than two pieces", std::string(3 * kPiece, 'z') + "\r\nend\r"},
        {"last line without an end", "a\r\n\r\n" + std::string(kPiece, 'w')},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("file.txt", c.text);
        SourceFile whole(c.text), streamed;
        ASSERT_TRUE(SourceFile::Stream(path, streamed));
        while (!whole.AtEnd()) {
            ASSERT_FALSE(streamed.AtEnd());
            EXPECT_EQ(streamed.ReadLine(), whole.ReadLine());
        }
        EXPECT_TRUE(streamed.AtEnd());
        EXPECT_EQ(streamed.LineNumber(), whole.LineNumber());
        EXPECT_FALSE(streamed.Failed());
    }
    SourceFile file;
    EXPECT_FALSE(SourceFile::Stream(dir.Path("missing.txt"), file));
    EXPECT_FALSE(SourceFile::Stream(dir.Path(), file));
}

TEST(ParentPath, OneLevelUpToTheRoot) {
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
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(FileExists(dir.Path("fifo")));
    EXPECT_FALSE(FileExists("/dev/zero"));
}

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(WriteFileReplacing, KeepsTheModeAndOwnerOfTheFileReplaced) {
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
    EXPECT_EQ(Names(dir.Path("store")), (std::vector<std::string>{"later.lir", "real.lir"}));
}

TEST(WriteFileReplacing, RefusesAReadOnlyFileAndWritesNothing) {
    test::TempDir dir;
    const std::string file = dir.Write("keys.lir", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    std::filesystem::create_symlink("keys.lir", dir.Path("link.lir"));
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

// The name of the file a write of `target` puts beside it while under way.
std::string PartialNameOf(const std::string& target) {
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const std::vector<std::string> before = Names(folder);
    ReplacingFile file(target, "The code file");
    for (const std::string& name : Names(folder))
        if (std::find(before.begin(), before.end(), name) == before.end()) return name;
    ADD_FAILURE() << "no file was written beside " << target;
    return {};
}

TEST(WriteFileReplacing, RemovesWhatKilledWritesOfTheSameFileLeft) {
    test::TempDir dir;
    const std::string own = PartialNameOf(dir.Path("out.cde"));
    const std::string other = PartialNameOf(dir.Path("other.cde"));
    ASSERT_FALSE(own.empty());
    ASSERT_NE(own, other);
    const std::string stem = own.substr(0, own.size() - 8);
    // Files a user may well have named, another target's leftover, names
    // near this target's: all stay. Only this target's own go.
    const std::vector<std::string> kept = {"out.cde.partial-123",  "out.cde.partial-", other,
                                           stem + "1234567",       stem + "123456789", stem + "1234567x",
                                           "x" + stem + "12345678"};
    const std::vector<std::string> leftovers = {stem + "00000000", stem + "deadbeef"};
    for (const auto* names : {&kept, &leftovers})
        for (const std::string& name : *names) dir.Write(name, std::string(1000, 'x'));
    // A write under way holds its partial file locked: that one stays.
    const std::string underWay = stem + "99999999";
    dir.Write(underWay, "");
    FileLock held;
    ASSERT_EQ(held.Take(dir.Path(underWay), "The code file"), FileLock::Result::Held);
    WriteFileReplacing(dir.Path("out.cde"), "new", "The code file");
    EXPECT_EQ(Content(dir.Path("out.cde")), "new");
    std::vector<std::string> expected = kept;
    expected.push_back("out.cde");
    expected.push_back(underWay);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
}

// The file beside the target must fit in the folder whatever the target's
// name: one of 255 bytes, the limit of most file systems, is written.
TEST(WriteFileReplacing, ATargetNameAtTheFileSystemsLimitIsWritten) {
    test::TempDir dir;
    const std::string name = std::string(251, 'k') + ".lir";
    WriteFileReplacing(dir.Path(name), "records", "The ADI file");
    EXPECT_EQ(Content(dir.Path(name)), "records");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{name});
}

TEST(FileLock, OneHolderAtATimeAndOnlyOnRegularFiles) {
    test::TempDir dir;
    const std::string file = dir.Write("keys.lir", "x");
    FileLock first, second;
    EXPECT_EQ(first.Take(file, "The ADI file"), FileLock::Result::Held);
    EXPECT_TRUE(first.Holds(file));
    EXPECT_EQ(second.Take(file, "The ADI file"), FileLock::Result::InUse);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Take(dir.Path("missing.lir"), "The ADI file"), FileLock::Result::Missing);
    EXPECT_EQ(second.Take(dir.Path("made.lir"), "The ADI file", true), FileLock::Result::Held);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("made.lir")));
    EXPECT_TRUE(second.Made());
    // A file made only to be held goes again when nothing was written.
    second.Release();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("made.lir")));
    ASSERT_EQ(second.Take(dir.Path("made.lir"), "The ADI file", true), FileLock::Result::Held);
    WriteFileReplacing(dir.Path("made.lir"), "records", "The ADI file", &second);
    EXPECT_FALSE(second.Made());
    second.Release();
    EXPECT_EQ(Content(dir.Path("made.lir")), "records");
    const std::string empty = dir.Write("empty.lir", "");
    ASSERT_EQ(second.Take(empty, "The ADI file", true), FileLock::Result::Held);
    EXPECT_FALSE(second.Made());
    second.Release();
    EXPECT_TRUE(std::filesystem::exists(empty));

    // Replacing the file through the holder moves the lock to the new file.
    WriteFileReplacing(file, "new", "The ADI file", &first);
    EXPECT_TRUE(first.Holds(file));
    FileLock third;
    EXPECT_EQ(third.Take(file, "The ADI file"), FileLock::Result::InUse);
    first.Release();
    EXPECT_EQ(third.Take(file, "The ADI file"), FileLock::Result::Held);

    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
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
    EXPECT_EQ(ListFilesWithExtension(dir.Path(), ".dvc"),
              (std::vector<std::string>{"apple.Dvc", "Bose.dvc", "sony.DVC"}));
    EXPECT_TRUE(ListFilesWithExtension(dir.Path("missing"), ".dvc").empty());
}

TEST(FileLists, FindsAFileWhateverTheCaseOfItsName) {
    test::TempDir dir;
    dir.Write("philips tv.dvc", "");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "PHILIPS TV.DVC"), dir.Path("philips tv.dvc"));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "philips tv.dvc"), dir.Path("philips tv.dvc"));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "SONY.DVC"), "");
}

}  // namespace
}  // namespace corvale
