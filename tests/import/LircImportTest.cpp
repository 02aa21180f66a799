// Every remote of Debian's lirc-compat-remotes that has IR timing, imported
// and rendered, against what LIRC's irsimsend sends for the same remote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "import/Import.h"
#include "tests/import/ImportSupport.h"
#include "tests/support/Lirc.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;
using Durations = std::vector<int32_t>;

const char* const kRemotes = "/usr/share/lirc/remotes";

using test::IrSimSend;

// Where two signals part, for the message of a failure.
std::string Difference(const Durations& ours, const Durations& lirc) {
    // The loop ends at the first unequal pair, or at the end of the shorter list when one is a
    // prefix of the other; i is then the shorter size.
    size_t i = 0;
    while (i < ours.size() && i < lirc.size() && ours[i] == lirc[i]) ++i;
    std::string out = "sizes " + std::to_string(ours.size()) + " and " + std::to_string(lirc.size()) +
                      ", first difference at " + std::to_string(i) + ":";
    for (const Durations* d : {&ours, &lirc}) {
        out += "\n ";
        // Prints up to three values before the split and four from it on: a split at 10 shows
        // indices 7 to 13. The test i >= 3 keeps the unsigned subtraction from wrapping near the
        // start, and the size test lets the shorter list end early.
        for (size_t j = i >= 3 ? i - 3 : 0; j < i + 4 && j < d->size(); ++j) out += " " + std::to_string((*d)[j]);
    }
    return out;
}

// The remote blocks of a lircd.conf, each as a text of its own.
std::vector<std::string> RemoteBlocks(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> blocks;
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        // A blank line leaves both words empty, and a commented-out "# begin remote" reads as "#"
        // and "begin", so neither opens or closes a block.
        std::istringstream words(line);
        std::string a, b;
        words >> a >> b;
        // The order of these three tests matters: begin clears the block before its own line is
        // added, and end closes it after, so both delimiter lines are part of the text. Lines
        // between remotes are dropped, and so is a block without its end line.
        if (a == "begin" && b == "remote") inside = true, block.clear();
        if (inside) block += line + "\n";
        if (a == "end" && b == "remote" && inside) inside = false, blocks.push_back(block);
    }
    return blocks;
}

// Scans the block for lines whose first word is the name and returns the second word as a number.
// The last such line wins, and 0 stands for a parameter that is absent.
uint64_t Parameter(const std::string& block, const std::string& name) {
    std::istringstream in(block);
    std::string key, text;
    uint64_t value = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        // Base 0 lets stoull take the form from the prefix: "0x10" is 16 and "10" is ten. Text
        // that does not start with a number throws.
        if (words >> key && key == name && words >> text) value = std::stoull(text, nullptr, 0);
    }
    return value;
}

// The button names of the codes section, in order.
std::vector<std::string> Buttons(const std::string& block) {
    std::istringstream in(block);
    std::vector<std::string> names;
    bool codes = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string a, b;
        // Blank lines and comment lines carry no button. The second word is optional, so b may
        // stay empty.
        if (!(words >> a) || a[0] == '#') continue;
        words >> b;
        // Closing before the push and opening after it keeps "end codes" and "begin codes"
        // themselves out of the names. A raw_codes section does not match and yields none.
        if (a == "end" && b == "codes") codes = false;
        if (codes) names.push_back(a);
        if (a == "begin" && b == "codes") codes = true;
    }
    return names;
}

