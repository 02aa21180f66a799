// The corvale executable: commands run on the core alone, the window comes
// from its library beside the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs one shell command line with no input, as RunCorvale runs the program.
test::CommandResult Shell(const std::string& line) {
    test::TempDir dir;
    const int raw =
        std::system((line + " >" + Quoted(dir.Path("out")) + " 2>" + Quoted(dir.Path("err")) + " </dev/null").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir.Path("out")), ReadFile(dir.Path("err"))};
}

std::string RenderNecTv() { return "render --library " + Quoted(test::BundledLibrary()) + " 'NEC TV'"; }

TEST(Program, CommandsLoadNoQtLibrary) {
    for (const std::string& arguments : {std::string("--help"), RenderNecTv()}) {
        SCOPED_TRACE(arguments);
        test::TempDir dir;
        // The dynamic loader names every library it opens in dir/ld.<pid>.
        auto result = test::RunCorvale(arguments, "LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quoted(dir.Path("ld")) + " ");
        ASSERT_EQ(result.status, 0) << result.err;
        std::string trace;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) trace += ReadFile(entry.path());
        // A trace without the C library would prove nothing (the database
        // library is linked into the program).
        EXPECT_NE(trace.find("libc.so"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("libQt"), std::string::npos) << trace;
    }
}

TEST(Program, WithoutTheWindowLibraryCommandsRunAndTheWindowIsRefused) {
    test::TempDir dir;
    const std::string program = dir.Path("corvale");
    std::filesystem::copy_file(CORVALE_BINARY, program);

    auto alone = Shell(Quoted(program) + " " + RenderNecTv());
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, test::RunCorvale(RenderNecTv()).out);

    // No display either: a window that did open would stop at once rather than wait.
    auto window = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(program));
    EXPECT_EQ(window.status, 1);
    EXPECT_EQ(window.err.rfind("The window cannot be opened: ", 0), 0u) << window.err;
    EXPECT_NE(window.err.find("libcorvale_window.so"), std::string::npos) << window.err;
}

TEST(Program, WithoutACommandTheWindowRunsUntilItIsClosed) {
    test::TempDir dir;
    // Started in the background, the program is ended once Qt has loaded its
    // platform; the status shows whether it was still running then.
    const std::string script = dir.Write("window.sh", R"(QT_QPA_PLATFORM=offscreen "$1" &
pid=$!
loaded=no
for i in $(seq 300); do
    if grep -q libqoffscreen /proc/$pid/maps 2>/dev/null; then loaded=yes; break; fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill $pid 2>/dev/null
wait $pid
echo "$loaded $?"
)");
    auto result = Shell("sh " + Quoted(script) + " " + Quoted(CORVALE_BINARY));
    EXPECT_EQ(result.out, "yes 143\n") << result.err;  // 143: ended by SIGTERM, not on its own
}

}  // namespace
}  // namespace corvale
