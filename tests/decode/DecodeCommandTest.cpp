// `corvale decode` on files of each kind it reads, as a user runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

std::string Library() { return "--library '" + test::BundledLibrary() + "'"; }

// NEC1 device 4 function 8, first frame and a repeat frame, as a remote sends it.
std::vector<int32_t> Nec1() {
    std::vector<int32_t> d = {9024, -4512};
    for (const uint32_t byte : {4u, 0xFBu, 8u, 0xF7u})
        for (int i = 0; i < 8; ++i) d.insert(d.end(), {564, (byte >> i) & 1 ? -1692 : -564});
    d.insert(d.end(), {564, -40000, 9024, -2256, 564});
    return d;
}

std::string Joined(const std::vector<int32_t>& durations, bool signs) {
    std::string out;
    for (const int32_t d : durations) out += (out.empty() ? "" : " ") + std::to_string(signs ? d : std::abs(d));
    return out;
}

std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The same capture in each format: one line of JSON each, naming the file
// and line, the key, its carrier, the protocol and its codes.
TEST(DecodeCommand, NamesTheCaptureOfEachFormat) {
    test::TempDir dir;
    const std::vector<int32_t> nec = Nec1();
    std::string mode2 = "space 16777215\n";
    for (const int32_t d : nec) mode2 += (d > 0 ? "pulse " : "space ") + std::to_string(std::abs(d)) + "\n";
    std::string pronto = "Power: 0000 006D 0000 " + [&] {
        char word[8];
        std::snprintf(word, sizeof word, "%04X", static_cast<unsigned>(nec.size() / 2 + 1));
        return std::string(word);
    }();
    for (const int32_t d : nec) {
        char word[8];
        std::snprintf(word, sizeof word, " %04X", static_cast<unsigned>(std::lround(std::abs(d) * 0.038029)));
        pronto += word;
    }
    pronto += " 0F00\n";
    struct Case {
        std::string file, text, source, name;
        int frequency;
    };
    const Case cases[] = {
        {"remote.ir",
         "Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: raw\nfrequency: 38000\nduty_cycle: "
         "0.33\ndata: " +
             Joined(nec, false) + "\n",
         "remote.ir:4", "Power", 38000},
        {"remote.conf",
         "begin remote\n  name TEST\n  flags RAW_CODES\n  eps 30\n  aeps 100\n  gap 100000\n  frequency 38000\n"
         "  begin raw_codes\n    name Power\n      " +
             Joined(nec, false) + "\n  end raw_codes\nend remote\n",
         "remote.conf:9", "Power", 38000},
        {"codes.txt", pronto, "codes.txt:1", "Power", 38029},
        {"capture.mode2", mode2, "capture.mode2:2", "", 0},
    };
    for (const Case& c : cases) {
        dir.Write(c.file, c.text);
        const test::CommandResult r = test::RunCorvale("decode " + Library() + " '" + dir.Path(c.file) + "'");
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const std::vector<nlohmann::json> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << c.file << ": " << r.out;
        const nlohmann::json& j = lines[0];
        EXPECT_EQ(j["source"], dir.Path(c.source));
        EXPECT_EQ(j["name"], c.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(c.name)) << c.file;
        if (c.frequency) {
            EXPECT_NEAR(j["frequency"].get<int>(), c.frequency, 50) << c.file;
        } else {
            EXPECT_TRUE(j["frequency"].is_null());
        }
        EXPECT_EQ(j["protocol"], "NEC1") << c.file << ": " << r.out;
        EXPECT_EQ(j["device"], 4);
        EXPECT_EQ(j["function"], 8);
        EXPECT_EQ(j["values"], (nlohmann::json{{"D", 4}, {"F", 8}}));
        EXPECT_EQ(j["repeats"], 1);
        EXPECT_TRUE(j["alternatives"].is_array());
    }
    // The order of the fields as documented.
    const test::CommandResult r = test::RunCorvale("decode " + Library() + " '" + dir.Path("remote.ir") + "'");
    EXPECT_EQ(r.out.rfind("{\"source\":", 0), 0u);
    EXPECT_LT(r.out.find("\"protocol\""), r.out.find("\"alternatives\""));
}

// A capture no protocol sends is answered with a reason; a file that cannot
// be read, or a bad line, is told with its place and exits 1 after the rest
// is decoded; a usage error exits 2.
TEST(DecodeCommand, UnrecognisedBadAndMissingInputs) {
    test::TempDir dir;
    dir.Write("odd.mode2", "pulse 300\nspace 300\npulse 300\nspace 300\npulse 300\n");
    test::CommandResult r = test::RunCorvale("decode " + Library() + " '" + dir.Path("odd.mode2") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Lines(r.out).size(), 1u);
    EXPECT_TRUE(Lines(r.out)[0]["protocol"].is_null());
    EXPECT_EQ(Lines(r.out)[0]["reason"], "no protocol of the library matches the timing");

    dir.Write("bad.mode2", "pulse 300\nspace 0\npulse 300\n\npulse 300\nspace 300\npulse 300\n");
    r = test::RunCorvale("decode " + Library() + " '" + dir.Path("bad.mode2") + "' '" + dir.Path("none.ir") + "' '" +
                         dir.Path("odd.mode2") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.Path("bad.mode2") + ":2: a duration of 0 us"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Can not read " + dir.Path("none.ir")), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;  // the good capture of bad.mode2, and odd.mode2's

    dir.Write("one.mode2", "pulse 9000\n");
    r = test::RunCorvale("decode " + Library() + " '" + dir.Path("one.mode2") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.Path("one.mode2") + ":1: the capture holds one duration only"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());

    dir.Write("words.txt", "hello\n");
    r = test::RunCorvale("decode " + Library() + " '" + dir.Path("words.txt") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a file decode reads"), std::string::npos) << r.err;

    EXPECT_EQ(test::RunCorvale("decode " + Library()).status, 2);
    EXPECT_EQ(test::RunCorvale("decode --bogus x").status, 2);
}

// Standard input is read as a file.
TEST(DecodeCommand, ReadsStandardInput) {
    test::TempDir dir;
    std::string mode2;
    for (const int32_t d : Nec1()) mode2 += std::to_string(std::abs(d)) + "\n";
    const std::string file = dir.Write("in.txt", mode2);
    const std::string command =
        "'" + std::string(CORVALE_BINARY) + "' decode " + Library() + " - <'" + file + "' >'" + dir.Path("out") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string out = test::ReadWholeFile(dir.Path("out"));
    ASSERT_EQ(Lines(out).size(), 1u);
    EXPECT_EQ(Lines(out)[0]["source"], "-:1");
    EXPECT_EQ(Lines(out)[0]["protocol"], "NEC1");
}

}  // namespace
}  // namespace corvale
