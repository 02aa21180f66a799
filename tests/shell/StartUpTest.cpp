#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "host/Files.h"
#include "shell/Corvale.h"
#include "shell/InputSelection.h"
#include "shell/Library.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

// A program folder three levels down, with the library placed by each test.
struct StartUp : ::testing::Test {
    test::TempDir dir;
    test::ScriptedHost host;
    ProgramState state;

    // Makes the program folder but no library. A test must create one at or above this folder, or
    // set DeviceLibraryPath itself, before it calls StartProgram; otherwise the search runs up to
    // the root of the disk.
    void SetUp() override { state.ProgramFolder = dir.MakeFolder("A/B/C"); }
};

TEST_F(StartUp, FindsTheNearestLibraryAtOrAboveTheProgramFolder) {
    const struct {
        const char* name;
        std::vector<std::string> libraries;  // where a "Device Library" folder is made
        const char* decoy;                   // a file named "Device Library", or nothing
        const char* found;
    } cases[] = {
        {"in the program folder", {"A/B/C"}, nullptr, "A/B/C"},
        {"two levels up", {"A"}, nullptr, "A"},
        {"the nearest wins", {"A", "A/B"}, nullptr, "A/B"},
        {"a file of that name is passed over", {"A"}, "A/B", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree, state and host for each case: a library left from an earlier case could
        // lie nearer than the one expected, and StartProgram would find a path already set.
        test::TempDir root;
        ProgramState s;
        test::ScriptedHost h;
        s.ProgramFolder = root.MakeFolder("A/B/C");
        for (const auto& library : c.libraries) root.MakeFolder(library + "/Device Library");
        // The decoy in A/B is nearer than the real folder in A, so the search must check the kind
        // of entry and go on upwards. The null check is needed because a std::string cannot be
        // built from a null pointer.
        if (c.decoy) root.Write(std::string(c.decoy) + "/Device Library", "not a folder");
        ASSERT_TRUE(StartProgram(s, h));
        EXPECT_EQ(s.DeviceLibraryPath, root.Path(std::string(c.found) + "/Device Library"));
        EXPECT_TRUE(h.messages.empty());
    }
}

// An environment variable set while the object lives, as it was after.
class Variable {
public:
    Variable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~Variable() {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

// An installed program: bin/ and share/corvale/ in one prefix, the user's data
// folder elsewhere.
TEST(InstalledProgram, FindsTheLibraryInItsOrder) {
    test::TempDir dir;
    const Variable data("XDG_DATA_HOME", dir.Path("data"));
    const std::string bin = dir.MakeFolder("prefix/bin");
    dir.Write("prefix/share/corvale/Device Library/nec tv.dvc", "the installed device");
    const std::string own = dir.Path("data/corvale/Device Library");

    // First use: the installed library is copied, and the copy is the library.
    EXPECT_EQ(FindLibrary("", bin), own);
    std::string text;
    ASSERT_TRUE(ReadTextFile(JoinPath(own, "nec tv.dvc"), text));
    EXPECT_EQ(text, "the installed device");
    // The copy is the user's: a change to it stays.
    dir.Write("data/corvale/Device Library/nec tv.dvc", "changed by the user");
    EXPECT_EQ(FindLibrary("", bin), own);
    ASSERT_TRUE(ReadTextFile(JoinPath(own, "nec tv.dvc"), text));
    EXPECT_EQ(text, "changed by the user");
    EXPECT_FALSE(FolderExists(own + ".part" + std::to_string(getpid())));

    // A library above the program comes first (a build folder's rule) ...
    const std::string above = dir.MakeFolder("prefix/Device Library");
    EXPECT_EQ(FindLibrary("", bin), above);
    // ... after the one of CORVALE_LIBRARY, and the one named before all.
    const std::string variable = dir.MakeFolder("variable");
    const Variable library("CORVALE_LIBRARY", variable);
    EXPECT_EQ(FindLibrary("", bin), variable);
    const std::string named = dir.MakeFolder("named");
    EXPECT_EQ(FindLibrary(named, bin), named);
    // A folder named that is not there is no library; nothing else is looked for.
    EXPECT_EQ(FindLibrary(dir.Path("missing"), bin), "");
    const Variable missing("CORVALE_LIBRARY", dir.Path("missing"));
    EXPECT_EQ(FindLibrary("", bin), "");
}

TEST(InstalledProgram, WithoutAUserFolderTheInstalledLibraryIsRead) {
    test::TempDir dir;
    const Variable data("XDG_DATA_HOME", "relative");  // not a folder to write into
    const Variable home("HOME", "");
    const std::string bin = dir.MakeFolder("prefix/bin");
    const std::string installed = dir.MakeFolder("prefix/share/corvale/Device Library");
    EXPECT_EQ(UserDataFolder(), "");
    EXPECT_EQ(FindLibrary("", bin), installed);
    EXPECT_EQ(OutputFolder(bin), bin);
}

TEST(InstalledProgram, WritesIntoTheUsersDataFolder) {
    test::TempDir dir;
    const Variable data("XDG_DATA_HOME", dir.Path("data"));
    // A program folder of its own (a build folder) keeps its outputs.
    const std::string build = dir.MakeFolder("build");
    EXPECT_EQ(OutputFolder(build), build);
    // An installed program's do not go into bin/, even where it can be written.
    const std::string bin = dir.MakeFolder("prefix/bin");
    dir.MakeFolder("prefix/share/corvale");
    EXPECT_EQ(OutputFolder(bin), dir.Path("data/corvale"));
    // Nor into a folder that cannot be written (root writes anywhere).
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(build.c_str(), 0555), 0);
        EXPECT_EQ(OutputFolder(build), dir.Path("data/corvale"));
        chmod(build.c_str(), 0755);
    }
    // The database template is found beside the program, else installed.
    dir.Write("prefix/share/corvale/Empty_Tamsel.mdb", "");
    EXPECT_EQ(ProgramDataFile(bin, "Empty_Tamsel.mdb"), dir.Path("prefix/share/corvale/Empty_Tamsel.mdb"));
    dir.Write("prefix/bin/Empty_Tamsel.mdb", "");
    EXPECT_EQ(ProgramDataFile(bin, "Empty_Tamsel.mdb"), dir.Path("prefix/bin/Empty_Tamsel.mdb"));
}

TEST_F(StartUp, NoLibraryShowsTheMessageAndEnds) {
    dir.Write("A/Device Library", "a file, not a folder");
    // The search goes on to the root; a test machine has no library there.
    ASSERT_FALSE(FolderExists("/Device Library"));
    // Failure shows in three places that must agree: the return value, the host's ended flag and
    // the state's Ended flag. The window must not have become visible.
    EXPECT_FALSE(StartProgram(state, host));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can not locate Device Library"});
    EXPECT_TRUE(host.ended);
    EXPECT_TRUE(state.Ended);
    EXPECT_FALSE(state.F.Visible);
}

TEST_F(StartUp, WindowStartsInItsStartingCondition) {
    dir.MakeFolder("A/Device Library");
    state.F.Check1.Value = true;
    state.F.Autogen.Value = true;
    state.F.DC.Text = "5";
    host.screen = {20000, 15000};
    ASSERT_TRUE(StartProgram(state, host));
    const F& f = state.F;
    EXPECT_EQ(f.Caption, VersionCaption());
    EXPECT_EQ(f.Width, 8900);
    EXPECT_EQ(f.Left, (20000 - 8900) / 2);
    EXPECT_EQ(f.Top, (15000 - f.Height) / 2);
    EXPECT_EQ(f.Slnk.Left, f.DBI.Left);
    EXPECT_EQ(f.ADI.Left, f.DBI.Left);
    EXPECT_EQ(f.Output.List, (std::vector<std::string>{"Philips Pronto", "Nirvis TX Only", "Nirvis Tx/Rx",
                                                       "ADI Leopard", "Export File"}));
    EXPECT_EQ(f.Output.Text(), "Philips Pronto");
    EXPECT_TRUE(f.DBI.Visible);
    EXPECT_FALSE(f.Slnk.Visible);
    EXPECT_FALSE(f.ADI.Visible);
    EXPECT_FALSE(f.Frame2.Visible);
    EXPECT_EQ(state.Output, OutputKind::Pronto);
    EXPECT_FALSE(f.Autogen.Value);
    EXPECT_FALSE(f.Check1.Value);
    EXPECT_EQ(f.Lex.ListIndex, -1);
    EXPECT_EQ(f.DC.Text, "");
    EXPECT_EQ(f.LoadDB.Caption, "Open");
    EXPECT_FALSE(f.DBmfgDEL.Enabled || f.DBtypDEL.Enabled || f.DBdvcDel.Enabled);
    EXPECT_EQ(f.Label5.Caption, "Select Device");
    EXPECT_TRUE(f.Visible);
    EXPECT_FALSE(state.DatabaseOpen);
    EXPECT_EQ(f.Caption.rfind("Corvale Version(", 0), 0u);
}

TEST_F(StartUp, ListsDevicesAndProtocolsFromTheLibrary) {
    const std::string lib = "A/Device Library/";
    dir.Write(lib + "philips tv.dvc", "");
    dir.Write(lib + "Sony.DVC", "");
    dir.Write(lib + "acme.dvc", "");
    dir.Write(lib + "readme.txt", "");
    // Only the first protocol name in a file counts, so NEC2 is not listed. Case and the spaces
    // around the equals sign do not matter.
    dir.Write(lib + "nec.irp", "' NEC\r\nFREQUENCY=38000\r\nProtocol = nec 1\r\nPROTOCOL=NEC2\r\n");
    // The name may also follow the keyword without an equals sign, and the file may use bare line
    // feeds; the next file has a FORMAT line instead and ends in a lone carriage return.
    dir.Write(lib + "b-sony.IRP", "PROTOCOL SONY 12\nTIMEBASE=600\n");
    dir.Write(lib + "c.irp", "FORMAT=Xantech\r");
    // The only protocol line stands behind a semicolon, so this file contributes no entry.
    dir.Write(lib + "d.irp", "FREQUENCY=36000\r\n; PROTOCOL=HIDDEN\r\n");
    dir.Write(lib + "e.irp", "  PROTOCOL=  rc 5 \r\n");
    ASSERT_TRUE(StartProgram(state, host));
    EXPECT_EQ(state.F.Lex.List, (std::vector<std::string>{"ACME", "PHILIPS TV", "SONY"}));
    EXPECT_EQ(state.F.Lex.ListIndex, -1);
    // The protocols come in the order of their file names, b-sony, c, e and nec, and are not
    // sorted by protocol name. Devices are shown in upper case and protocols too.
    EXPECT_EQ(state.F.format.List, (std::vector<std::string>{"SONY 12", "XANTECH", "RC 5", "NEC 1"}));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(StartUp, DeviceFilesWhoseNamesDifferOnlyInCaseAreBothListedAndLoadable) {
    const std::string lib = "A/Device Library/";
    dir.Write(lib + "nec1.irp", "PROTOCOL=NEC1\r\nFORM=D:8\r\n");
    // Names are normally shown in upper case without the extension. The three NEC TV files would
    // then look alike, so they keep their spelling on disk; the two files named a differ only in
    // the extension, so they keep that as well. Sony.DVC.dvc loses only its last extension and
    // does not clash with SONY. The test needs a file system that distinguishes case, or the files
    // would overwrite one another.
    const struct {
        const char* file;
        const char* entry;  // as the list shows it
    } files[] = {
        {"NEC TV.dvc", "NEC TV"},
        {"Nec Tv.DVC", "Nec Tv"},
        {"nec tv.dvc", "nec tv"},
        {"sony.dvc", "SONY"},
        {"Sony.DVC.dvc", "SONY.DVC"},
        {"philips.dvc", "PHILIPS"},
        // Only the case of the extension differs.
        {"a.DVC", "a.DVC"},
        {"a.dvc", "a.dvc"},
    };
    // Each file gets its own number as its model, so the loop below can tell which file was really
    // loaded for an entry.
    for (size_t i = 0; i < std::size(files); ++i)
        dir.Write(lib + files[i].file, "MODEL=model " + std::to_string(i) + "\r\nFORMAT=NEC1\r\n");
    ASSERT_TRUE(StartProgram(state, host));
    // Only the names that would show alike show as on disk.
    EXPECT_EQ(state.F.Lex.List, (std::vector<std::string>{"a.DVC", "a.dvc", "NEC TV", "Nec Tv", "nec tv", "PHILIPS",
                                                          "SONY", "SONY.DVC"}));
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].entry);
        const auto& list = state.F.Lex.List;
        const auto at = std::find(list.begin(), list.end(), std::string(files[i].entry));
        // Stops here if the entry is missing, since the end position would give an index past the
        // list.
        ASSERT_NE(at, list.end());
        state.F.Lex.ListIndex = static_cast<int>(at - list.begin());
        Lex_Click(state, host);
        EXPECT_EQ(state.F.Model.Text, "MODEL " + std::to_string(i));
    }
    // The streamed text is evaluated only when the check fails, so the first message is never read
    // from an empty list.
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