// Splits each file into single remotes, imports each into a library of its own, renders the
// resulting device and walks LIRC's durations key by key alongside it. A remote that yields no
// file is noted with its reason and judged after the loop.
TEST(LircRemotes, EveryRemoteWithTimingRendersAsIrsimsendSends) {
    if (!fs::exists(kRemotes)) GTEST_SKIP() << "Debian package lirc-compat-remotes is not installed";
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kRemotes))
        if (entry.path().filename().string().rfind("lircd.conf", 0) == 0) files.push_back(entry.path().string());
    // The directory iterator gives no fixed order; sorting makes the first failure the same from
    // run to run.
    std::sort(files.begin(), files.end());

    int compared = 0, keys = 0;
    std::map<std::string, std::string> unexpressed;  // remote -> reason
    for (const std::string& file : files) {
        int n = 0;
        for (const std::string& block : RemoteBlocks(file)) {
            // A fresh folder per remote keeps the files of one import out of the next. The number
            // n tells the remotes of one file apart, as in lircd.conf.pcmak.1.
            test::TempDir dir;
            const std::string library = dir.MakeFolder("lib");
            const std::string conf =
                dir.Write("remotes/" + fs::path(file).filename().string() + "." + std::to_string(++n), block);
            ImportOptions options;
            options.Library = library;
            const ImportResult result = ImportFiles(options, {conf});
            const std::string where = fs::relative(file, kRemotes).string() + " #" + std::to_string(n);
            if (result.Written.empty()) {
                // An import that writes nothing must give exactly one message, which holds the
                // reason.
                ASSERT_EQ(result.Messages.size(), 1u) << where;
                const std::string& m = result.Messages[0];
                // 21 is the length of the phrase searched for, so the reason is the text right
                // after it.
                unexpressed[where] = m.substr(m.find("cannot be expressed: ") + 21);
                continue;
            }
            ASSERT_TRUE(result.Messages.empty()) << where << ": " << result.Messages[0];
            SCOPED_TRACE(where);
            // The device file comes last in Written, after its protocol; its name without the
            // extension is the device to render.
            const std::string device = fs::path(result.Written.back()).stem().string();
            const test::Rendered r = test::RenderFrom(library, device);
            ASSERT_TRUE(r.messages.empty()) << r.messages.front();
            // A single press already includes the minimum repeats, so it is 1 + minRepeat frames,
            // and holding the key adds one more. With min_repeat 2 that makes 3 and 4.
            const uint64_t minRepeat = Parameter(block, "min_repeat");
            const std::string name = fs::path(conf).filename().string();
            // irsimsend turns the toggle over at each press: a remote with a
            // toggle is sent key by key, each as a single press.
            Durations once, held;
            if (Parameter(block, "toggle_bit_mask") || Parameter(block, "toggle_bit") ||
                Parameter(block, "repeat_bit")) {
                for (const std::string& button : Buttons(block)) {
                    const Durations a = IrSimSend(dir.Path("remotes"), name, 1 + minRepeat, button);
                    const Durations b = IrSimSend(dir.Path("remotes"), name, 2 + minRepeat, button);
                    once.insert(once.end(), a.begin(), a.end());
                    held.insert(held.end(), b.begin(), b.end());
                }
            } else {
                // Without a button name one run covers all keys, and the loop below cuts the
                // result apart.
                once = IrSimSend(dir.Path("remotes"), name, 1 + minRepeat);
                held = IrSimSend(dir.Path("remotes"), name, 2 + minRepeat);
            }
            // Two offsets are needed because a held key takes more room: with 68 durations once
            // and 4 in the repeat, the next key starts at 68 in once and at 72 in held.
            size_t at = 0, atHeld = 0;
            for (const test::RenderedCode& code : r.codes) {
                SCOPED_TRACE(code.key);
                // The bound is checked before the slice is made, as iterators past the end are
                // undefined behaviour.
                ASSERT_LE(at + code.once.size(), once.size());
                const Durations lircOnce(once.begin() + at, once.begin() + at + code.once.size());
                EXPECT_TRUE(code.once == lircOnce) << Difference(code.once, lircOnce);
                Durations both = code.once;
                // LIRC's held signal contains the single press first, so ours is put together the
                // same way.
                both.insert(both.end(), code.repeat.begin(), code.repeat.end());
                ASSERT_LE(atHeld + both.size(), held.size());
                const Durations lircHeld(held.begin() + atHeld, held.begin() + atHeld + both.size());
                EXPECT_TRUE(both == lircHeld) << Difference(both, lircHeld);
                at += code.once.size();
                atHeld += both.size();
                ++keys;
                // The offsets advance by the sizes of our own codes, so after one mismatch the
                // following keys would be compared out of step.
                if (HasFailure()) return;
            }
            // Nothing may be left over: durations at the end would belong to keys that the
            // rendering lacks.
            EXPECT_EQ(at, once.size());
            EXPECT_EQ(atHeld, held.size());
            ++compared;
        }
    }
    // Those with timing that cannot be expressed, as the README lists them.
    std::set<std::string> withTiming;
    // Remotes without IR timing are left out. The others must be refused for a zero length, with
    // that phrase at the very start of the reason.
    for (const auto& [remote, reason] : unexpressed)
        if (reason.find("no IR timing") == std::string::npos) {
            withTiming.insert(remote);
            EXPECT_EQ(reason.find("a one or zero of zero length"), 0u) << remote << ": " << reason;
        }
    EXPECT_EQ(withTiming,
              (std::set<std::string>{"logitech/lircd.conf.logitech #1", "pcmak/lircd.conf.pcmak #1",
                                     "pixelview/lircd.conf.remotemaster #1", "pixelview/lircd.conf.remotemaster #2"}));
    // Fixed totals catch a remote that slips out of the comparison without a failure, for instance
    // one wrongly refused as having no IR timing.
    EXPECT_EQ(compared, 44);
    EXPECT_EQ(keys, 1489);
}

