// The library cache of a command: whatever was done to the folder since the
// cache was written, the index must give what a full read of the folder gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "defs/LibraryCache.h"
#include "defs/ProtocolIndex.h"
#include "host/Files.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;

// Ten seconds on, so that files just written count as settled.
int64_t Later() { return ClockNow() + 10'000'000'000; }

// What a command asks of the index.
struct Answers {
    std::vector<std::string> firstNames;
    std::string device, a, b, q;
    bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& a, std::ostream* out) {
    *out << "device '" << a.device << "', A '" << a.a << "', B '" << a.b << "', Q '" << a.q << "', first names";
    for (const std::string& name : a.firstNames) *out << " " << name;
}

Answers Ask(const std::string& folder, bool cached, int64_t (*clock)() = Later) {
    ProtocolIndex index;
    index.WatchForChanges(false);
    index.UseCache(cached, clock);
    Answers answers;
    answers.device = index.ReadFindingFile(folder, "tv.dvc");
    answers.firstNames = index.FirstNames(folder);
    answers.a = index.Find(folder, "a");
    answers.b = index.Find(folder, "B");
    answers.q = index.Find(folder, "Q");
    return answers;
}

class LibraryCache : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string library = dir.MakeFolder("lib");
    std::string home = dir.MakeFolder("cache");
    std::string saved;

    void SetUp() override {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) saved = old;
        setenv("XDG_CACHE_HOME", home.c_str(), 1);
        MakeLibrary();
    }
    void MakeLibrary() {
        Write("a.irp", "PROTOCOL=A\r\nFORM=D:8\r\n");
        Write("c.irp", "PROTOCOL=B\r\nPROTOCOL=A\r\n");
        Write("tv.dvc", "FORMAT=A\r\n");
    }
    void TearDown() override {
        if (saved.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    }

    // Writes a library file, again until its stamp shows the change: a change
    // in the same tick of the clock as the one before would keep its stamp,
    // which the cache guards against by a time no test should wait for.
    void Write(const std::string& name, const std::string& content) {
        const std::string path = dir.Path("lib/" + name);
        FileStamp before, after;
        const bool existed = StampOf(path, before);
        do {
            dir.Write("lib/" + name, content);
        } while (existed && StampOf(path, after) && after == before && usleep(1000) == 0);
    }
    std::string CacheFile() const { return LibraryCacheFile(fs::absolute(library).string()); }
    bool CacheHolds() const {
        LibraryScan scan;
        return LoadLibraryScan(CacheFile(), fs::absolute(library).string(), scan);
    }
    // Until a removal or rename changes the folder's stamp.
    void ChangeFolder(const std::function<void()>& change) {
        FileStamp before, after;
        StampOf(library, before);
        change();
        while (StampOf(library, after) && after == before) {
            usleep(1000);
            const std::string touch = dir.Path("lib/touch");
            dir.Write("lib/touch", "");
            fs::remove(touch);
        }
    }
};

