// `corvale send` end to end: a real lircd with its file driver, which writes
// what it would send as "pulse N" and "space N" lines, loaded with the
// lircd.conf export of every bundled device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/Lircd.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using test::Lircd;
using test::LircdInstalled;
using Durations = std::vector<int32_t>;

std::string Library() { return "--library '" + test::BundledLibrary() + "'"; }

struct Key {
    std::string name;
    Durations once, repeat;
};

// `corvale render`'s codes of a device (the Slink-e output's for a raw one,
// as only that output renders raw data).
std::vector<Key> Render(const std::string& device) {
    auto result = test::RunCorvale("render " + Library() + " '" + device + "'");
    if (result.status != 0) result = test::RunCorvale("render " + Library() + " --target slinke '" + device + "'");
    EXPECT_EQ(result.status, 0) << device << ": " << result.err;
    std::vector<Key> keys;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const auto code = nlohmann::json::parse(line);
        keys.push_back({code["key"], code["once"], code["repeat"]});
    }
    return keys;
}

Durations Times(const Durations& part, int n) {
    Durations out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// How lircd sends a remote of the file: parametric (a held key sends its
// repeat frame) or of raw codes (a held key sends the whole code again, and
// each code ends with the remote's gap, with CONST_LENGTH what completes a
// frame of that length, instead of the key's own last space).
struct Form {
    bool raw = false, constLength = false;
    int64_t gap = 0;
};

Form FormOf(const std::string& conf) {
    Form form;
    form.raw = conf.find("begin raw_codes") != std::string::npos;
    form.constLength = conf.find("CONST_LENGTH") != std::string::npos;
    std::istringstream lines(conf);
    for (std::string word; lines >> word;)
        if (word == "gap") lines >> form.gap;
    return form;
}

// A raw code as lircd ends it. A rendered last space the gap does not give
// is a limit of the file's form (a raw remote has one gap for all its keys),
// not of the send.
Durations AsLircdEndsIt(Durations code, const Form& form) {
    if (!form.raw || code.empty() || code.back() > 0) return code;
    int64_t sent = 0;
    for (size_t i = 0; i + 1 < code.size(); ++i) sent += std::abs(code[i]);
    code.back() = static_cast<int32_t>(-(form.constLength ? form.gap - sent : form.gap));
    return code;
}

std::vector<std::string> BundledDevices() {
    std::vector<std::string> devices;
    for (const auto& entry : std::filesystem::directory_iterator(test::BundledLibrary()))
        if (entry.path().extension() == ".dvc") devices.push_back(entry.path().stem().string());
    std::sort(devices.begin(), devices.end());
    return devices;
}

// A lircd loaded with the lircd.conf export of `device`.
struct Daemon {
    explicit Daemon(const std::string& device) {
        const auto exported = test::RunCorvale("export " + Library() + " --to lircd '" + device + "'");
        EXPECT_EQ(exported.status, 0) << device << ": " << exported.err;
        conf = exported.out;
        dir.Write("device.lircd.conf", conf);
        lircd = std::make_unique<Lircd>(dir, dir.Path("device.lircd.conf"));
    }
    std::string Send(const std::string& arguments) const {
        return "send " + Library() + " --lircd '" + lircd->Socket() + "' " + arguments;
    }
    test::TempDir dir;
    std::string conf;
    std::unique_ptr<Lircd> lircd;
};

// One device a test, each with its own daemon: lircd takes a signal's time
// to send it, and the devices are sent side by side.
class SendEveryKey : public ::testing::TestWithParam<std::string> {};

TEST_P(SendEveryKey, OnceAndHeldAsRendered) {
    if (!LircdInstalled()) GTEST_SKIP() << "no lircd here (Debian package lirc)";
    const std::string& device = GetParam();
    Daemon daemon(device);
    ASSERT_TRUE(daemon.lircd->Ready()) << "lircd did not start";
    const Form form = FormOf(daemon.conf);
    const std::vector<Key> keys = Render(device);
    ASSERT_FALSE(keys.empty());
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        auto result = test::RunCorvale(daemon.Send("'" + device + "' '" + key.name + "'"));
        ASSERT_EQ(result.status, 0) << result.err;
        const Durations once = AsLircdEndsIt(key.once, form);
        EXPECT_EQ(daemon.lircd->Sent(), once);
        // Held for two repeats more: a parametric remote sends the rendered
        // repeat part; a raw one, or a key with no repeat part, the press again.
        result = test::RunCorvale(daemon.Send("--count 3 '" + device + "' '" + key.name + "'"));
        ASSERT_EQ(result.status, 0) << result.err;
        Durations held = once;
        for (const int32_t duration : Times(form.raw || key.repeat.empty() ? once : key.repeat, 2))
            held.push_back(duration);
        EXPECT_EQ(daemon.lircd->Sent(), held);
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, SendEveryKey, ::testing::ValuesIn(BundledDevices()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Held down: lircd sends the press and then the repeat frame until told to
// stop, a whole number of them.
TEST(Send, HoldSendsThePressAndRepeatFramesUntilReleased) {
    if (!LircdInstalled()) GTEST_SKIP() << "no lircd here (Debian package lirc)";
    Daemon daemon("nec tv");
    ASSERT_TRUE(daemon.lircd->Ready()) << "lircd did not start";
    const Key key = Render("nec tv").front();
    ASSERT_FALSE(key.repeat.empty());
    const auto result = test::RunCorvale(daemon.Send("--hold 0.5 'nec tv' '" + key.name + "'"));
    ASSERT_EQ(result.status, 0) << result.err;
    const Durations sent = daemon.lircd->Sent();
    ASSERT_GT(sent.size(), key.once.size() + key.repeat.size());
    const size_t repeats = (sent.size() - key.once.size()) / key.repeat.size();
    Durations expected = key.once;
    for (const int32_t duration : Times(key.repeat, static_cast<int>(repeats))) expected.push_back(duration);
    EXPECT_EQ(sent, expected);
}

// What the user is told when the key cannot go out.
TEST(Send, SaysWhyAKeyCanNotBeSent) {
    if (!LircdInstalled()) GTEST_SKIP() << "no lircd here (Debian package lirc)";
    Daemon daemon("nec tv");
    ASSERT_TRUE(daemon.lircd->Ready()) << "lircd did not start";
    const std::string socket = daemon.lircd->Socket();
    const struct {
        std::string arguments;
        int status;
        std::string err;
    } cases[] = {
        {"'nec tv' nokey", 1, "No key nokey in the device NEC-DEMO 1\n"},
        {"'sony tv' POWER", 1,
         "lircd refused SEND_ONCE SONY-RM-DEMO POWER: unknown remote: \"SONY-RM-DEMO\" (load the device's "
         "lircd.conf export, `corvale export --to lircd`, into lircd and restart it)\n"},
        {"--count 602 'nec tv' POWER", 1,
         "lircd refused SEND_ONCE NEC-DEMO_1 POWER 601: too many repeats: \"601\" > \"600\"\n"},
        {"--count 2 --hold 1 'nec tv' POWER", 2, "give --count or --hold, not both\n"},
        {"--count 0 'nec tv' POWER", 2,
         "--count: Value 0 not in range 1 to 100000\nRun with --help for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto result = test::RunCorvale(daemon.Send(c.arguments));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_TRUE(daemon.lircd->Sent().empty());
    // No daemon: its socket left behind, and none at all.
    daemon.lircd->Stop();
    for (const std::string& path : {socket, daemon.dir.Path("none")}) {
        const auto result = test::RunCorvale("send " + Library() + " --lircd '" + path + "' 'nec tv' POWER");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::filesystem::exists(path)
                                  ? "No LIRC daemon answers at " + path + " (connection refused: lircd has ended)\n"
                                  : "No LIRC daemon at " + path +
                                        ": there is no such socket (is lircd running? --lircd names its socket)\n");
    }
}

}  // namespace
}  // namespace corvale