// Remotes of the features the package has no example of: raw codes, a
// press sent with its minimum repeats, a toggle over 64 bits.
TEST(LircRemotes, RawCodesAndMinRepeatAsIrsimsendSends) {
    // In the toggle case 62 bits and 2 post_data_bits make 64, so data and post data together fill
    // a 64-bit word.
    const struct {
        const char* name;
        const char* conf;
        // Must agree with min_repeat in the text, which is not parsed here.
        uint64_t minRepeat;
    } cases[] = {
        {"raw codes",
         "begin remote\n  name RAW\n  flags RAW_CODES\n  eps 30\n  aeps 100\n  gap 30000\n  frequency 36000\n"
         "  begin raw_codes\n    name ONE\n      900 450 900 450\n      300\n    name TWO\n      1200 600 300\n"
         "  end raw_codes\nend remote\n",
         0},
        {"raw codes of a constant length",
         "begin remote\n  name RAWC\n  flags RAW_CODES|CONST_LENGTH\n  gap 30000\n"
         "  begin raw_codes\n    name ONE\n      900 450 900 450 300\n  end raw_codes\nend remote\n",
         0},
        {"min_repeat",
         "begin remote\n  name MR\n  bits 8\n  flags SPACE_ENC|CONST_LENGTH\n  header 9000 4500\n  one 560 1690\n"
         "  zero 560 560\n  ptrail 560\n  repeat 9000 2250\n  min_repeat 2\n  gap 108000\n"
         "  begin codes\n    KEY_A 0x12\n    KEY_B 0xF0\n  end codes\nend remote\n",
         2},
        {"a toggle over 64 bits of data and post data",
         "begin remote\n  name TG\n  bits 62\n  flags SPACE_ENC\n  header 9000 4500\n  one 560 1690\n"
         "  zero 560 560\n  ptrail 560\n  post_data_bits 2\n  post_data 0x2\n  toggle_bit_mask 0x1\n  gap 40000\n"
         "  begin codes\n    KEY_A 0x2000000000000012\n  end codes\nend remote\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string library = dir.MakeFolder("lib");
        const std::string conf = dir.Write("in/remote.conf", c.conf);
        ImportOptions options;
        options.Library = library;
        const ImportResult result = ImportFiles(options, {conf});
        // The message is read only when the assertion fails, which is when the list has an entry.
        ASSERT_TRUE(result.Messages.empty()) << result.Messages[0];
        const test::Rendered r = test::RenderFrom(library, fs::path(result.Written.back()).stem().string());
        Durations once, held;
        // No cutting by key here: the signals of all keys are joined in order and compared whole.
        // The toggle case has a single key, so each run sends a single press.
        for (const auto& code : r.codes) {
            once.insert(once.end(), code.once.begin(), code.once.end());
            held.insert(held.end(), code.once.begin(), code.once.end());
            held.insert(held.end(), code.repeat.begin(), code.repeat.end());
        }
        // The min_repeat case asks for 3 and then 4 frames, the others for 1 and then 2.
        EXPECT_EQ(once, IrSimSend(dir.Path("in"), "remote.conf", 1 + c.minRepeat));
        EXPECT_EQ(held, IrSimSend(dir.Path("in"), "remote.conf", 2 + c.minRepeat));
    }
}

// The remote of `conf` imported: every key rendered and what irsimsend sends
// for it alone, pressed (1 + min_repeat frames) and held (one more); the
// import's messages in `messages`.
void ExpectKeysAsIrsimsendSends(const std::string& conf, uint64_t minRepeat,
                                std::vector<std::string>* messages = nullptr, size_t keys = 0) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("lib");
    ImportOptions options;
    options.Library = library;
    const ImportResult result = ImportFiles(options, {dir.Write("in/remote.conf", conf)});
    if (messages != nullptr) {
        *messages = result.Messages;
    } else {
        ASSERT_TRUE(result.Messages.empty()) << result.Messages[0];
    }
    ASSERT_FALSE(result.Written.empty());
    const test::Rendered r = test::RenderFrom(library, fs::path(result.Written.back()).stem().string());
    ASSERT_TRUE(r.messages.empty()) << r.messages.front();
    if (keys != 0) {
        EXPECT_EQ(r.codes.size(), keys);
    }
    for (const test::RenderedCode& code : r.codes) {
        SCOPED_TRACE(code.key);
        const Durations once = IrSimSend(dir.Path("in"), "remote.conf", 1 + minRepeat, code.key);
        EXPECT_TRUE(code.once == once) << Difference(code.once, once);
        Durations both = code.once;
        both.insert(both.end(), code.repeat.begin(), code.repeat.end());
        const Durations held = IrSimSend(dir.Path("in"), "remote.conf", 2 + minRepeat, code.key);
        EXPECT_TRUE(both == held) << Difference(both, held);
    }
}

// A remote of 16 bits of NEC-like timing with `more` among its parameters.
std::string SpaceRemote(const std::string& flags, const std::string& more, const std::string& codes) {
    return "begin remote\n  name T\n  bits 16\n  flags " + flags +
           "\n  eps 30\n  aeps 100\n  header 9000 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n" + more +
           "  begin codes\n" + codes + "  end codes\nend remote\n";
}

// An RC6 remote of 13 bits, keys starting and ending with a 1 and a 0.
std::string Rc6Remote(const std::string& flags, const std::string& more) {
    return "begin remote\n  name T\n  bits 13\n  flags " + flags + "\n  header 2664 888\n  one 444 444\n" +
           "  zero 444 444\n" + more + "  gap 89000\n  begin codes\n    KEY_A 0x1000\n    KEY_B 0x1001\n" +
           "    KEY_C 0x0002\n    KEY_D 0x0003\n  end codes\nend remote\n";
}