TEST_F(StartUp, TheBundledLibraryListsItsDevicesInUpperCase) {
    // The fixture's folders hold no library, so the start can succeed only by using this preset
    // path.
    state.DeviceLibraryPath = std::string(CORVALE_SOURCE_DIR) + "/Device Library";
    ASSERT_TRUE(StartProgram(state, host));
    // XANTECH RC68 A3 comes before XANTECH RC68, which fits an order by file name with the
    // extension included: a space sorts before the dot.
    EXPECT_EQ(state.F.Lex.List,
              (std::vector<std::string>{"COMBO AMP", "JVC VCR", "NEC PROJECTOR", "NEC TV", "PANASONIC TV",
                                        "PHILIPS DVD", "PHILIPS TV", "RAW DEMO", "SAMSUNG TV", "SHARP TV", "SONY DVD",
                                        "SONY TV", "SONY VCR", "XANTECH RC68 A3", "XANTECH RC68"}));
}

TEST_F(StartUp, UnreadableAndBinaryProtocolFilesAddNothing) {
    const std::string lib = "A/Device Library/";
    // The explicit length of 14 keeps the zero bytes, at which a plain C string would end. The
    // long run of x adds a line of 100000 characters.
    dir.Write(lib + "junk.irp", std::string("\0\xff\x01PROTOCOL\0=\r\r\n", 14) + std::string(100000, 'x'));
    // A folder whose name ends like a protocol file; it must be passed over without stopping the
    // start.
    dir.MakeFolder(lib + "folder.irp");
    ASSERT_TRUE(StartProgram(state, host));
    EXPECT_TRUE(state.F.format.List.empty());
}