TEST_F(LibraryCache, GivesWhatTheFullReadGivesAfterEveryChange) {
    const auto lib = [&](const std::string& name) { return dir.Path("lib/" + name); };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"a protocol file added first in order", [&] { Write("0.irp", "PROTOCOL=A\r\n"); }},
        {"a protocol file added, upper-case extension", [&] { Write("q.IRP", "PROTOCOL=Q\r\n"); }},
        {"a protocol file removed", [&] { ChangeFolder([&] { fs::remove(lib("a.irp")); }); }},
        {"a protocol file renamed after another",
         [&] { ChangeFolder([&] { fs::rename(lib("a.irp"), lib("d.irp")); }); }},
        {"a name line edited, same size", [&] { Write("a.irp", "PROTOCOL=Q\r\nFORM=D:8\r\n"); }},
        {"a name line edited, another size", [&] { Write("c.irp", "PROTOCOL=Q\r\n"); }},
        {"a protocol file replaced by a link to another",
         [&] {
             ChangeFolder([&] {
                 fs::remove(lib("a.irp"));
                 fs::create_symlink(lib("c.irp"), lib("a.irp"));
             });
         }},
        {"the device renamed to another case",
         [&] { ChangeFolder([&] { fs::rename(lib("tv.dvc"), lib("Tv.dvc")); }); }},
        {"the device given a twin first in byte order", [&] { Write("TV.dvc", ""); }},
        {"the device removed", [&] { ChangeFolder([&] { fs::remove(lib("tv.dvc")); }); }},
        {"the device replaced by a folder",
         [&] {
             ChangeFolder([&] {
                 fs::remove(lib("tv.dvc"));
                 fs::create_directory(lib("tv.dvc"));
             });
         }},
        // No entry of the folder changes: only what a link leads to.
        {"a link's protocol file made", [&] { Write("../elsewhere.irp", "PROTOCOL=Q\r\n"); }},
        {"a link's protocol file edited", [&] { Write("../linked.irp", "PROTOCOL=Q\r\n"); }},
        {"a link's device made", [&] { Write("../elsewhere.dvc", ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(library);
        fs::remove_all(home);
        MakeLibrary();
        Write("../linked.irp", "PROTOCOL=B\r\n");
        fs::remove(dir.Path("elsewhere.irp"));
        fs::remove(dir.Path("elsewhere.dvc"));
        fs::create_symlink(dir.Path("linked.irp"), lib("l.irp"));
        fs::create_symlink(dir.Path("elsewhere.irp"), lib("m.irp"));
        fs::create_symlink(dir.Path("elsewhere.dvc"), lib("tV.dvc"));
        const Answers before = Ask(library, true);
        ASSERT_TRUE(CacheHolds());
        ASSERT_EQ(before, Ask(library, false));
        c.change();
        const Answers walked = Ask(library, false);
        EXPECT_EQ(Ask(library, true), walked);
        EXPECT_EQ(Ask(library, true), walked);  // from the cache written again
        if (std::string(c.what) != "nothing") {
            EXPECT_NE(walked, before) << "the change changes no answer";
        }
    }
}

TEST_F(LibraryCache, ADamagedOrUnwritableCacheIsPassedOver) {
    const Answers walked = Ask(library, false);
    Ask(library, true);
    std::string text;
    ASSERT_TRUE(ReadTextFile(CacheFile(), text));
    const std::string damages[] = {
        "",
        text.substr(0, text.size() / 2),
        text.substr(0, text.size() - 1),
        text + "x",
        "corvale library cache 1\n",
        "corvale library cache 1\n99999999999999999999999:x",
        std::string(text).replace(24, 1, "9"),  // the path's length
        std::string(text).replace(text.find('\n', 24) + 1, 1,
                                  text[text.find('\n', 24) + 1] == '1' ? "2" : "1"),  // a stamp
        std::string(text).replace(text.find("5:a.irp"), 7, "5:b.irp"),
        std::string(1000, '\0'),
    };
    for (const std::string& damage : damages) {
        SCOPED_TRACE(damage);
        std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << damage;
        EXPECT_EQ(Ask(library, true), walked);
        EXPECT_TRUE(CacheHolds()) << "written again";
    }
    // The cache folder cannot be made: a file is in its way.
    fs::remove_all(home);
    dir.Write("cache", "");
    EXPECT_EQ(Ask(library, true), walked);
    EXPECT_EQ(Ask(library, true), walked);
}

TEST_F(LibraryCache, TwoLibrariesKeepTheirOwnCaches) {
    const std::string other = dir.MakeFolder("other");
    dir.Write("other/b.irp", "PROTOCOL=A\r\n");
    dir.Write("other/tv.dvc", "");
    const Answers one = Ask(library, false), two = Ask(other, false);
    ASSERT_NE(one, two);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Ask(library, true), one);
        EXPECT_EQ(Ask(other, true), two);
    }
    EXPECT_NE(LibraryCacheFile(fs::absolute(other).string()), CacheFile());
    // A folder put in the place of another is not taken for it.
    fs::rename(library, dir.Path("moved"));
    fs::rename(other, library);
    EXPECT_EQ(Ask(library, true), (Ask(library, false)));
    EXPECT_EQ(Ask(library, true).device, "tv.dvc");
}

TEST_F(LibraryCache, FilesJustChangedAreNotKept) {
    // Within seconds of a change, another in the same tick may leave the
    // stamps as they were.
    Ask(library, true, ClockNow);
    EXPECT_FALSE(fs::exists(CacheFile()));
    Ask(library, true);
    EXPECT_TRUE(fs::exists(CacheFile()));
}

}  // namespace
}  // namespace corvale