// An RC5 remote of 13 bits without plead, keys starting with a 1 and a 0.
std::string Rc5Remote(const std::string& flags, const std::string& more) {
    return "begin remote\n  name T\n  bits 13\n  flags " + flags + "\n  one 889 889\n  zero 889 889\n" + more +
           "  gap 89000\n  begin codes\n    KEY_A 0x1000\n    KEY_B 0x1001\n    KEY_C 0x0002\n    KEY_D 0x0003\n"
           "  end codes\nend remote\n";
}

// A raw remote of three keys of 1, 3 and 5 durations with `more` among its
// parameters.
std::string RawRemote(const std::string& flags, const std::string& more) {
    return "begin remote\n  name T\n  flags " + flags + "\n  eps 30\n  aeps 100\n" + more +
           "  gap 40000\n  begin raw_codes\n    name KEY_A\n      900 450 910 460 300\n"
           "    name KEY_B\n      1200 600 300\n    name KEY_C\n      300\n  end raw_codes\nend remote\n";
}

// The rules of lircd's transmitter that its own files do not show: each
// remote sends every key, alone, pressed and held, as irsimsend sends it.
TEST(LircRemotes, TransmitterRulesAsIrsimsendSends) {
    const std::string keys = "    KEY_A 0x0001\n    KEY_B 0xA035\n";
    const std::string twoCodes = "    KEY_A 0x0001 0x8002\n    KEY_B 0xA035\n    KEY_C 0x00FF 0x00FE # a comment\n";
    // The four settings of two toggle bits, and the toggle bit of RC6 among
    // the key's own bits.
    const std::string toggled = "    KEY_A 0x8015\n    KEY_B 0xA035\n    KEY_C 0x0000\n    KEY_D 0x2000\n";
    const std::string rc6 = "  eps 30\n  aeps 100\n  header 2664 888\n  one 444 444\n  zero 444 444\n  gap 107000\n";
    const struct {
        const char* name;
        std::string conf;
        uint64_t minRepeat;
    } cases[] = {
        // The first frame's constant length leaves its header out too.
        {"NO_HEAD_REP with CONST_LENGTH", SpaceRemote("SPACE_ENC|CONST_LENGTH|NO_HEAD_REP", "  gap 50000\n", keys), 0},
        {"NO_HEAD_REP with CONST_LENGTH and min_repeat",
         SpaceRemote("SPACE_ENC|CONST_LENGTH|NO_HEAD_REP", "  gap 50000\n  min_repeat 2\n", keys), 2},
        {"NO_HEAD_REP with CONST_LENGTH and a repeat code",
         SpaceRemote("SPACE_ENC|CONST_LENGTH|NO_HEAD_REP", "  repeat 9000 2250\n  gap 50000\n", keys), 0},
        {"NO_FOOT_REP with CONST_LENGTH keeps the foot in the length",
         SpaceRemote("SPACE_ENC|CONST_LENGTH|NO_FOOT_REP", "  foot 3000 2000\n  gap 60000\n", keys), 0},
        // A repeat_gap ends the repeat code as a plain gap would.
        {"repeat_gap with CONST_LENGTH",
         SpaceRemote("SPACE_ENC|CONST_LENGTH", "  repeat 9000 2250\n  gap 50000\n  repeat_gap 12000\n", keys), 0},
        {"repeat_gap with CONST_LENGTH and no ptrail",
         "begin remote\n  name T\n  bits 16\n  flags SPACE_ENC|CONST_LENGTH\n  header 9000 4500\n  one 560 1690\n"
         "  zero 560 560\n  repeat 9000 2250\n  gap 50000\n  repeat_gap 12000\n  begin codes\n" +
             keys + "  end codes\nend remote\n",
         0},
        {"a toggle_bit_mask of two bits", SpaceRemote("SPACE_ENC", "  gap 40000\n  toggle_bit_mask 0x2020\n", toggled),
         0},
        {"a toggle_bit_mask of one bit", SpaceRemote("SPACE_ENC", "  gap 40000\n  toggle_bit_mask 0x0001\n", toggled),
         0},
        // Without an rc6_mask the toggle bit is the double-length one.
        {"RC6 with a toggle_bit among the key's bits",
         "begin remote\n  name T\n  bits 21\n  flags RC6|CONST_LENGTH\n" + rc6 +
             "  toggle_bit 5\n  begin codes\n    KEY_A 0x0EFBF3\n    KEY_B 0x0EFB10\n"
             "    KEY_C 0x1EFB7C\n  end codes\nend remote\n",
         0},
        {"RC6 with a repeat_bit in the pre data",
         "begin remote\n  name T\n  bits 16\n  flags RC6|CONST_LENGTH\n" + rc6 +
             "  pre_data_bits 21\n  pre_data 0x37FF0\n  repeat_bit 22\n  begin codes\n    KEY_A 0x7B9F\n"
             "    KEY_B 0x7BA1\n  end codes\nend remote\n",
         0},
        {"RC6 with a toggle_bit as the last bit",
         "begin remote\n  name T\n  bits 8\n  flags RC6|CONST_LENGTH\n" + rc6 +
             "  toggle_bit 8\n  begin codes\n    KEY_A 0x12\n    KEY_B 0x13\n  end codes\nend remote\n",
         0},
        // The pre and post pairs go only around pre and post data.
        {"pre and post without pre and post data",
         SpaceRemote("SPACE_ENC", "  pre 3000 1000\n  post 2000 700\n  gap 40000\n", keys), 0},
        {"pre and post around pre and post data",
         SpaceRemote("SPACE_ENC",
                     "  pre_data_bits 2\n  pre_data 0x1\n  pre 3000 1000\n  post_data_bits 2\n  post_data 0x2\n"
                     "  post 2000 700\n  gap 40000\n",
                     keys),
         0},
        // A repeat code is a mark and a space: of either alone the frame is sent again.
        {"a repeat of no space", SpaceRemote("SPACE_ENC|CONST_LENGTH", "  repeat 9000 0\n  gap 50000\n", keys), 0},
        {"a repeat of no mark", SpaceRemote("SPACE_ENC|CONST_LENGTH", "  repeat 0 2250\n  gap 50000\n", keys), 0},
        // A bi-phase 1 first sends no space, and its frame's constant length
        // leaves it out.
        {"RC5 of CONST_LENGTH and no plead", Rc5Remote("RC5|CONST_LENGTH", "  ptrail 889\n"), 0},
        {"RC5 of CONST_LENGTH and no plead, reversed", Rc5Remote("RC5|CONST_LENGTH|REVERSE", ""), 0},
        {"RC5 of CONST_LENGTH and a pre data 1", Rc5Remote("RC5|CONST_LENGTH", "  pre_data_bits 1\n  pre_data 1\n"), 0},
        {"RC5 of CONST_LENGTH with a repeat code", Rc5Remote("RC5|CONST_LENGTH", "  repeat 889 889\n"), 0},
        {"RC5 without CONST_LENGTH and no plead", Rc5Remote("RC5", ""), 0},
        // Held, a button of several codes sends them in turn, a frame each,
        // unless a repeat code takes their place.
        {"buttons of two codes", SpaceRemote("SPACE_ENC", "  gap 40000\n", twoCodes), 0},
        {"buttons of two codes, of CONST_LENGTH and NO_HEAD_REP",
         SpaceRemote("SPACE_ENC|CONST_LENGTH|NO_HEAD_REP", "  gap 50000\n", twoCodes), 0},
        {"buttons of two codes and a repeat code",
         SpaceRemote("SPACE_ENC", "  repeat 9000 2250\n  gap 40000\n", twoCodes), 0},
        {"buttons of two codes ending on bits of their own",
         "begin remote\n  name T\n  bits 16\n  flags SPACE_ENC\n  header 9000 4500\n  one 560 1690\n"
         "  zero 560 560\n  gap 40000\n  begin codes\n" +
             twoCodes + "  end codes\nend remote\n",
         0},
        {"RC5 buttons of two codes, one starting with a 1",
         "begin remote\n  name T\n  bits 13\n  flags RC5|CONST_LENGTH\n  one 889 889\n  zero 889 889\n"
         "  gap 89000\n  begin codes\n    KEY_A 0x1000 0x0003\n    KEY_B 0x0002 0x1001\n    KEY_C 0x1001\n"
         "  end codes\nend remote\n",
         0},
        // Held, the frames after the first turn over repeat_mask's bits, and
        // every other one toggle_mask's; a repeat code takes their place.
        {"a repeat_mask", SpaceRemote("SPACE_ENC", "  repeat_mask 0x8001\n  gap 40000\n", twoCodes), 0},
        {"a toggle_mask", SpaceRemote("SPACE_ENC", "  toggle_mask 0x0003\n  gap 40000\n", keys), 0},
        {"a toggle_mask and a repeat code",
         SpaceRemote("SPACE_ENC", "  toggle_mask 0x0003\n  repeat 9000 2250\n  gap 40000\n", keys), 0},
        // What serial receivers and other encodings read, which these do not.
        {"two, three, serial_mode and baud",
         SpaceRemote("SPACE_ENC", "  two 300 700\n  three 700 300\n  serial_mode 8N1\n  baud 9600\n  gap 40000\n",
                     keys),
         0},
        // With REVERSE the toggle and double-length bits are places in the
        // order sent.
        {"REVERSE with a toggle bit and pre data",
         SpaceRemote("SPACE_ENC|REVERSE", "  pre_data_bits 4\n  pre_data 0x3\n  toggle_bit_mask 0x0100\n  gap 50000\n",
                     keys),
         0},
        {"REVERSE with toggle_bit 3", SpaceRemote("SPACE_ENC|REVERSE", "  toggle_bit 3\n  gap 50000\n", toggled), 0},
        {"RC6 of REVERSE", Rc6Remote("RC6|CONST_LENGTH|REVERSE", "  rc6_mask 0x0100\n"), 0},
        // A double-length bit among the key's bits that differs from key to key.
        {"RC6 of a double-length bit of the key's own", Rc6Remote("RC6|CONST_LENGTH", "  rc6_mask 0x1000\n"), 0},
        {"RC6 of a double-length last bit", Rc6Remote("RC6", "  rc6_mask 0x0001\n"), 0},
        // SPACE_FIRST: each bit a space, then a mark.
        {"SPACE_FIRST", SpaceRemote("SPACE_FIRST", "  gap 40000\n", keys), 0},
        {"SPACE_FIRST of CONST_LENGTH and no header",
         "begin remote\n  name T\n  bits 16\n  flags SPACE_FIRST|CONST_LENGTH\n  one 560 1690\n  zero 560 560\n"
         "  repeat 9000 2250\n  gap 50000\n  begin codes\n" +
             keys + "  end codes\nend remote\n",
         0},
        // Held, a raw code sends its own first durations, as many as the
        // repeat code has, and the gap after the repeat code; a raw code
        // shorter than that sends nothing more.
        {"raw codes with a repeat code", RawRemote("RAW_CODES", "  ptrail 500\n  repeat 9000 2250\n"), 0},
        {"raw codes with a repeat code and no ptrail", RawRemote("RAW_CODES", "  repeat 9000 2250\n"), 0},
        {"raw codes with a repeat code of CONST_LENGTH",
         RawRemote("RAW_CODES|CONST_LENGTH", "  ptrail 500\n  repeat 9000 2250\n"), 0},
        {"raw codes with a repeat code of CONST_LENGTH and no ptrail",
         RawRemote("RAW_CODES|CONST_LENGTH", "  repeat 9000 2250\n"), 0},
        {"raw codes with a repeat code, its header and plead",
         RawRemote("RAW_CODES|REPEAT_HEADER", "  header 5000 1000\n  plead 700\n  ptrail 500\n  repeat 9000 2250\n"),
         0},
        {"raw codes with a repeat code and min_repeat",
         RawRemote("RAW_CODES", "  ptrail 500\n  repeat 9000 2250\n  min_repeat 1\n"), 1},
        {"raw codes with a repeat of no space", RawRemote("RAW_CODES", "  ptrail 500\n  repeat 9000 0\n"), 0},
        // A number with a leading 0 is octal, of every kind.
        {"octal codes and timings",
         "begin remote\n  name T\n  bits 8\n  flags SPACE_ENC\n  header 9000 4500\n  one 560 01000\n"
         "  zero 560 560\n  ptrail 0560\n  gap 040000\n  pre_data_bits 8\n  pre_data 010\n  begin codes\n"
         "    KEY_A 061\n    KEY_B 0x61\n    KEY_C 61\n    KEY_D 0\n  end codes\nend remote\n",
         0},
        {"octal raw durations",
         "begin remote\n  name T\n  flags RAW_CODES\n  gap 040000\n  begin raw_codes\n    name KEY_A\n"
         "      0700 0450 0300\n    name KEY_B\n      700 450 300\n  end raw_codes\nend remote\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectKeysAsIrsimsendSends(c.conf, c.minRepeat);
    }
}

// lircd sends a frame of CONST_LENGTH only when it is shorter than the gap:
// such a key is left out with its reason, the others kept.
TEST(LircRemotes, AKeyLongerThanItsConstantLengthIsLeftOut) {
    // KEY_B's frame is 13500 + 16 bits of 6 ones + 560 = 38760 us; KEY_A's 33110.
    const std::string conf = SpaceRemote("SPACE_ENC|CONST_LENGTH", "  gap 36000\n",
                                         "    KEY_A 0x0001\n    KEY_B 0xA035\n    KEY_C 0x0000\n");
    std::vector<std::string> messages;
    ExpectKeysAsIrsimsendSends(conf, 0, &messages, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("line 14: the button KEY_B is left out: its frame of 38760 us is not shorter than "
                               "the gap of 36000 us"),
              std::string::npos)
        << messages[0];
    test::TempDir dir;
    dir.Write("remote.conf", conf);
    EXPECT_TRUE(IrSimSend(dir.Path(), "remote.conf", 1, "KEY_B").empty());

    // A frame exactly as long as the gap is not sent either; a repeat code
    // too long leaves every key out, and the remote is not written.
    const struct {
        const char* name;
        std::string conf;
        const char* reason;
    } refused[] = {
        {"a frame as long as the gap", SpaceRemote("SPACE_ENC|CONST_LENGTH", "  gap 33110\n", "    KEY_A 0x0001\n"),
         "none of its frames is shorter than the gap of 33110 us"},
        {"a repeat code longer than the gap",
         SpaceRemote("SPACE_ENC|CONST_LENGTH", "  repeat 9000 25000\n  gap 32000\n", "    KEY_A 0x0001\n"),
         "none of its frames is shorter than the gap of 32000 us"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        test::TempDir d;
        ImportOptions options;
        options.Library = d.MakeFolder("lib");
        const ImportResult result = ImportFiles(options, {d.Write("in/remote.conf", c.conf)});
        EXPECT_TRUE(result.Written.empty());
        ASSERT_EQ(result.Messages.size(), 1u);
        EXPECT_NE(result.Messages[0].find(c.reason), std::string::npos) << result.Messages[0];
        EXPECT_TRUE(IrSimSend(d.Path("in"), "remote.conf", 2, "KEY_A").empty());
    }
}

// A leading 0 makes a number octal, so 8 and 9 are no digits of it: LIRC
// reads no such file, and the message says why.
TEST(LircRemotes, ANumberOfALeading0AndAn8IsNoNumber) {
    const struct {
        const char* name;
        std::string conf;
        const char* message;
    } cases[] = {
        {"a timing", SpaceRemote("SPACE_ENC", "  gap 040000\n  repeat 9000 02290\n", "    KEY_A 0x01\n"),
         "line 1: the remote T cannot be expressed: its repeat \"02290\" is not a number (a number with a leading 0 "
         "is octal to LIRC); nothing is written for it"},
        {"a code", SpaceRemote("SPACE_ENC", "  gap 40000\n", "    KEY_A 089\n"),
         "the code \"089\" of KEY_A is not a number (a number with a leading 0 is octal to LIRC)"},
        {"a raw duration",
         "begin remote\n  name T\n  flags RAW_CODES\n  gap 40000\n  begin raw_codes\n    name KEY_A\n"
         "      0900 450 300\n  end raw_codes\nend remote\n",
         "line 7: \"0900\" is not a duration of up to 2000000 us (a number with a leading 0 is octal to LIRC); the "
         "button KEY_A is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ImportOptions options;
        options.Library = dir.MakeFolder("lib");
        const ImportResult result = ImportFiles(options, {dir.Write("in/remote.conf", c.conf)});
        ASSERT_FALSE(result.Messages.empty());
        EXPECT_NE(result.Messages[0].find(c.message), std::string::npos) << result.Messages[0];
        dir.Write("remote.conf", c.conf);
        const std::string command = "cd '" + dir.Path() + "' && irsimsend remote.conf >/dev/null 2>&1";
        EXPECT_NE(std::system(command.c_str()), 0) << "irsimsend read it";
    }
}

// The frames of a press of min_repeat send one code: a button of several
// codes keeps its first and says so.
TEST(LircRemotes, AButtonOfTwoCodesAndMinRepeatKeepsItsFirst) {
    test::TempDir dir;
    ImportOptions options;
    options.Library = dir.MakeFolder("lib");
    const ImportResult result =
        ImportFiles(options, {dir.Write("in/remote.conf", SpaceRemote("SPACE_ENC", "  gap 40000\n  min_repeat 1\n",
                                                                      "    KEY_A 0x0001\n    KEY_B 0x0002 0x0003\n"))});
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_NE(result.Messages[0].find("line 15: the button KEY_B sends its codes in turn, which Corvale cannot "
                                      "express with min_repeat; only its first code is kept"),
              std::string::npos)
        << result.Messages[0];
    const test::Rendered r = test::RenderFrom(options.Library, fs::path(result.Written.back()).stem().string());
    EXPECT_EQ(r.codes.size(), 2u);
}

// With REVERSE a toggle_bit_mask of several bits does not turn its bits
// over as it does without: it is refused.
TEST(LircRemotes, AToggleOfSeveralBitsWithReverseIsRefused) {
    test::TempDir dir;
    ImportOptions options;
    options.Library = dir.MakeFolder("lib");
    const ImportResult result = ImportFiles(
        options,
        {dir.Write("in/remote.conf",
                   SpaceRemote("SPACE_ENC|REVERSE", "  toggle_bit_mask 0x1001\n  gap 40000\n", "    KEY_A 0x0001\n"))});
    EXPECT_TRUE(result.Written.empty());
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_NE(result.Messages[0].find("its toggle_bit_mask of several bits with REVERSE is a feature Corvale cannot "
                                      "express"),
              std::string::npos)
        << result.Messages[0];
}

// An encoding lircd sends nothing of is refused for that reason.
TEST(LircRemotes, AnEncodingLircdDoesNotSendIsRefusedSo) {
    for (const char* flag : {"GRUNDIG", "BO", "SERIAL"}) {
        SCOPED_TRACE(flag);
        const std::string conf = SpaceRemote(flag, "  gap 40000\n", "    KEY_A 0x0001\n");
        test::TempDir dir;
        ImportOptions options;
        options.Library = dir.MakeFolder("lib");
        const ImportResult result = ImportFiles(options, {dir.Write("in/remote.conf", conf)});
        EXPECT_TRUE(result.Written.empty());
        ASSERT_EQ(result.Messages.size(), 1u);
        EXPECT_NE(result.Messages[0].find("its flag " + std::string(flag) +
                                          " is an encoding Corvale cannot express, and lircd sends nothing of it "
                                          "either; nothing is written for it"),
                  std::string::npos)
            << result.Messages[0];
        EXPECT_TRUE(IrSimSend(dir.Path("in"), "remote.conf", 1, "KEY_A").empty());
    }
}

// A remote imported and exported again is written in lircd's parametric
// form, and sends what the remote it came from sends.
TEST(LircRemotes, ARemoteImportedIsExportedInItsOwnForm) {
    const std::string keys = "    KEY_A 0x0001\n    KEY_B 0xA035\n";
    const struct {
        const char* name;
        std::string conf;
        const char* flags;
    } cases[] = {
        {"a repeat code", SpaceRemote("SPACE_ENC|CONST_LENGTH", "  repeat 9000 2250\n  gap 108000\n", keys),
         "  flags SPACE_ENC|CONST_LENGTH\n"},
        {"held without the header", SpaceRemote("SPACE_ENC|CONST_LENGTH|NO_HEAD_REP", "  gap 50000\n", keys),
         "  flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ImportOptions options;
        options.Library = dir.MakeFolder("lib");
        const ImportResult result = ImportFiles(options, {dir.Write("in/remote.conf", c.conf)});
        ASSERT_TRUE(result.Messages.empty()) << result.Messages[0];
        const std::string device = fs::path(result.Written.back()).stem().string();
        const test::CommandResult exported =
            test::RunCorvale("export --to lircd --library '" + options.Library + "' --out '" + dir.Path("out.conf") +
                             "' '" + device + "'");
        ASSERT_EQ(exported.status, 0) << exported.err;
        std::ifstream in(dir.Path("out.conf"));
        const std::string conf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(conf.find(c.flags), std::string::npos) << conf;
        for (const char* key : {"KEY_A", "KEY_B"})
            for (uint64_t count : {1, 2})
                EXPECT_EQ(IrSimSend(dir.Path(), "out.conf", count, key),
                          IrSimSend(dir.Path("in"), "remote.conf", count, key))
                    << key << " " << count;
    }
}

// A bit of a zero-length mark or space is refused: lircd sends the same
// durations for codes that differ.
TEST(LircRemotes, ABitOfZeroLengthIsRefusedSo) {
    const std::string conf =
        "begin remote\n  name Z\n  bits 4\n  flags SPACE_ENC\n  one 0 833\n  zero 833 0\n  gap 20000\n"
        "  begin codes\n    KEY_A 0x1\n    KEY_B 0x6\n  end codes\nend remote\n";
    test::TempDir dir;
    ImportOptions options;
    options.Library = dir.MakeFolder("lib");
    const ImportResult result = ImportFiles(options, {dir.Write("in/remote.conf", conf)});
    EXPECT_TRUE(result.Written.empty());
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_NE(result.Messages[0].find("a one or zero of zero length is an encoding Corvale cannot express, and what "
                                      "lircd sends of it does not follow the codes"),
              std::string::npos)
        << result.Messages[0];
    EXPECT_EQ(IrSimSend(dir.Path("in"), "remote.conf", 1, "KEY_A"),
              IrSimSend(dir.Path("in"), "remote.conf", 1, "KEY_B"));
}

// A frequency of 0 is LIRC's default carrier, on raw and coded remotes alike.
TEST(LircRemotes, AFrequencyOfZeroIsTheDefaultCarrier) {
    const struct {
        const char* name;
        const char* conf;
    } cases[] = {
        {"raw codes",
         "begin remote\n  name RAW\n  flags RAW_CODES\n  frequency 0\n  gap 30000\n"
         "  begin raw_codes\n    name ONE\n      900 450 900\n  end raw_codes\nend remote\n"},
        {"codes",
         "begin remote\n  name CODED\n  bits 8\n  flags SPACE_ENC\n  frequency 0\n  one 560 1690\n"
         "  zero 560 560\n  ptrail 560\n  gap 40000\n  begin codes\n    KEY_A 0x12\n  end codes\nend remote\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string library = dir.MakeFolder("lib");
        ImportOptions options;
        options.Library = library;
        const ImportResult result = ImportFiles(options, {dir.Write("in/remote.conf", c.conf)});
        ASSERT_TRUE(result.Messages.empty()) << result.Messages[0];
        // One protocol file and one device file, the protocol first.
        ASSERT_EQ(result.Written.size(), 2u);
        // Binary mode keeps the line ends as they are, so the search can include them and 38000
        // cannot match as the start of a longer number.
        std::ifstream in(result.Written[0], std::ios::binary);
        const std::string protocol((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(protocol.find("FREQUENCY=38000\r\n"), std::string::npos) << protocol;
        const test::Rendered r = test::RenderFrom(library, fs::path(result.Written.back()).stem().string());
        EXPECT_TRUE(r.messages.empty()) << r.messages.front();
        // The default has to hold in the rendered signal too, not just in the protocol file.
        EXPECT_EQ(r.frequency, 38000);
        EXPECT_EQ(r.codes.size(), 1u);
    }
}

}  // namespace
}  // namespace corvale