TEST_F(StartUp, DoneAndCloseEndTheProgram) {
    dir.MakeFolder("A/Device Library");
    ASSERT_TRUE(StartProgram(state, host));
    quit_Click(state, host);
    EXPECT_TRUE(host.ended);
    EXPECT_TRUE(state.Ended);
    EXPECT_FALSE(state.F.Visible);

    // The first program has ended, so closing the window is tried on a fresh state and host, which
    // find the same library through the shared program folder.
    ProgramState other;
    test::ScriptedHost otherHost;
    other.ProgramFolder = state.ProgramFolder;
    ASSERT_TRUE(StartProgram(other, otherHost));
    F_QueryUnload(other, otherHost);
    EXPECT_TRUE(otherHost.ended);
    EXPECT_TRUE(otherHost.messages.empty());
}

TEST(ErrorBoundary, TheProgramsOwnFailuresBecomeMessagesAndAnyOtherIsAnInternalError) {
    // Overrides InternalError to collect the texts separately, so the test can tell internal
    // errors from ordinary messages.
    struct Host : test::ScriptedHost {
        std::vector<std::string> internal;
        void InternalError(const std::string& what) override { internal.push_back(what); }
    } host;
    bool after = false;
    Guarded(host, [] { throw OverflowError(); });
    Guarded(host, [] { throw FileError("The code file x could not be written: disk full"); });
    Guarded(host, [] { throw std::out_of_range("vector::at"); });
    // A thrown int has no text to pass on, so a fixed wording stands in for it.
    Guarded(host, [] { throw 42; });
    // Runs normally after four failures, which shows that Guarded let none of them out.
    Guarded(host, [&] { after = true; });
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Overflow", "The code file x could not be written: disk full"}));
    EXPECT_EQ(host.internal, (std::vector<std::string>{"vector::at", "an unknown failure"}));
    EXPECT_TRUE(after);

    // The window's host tells the user of an internal error as of any other.
    test::ScriptedHost plain;
    // The qualified name calls the base class version directly, whatever an override in
    // ScriptedHost might do.
    plain.Host::InternalError("vector::at");
    EXPECT_EQ(plain.messages, std::vector<std::string>{"Unexpected error: vector::at"});
}

}  // namespace
}  // namespace corvale
