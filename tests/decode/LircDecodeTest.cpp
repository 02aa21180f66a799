// The key Corvale names for a capture is the key LIRC names: each key of a
// bundled device as irsimsend sends it from the device's lircd.conf export,
// named by irsimreceive and by the decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "decode/Decode.h"
#include "decode/Mode2.h"
#include "formats/Formats.h"
#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

bool HaveLirc() { return std::system("command -v irsimsend >/dev/null && command -v irsimreceive >/dev/null") == 0; }

using Fingerprint = std::tuple<std::string, int32_t, int32_t, std::vector<std::pair<std::string, int32_t>>>;

Fingerprint Of(const DecodeMatch& m) { return {m.Protocol, m.Device, m.Function, m.Values}; }

// Sends each key of d.conf in `dir` with irsimsend and compares the key
// irsimreceive names with the key of `keys` the decoder's answer gives;
// returns how many keys were compared.
int CompareWithLirc(const Decoder& decoder, const test::TempDir& dir, const std::map<Fingerprint, std::string>& keys,
                    std::vector<std::string> names) {
    int compared = 0;
    // Three keys of each device: irsimsend and irsimreceive take a fifth
    // of a second each.
    if (names.size() > 3) names.resize(3);
    for (const std::string& key : names) {
        const std::string send =
            "cd '" + dir.Path() + "' && rm -f simsend.out && irsimsend -k '" + key + "' -c 1 d.conf >/dev/null 2>&1";
        if (std::system(send.c_str()) != 0) continue;  // a key lircd.conf could not hold
        // A silence before and after, as a receiver has it.
        const std::string capture = "space 200000\n" + test::ReadWholeFile(dir.Path("simsend.out")) + "space 200000\n";
        dir.Write("s.mode2", capture);
        const std::string receive =
            "cd '" + dir.Path() + "' && irsimreceive d.conf s.mode2 2>/dev/null | head -n 1 | awk '{print $3}' >lirc";
        EXPECT_EQ(std::system(receive.c_str()), 0);
        std::string lirc = test::ReadWholeFile(dir.Path("lirc"));
        while (!lirc.empty() && lirc.back() == '\n') lirc.pop_back();
        std::vector<Mode2Problem> problems;
        const std::vector<Mode2Capture> captures = ReadMode2(capture, problems);
        EXPECT_EQ(captures.size(), 1u) << key;
        if (captures.empty()) continue;
        const DecodeResult r = decoder.Decode({0, captures[0].Durations});
        const auto found = r.Matches.empty() ? keys.end() : keys.find(Of(r.Matches[0]));
        const std::string ours = found == keys.end() ? "(none)" : found->second;
        // lircd.conf names keys without blanks.
        std::string expected = ours;
        for (char& c : expected)
            if (c == ' ') c = '_';
        EXPECT_EQ(expected, lirc) << key;
        ++compared;
    }
    return compared;
}

TEST(LircDecode, TheKeyNamedIsTheKeyLircNames) {
    if (!HaveLirc()) GTEST_SKIP() << "LIRC's irsimsend and irsimreceive (Debian package lirc) are not installed";
    test::ScriptedHost host;
    const Decoder decoder(ReadLibraryProtocols(test::BundledLibrary(), host));
    for (const char* device : {"nec tv", "sony tv", "philips tv", "panasonic tv", "sharp tv", "samsung tv",
                               "philips dvd", "xantech rc68", "jvc vcr"}) {
        SCOPED_TRACE(device);
        test::TempDir dir;
        const test::CommandResult exported = test::RunCorvale(
            "export --library '" + test::BundledLibrary() + "' --to lircd '" + device + "'", "", dir.Path("d.conf"));
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The key of each code the decoder finds in what the device renders
        // for it (a code of one frame is NEC1's and NEC2's alike).
        std::map<Fingerprint, std::string> keys;
        std::vector<std::string> names;
        for (const test::RenderedCode& code : test::RenderDevice(device)) {
            std::vector<int32_t> durations = code.once;
            durations.insert(durations.end(), code.repeat.begin(), code.repeat.end());
            for (const DecodeMatch& m : decoder.Decode({0, durations}).Matches) keys.emplace(Of(m), code.key);
            names.push_back(code.key);
        }
        EXPECT_GT(CompareWithLirc(decoder, dir, keys, names), 2);
    }
}

}  // namespace
}  // namespace corvale

namespace corvale {
namespace {

// The same for remotes of LIRC's collection (Debian package
// lirc-compat-remotes), each with the protocol the lircd.conf reader makes
// of its timing: the key whose code the decoder finds is the key LIRC names.
TEST(LircDecode, RemotesOfLircsCollection) {
    if (!HaveLirc()) GTEST_SKIP() << "LIRC's irsimsend and irsimreceive (Debian package lirc) are not installed";
    for (const char* remote : {"leadtek/lircd.conf.RM-0010", "packard_bell/lircd.conf.packard_bell"}) {
        SCOPED_TRACE(remote);
        const std::string path = std::string("/usr/share/lirc/remotes/") + remote;
        const std::string text = test::ReadWholeFile(path);
        if (text.empty()) GTEST_SKIP() << path << " is not installed (Debian package lirc-compat-remotes)";
        test::TempDir dir;
        dir.Write("d.conf", text);
        ImportMessages messages;
        const std::vector<KeyRemote> remotes = ReadImportFile(text, path, messages);
        ASSERT_EQ(remotes.size(), 1u);
        const KeyRemote& r = remotes[0];
        test::ScriptedHost host;
        const ProtocolDef protocol =
            ReadProtocol("PROTOCOL=" + r.Protocol.Name + "\r\n" + r.Protocol.Text, "remote.irp", host);
        const Decoder decoder({protocol});
        ASSERT_EQ(decoder.ProtocolCount(), 1u);
        // Each key line gives the function code; the form sends no device code.
        std::map<Fingerprint, std::string> keys;
        std::vector<std::string> names;
        for (const KeySignal& key : r.Keys) {
            const int32_t f = static_cast<int32_t>(std::stoul(key.Codes, nullptr, r.HexNumbers ? 16 : 10));
            keys.emplace(Fingerprint{protocol.ProtocolName, 0, f, {{"F", f}}}, key.Name);
            names.push_back(key.Name);
        }
        EXPECT_GT(CompareWithLirc(decoder, dir, keys, names), 2);
    }
}

}  // namespace
}  // namespace corvale
