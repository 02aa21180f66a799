// The bundled protocols against their IRP texts: for each family, a table of
// codes and the durations the IRP text gives for them, written out here with
// a small builder (bits, durations in units or microseconds, extents) apart
// from the library's own .irp files.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/Render.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

// A signal as IRP builds it: adjacent durations of one sign join, an extent
// completes the frame begun by Frame() to its total.
class Signal {
public:
    Signal(double unit, std::pair<double, double> zero, std::pair<double, double> one, bool msb)
        : unit_(unit), zero_(zero), one_(one), msb_(msb) {}

    Signal& U(std::initializer_list<double> units) {
        for (double u : units) Push(u * unit_);
        return *this;
    }
    Signal& Us(std::initializer_list<double> micros) {
        for (double m : micros) Push(m);
        return *this;
    }
    Signal& Bits(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int bit = msb_ ? width - 1 - i : i;
            const auto& pair = (value >> bit & 1) ? one_ : zero_;
            Push(pair.first * unit_);
            Push(pair.second * unit_);
        }
        return *this;
    }
    // A field sent n bits a symbol, n the bits of the table's size; the groups
    // run in the bit order, each one the number of its symbol.
    Signal& Symbols(uint64_t value, int width, const std::vector<std::pair<double, double>>& table) {
        const int n = std::countr_zero(table.size());
        for (int i = 0; i < width / n; ++i) {
            const int group = msb_ ? width / n - 1 - i : i;
            const auto& pair = table[value >> (group * n) & (table.size() - 1)];
            Push(pair.first * unit_);
            Push(pair.second * unit_);
        }
        return *this;
    }
    Signal& Extent(double micros) {
        Push(-(micros - elapsed_));
        return *this;
    }
    Signal& Frame() {
        elapsed_ = 0;
        return *this;
    }
    Durations Done() const { return out_; }

private:
    void Push(double duration) {
        const auto d = static_cast<int32_t>(std::lround(duration));
        elapsed_ += std::abs(d);
        if (d == 0) return;
        if (!out_.empty() && (out_.back() > 0) == (d > 0))
            out_.back() += d;
        else
            out_.push_back(d);
    }
    double unit_;
    std::pair<double, double> zero_, one_;
    bool msb_;
    Durations out_;
    double elapsed_ = 0;
};

struct Case {
    const char* protocol;
    int device, function;
    const char* assignments;  // of the key line: ",S=3"
    std::function<Durations(int D, int F)> once;
    std::function<Durations(int D, int F)> repeat;  // empty: not checked
};

// The durations of a device of one key of `c` in a copy of the bundled library.
test::RenderedCode Render(const std::string& library, const Case& c, int n) {
    const std::string name = "zz family " + std::to_string(n);
    std::string text = "FORMAT=" + std::string(c.protocol) + "\nDEVICECODE=" + std::to_string(c.device) + "\n";
    text += "[KEYCODES]\nK=" + std::to_string(c.function) + c.assignments + "\n";
    std::ofstream(library + "/" + name + ".dvc", std::ios::binary) << text;
    const test::Rendered r = test::RenderFrom(library, name);
    EXPECT_TRUE(r.messages.empty()) << c.protocol << ": " << (r.messages.empty() ? "" : r.messages.front());
    if (r.codes.size() != 1) {
        ADD_FAILURE() << c.protocol << ": " << r.codes.size() << " codes";
        return {};
    }
    return r.codes.front();
}

// Names the first duration that differs: the lists are too long to read.
void ExpectSame(const Durations& rendered, const Durations& expected, const char* part) {
    if (rendered == expected) return;
    size_t i = 0;
    while (i < rendered.size() && i < expected.size() && rendered[i] == expected[i]) ++i;
    ADD_FAILURE() << part << " part differs at duration " << i << " of " << rendered.size() << " (expected "
                  << expected.size() << "): " << (i < rendered.size() ? rendered[i] : 0) << " instead of "
                  << (i < expected.size() ? expected[i] : 0);
}

void Check(const std::vector<Case>& cases) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " D=" + std::to_string(c.device) + " F=" + std::to_string(c.function) +
                     c.assignments);
        const test::RenderedCode code = Render(library, c, n++);
        ExpectSame(code.once, c.once(c.device, c.function), "once");
        if (c.repeat) ExpectSame(code.repeat, c.repeat(c.device, c.function), "repeat");
    }
}

int Inv(int value, int width) { return ~value & ((1 << width) - 1); }

int Reversed(int value, int width) {
    int r = 0;
    for (int i = 0; i < width; ++i) r |= (value >> i & 1) << (width - 1 - i);
    return r;
}

// NEC framing: 564 us units, a one 1,-3, a zero 1,-1, least significant first.
Signal Nec(double unit = 564) { return Signal(unit, {1, -1}, {1, -3}, false); }

TEST(ProtocolFamilies, NecFamily) {
    const auto ditto = [](int, int) { return Nec().U({16, -4, 1}).Extent(108000).Done(); };
    const std::vector<Case> cases = {
        {"NECx1", 29, 75, "",
         [](int D, int F) {
             return Nec()
                 .U({8, -8})
                 .Bits(D, 8)
                 .Bits(255 - D, 8)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1})
                 .Extent(108000)
                 .Done();
         },
         [](int D, int) {
             return Nec().U({8, -8}).Bits(D, 1).U({1}).Extent(108000).Done();
         }},
        {"NECx1", 28, 255, ",S=7",
         [](int D, int F) {
             return Nec().U({8, -8}).Bits(D, 8).Bits(7, 8).Bits(F, 8).Bits(Inv(F, 8), 8).U({1}).Extent(108000).Done();
         },
         [](int D, int) {
             return Nec().U({8, -8}).Bits(D, 1).U({1}).Extent(108000).Done();
         }},
        {"NECx2", 224, 1, "",
         [](int D, int F) {
             return Nec()
                 .U({8, -8})
                 .Bits(D, 8)
                 .Bits(255 - D, 8)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1})
                 .Extent(108000)
                 .Done();
         },
         nullptr},
        {"NEC1-f16", 32, 48879, "",
         [](int D, int F) {
             return Nec().U({16, -8}).Bits(D, 8).Bits(255 - D, 8).Bits(F, 16).U({1}).Extent(108000).Done();
         },
         ditto},
        {"NEC2-f16", 32, 4660, ",S=0",
         [](int D, int F) {
             return Nec().U({16, -8}).Bits(D, 8).Bits(0, 8).Bits(F, 16).U({1}).Extent(108000).Done();
         },
         nullptr},
        {"NEC1-rnc", 64, 60, "",
         [](int D, int F) {
             return Nec()
                 .U({16, -8})
                 .Bits(D, 8)
                 .Bits(255 - D, 8)
                 .Bits(F, 8)
                 .Bits(Inv(F >> 4, 4), 4)
                 .Bits(Inv(F & 15, 4), 4)
                 .U({1})
                 .Extent(108000)
                 .Done();
         },
         ditto},
        {"Pioneer", 165, 26, "",
         [](int D, int F) {
             return Nec()
                 .U({16, -8})
                 .Bits(D, 8)
                 .Bits(255 - D, 8)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1})
                 .Extent(108000)
                 .Done();
         },
         nullptr},
        {"Dgtec", 49, 7, "",
         [](int D, int F) {
             return Nec(560).U({16, -8}).Bits(D, 8).Bits(F, 8).Bits(Inv(F, 8), 8).U({1}).Extent(108000).Done();
         },
         [](int, int) {
             return Nec(560).U({16, -4, 1}).Extent(108000).Done();
         }},
        {"Roku", 42, 85, "",
         [](int D, int F) {
             return Nec()
                 .U({16, -8})
                 .Bits(D, 8)
                 .Bits(255 - D, 8)
                 .Bits(F, 7)
                 .Bits(0, 1)
                 .Bits(Inv(F, 7), 7)
                 .Bits(1, 1)
                 .U({1})
                 .Extent(108000)
                 .Done();
         },
         [](int D, int F) {
             return Nec()
                 .U({16, -8})
                 .Bits(D, 8)
                 .Bits(255 - D, 8)
                 .Bits(F, 7)
                 .Bits(1, 1)
                 .Bits(Inv(F, 7), 7)
                 .Bits(0, 1)
                 .U({1})
                 .Extent(108000)
                 .Done();
         }},
        {"Tivo", 133, 169, ",U=5",
         [](int D, int F) {
             return Nec()
                 .U({16, -8})
                 .Bits(D, 8)
                 .Bits(48, 8)
                 .Bits(F, 8)
                 .Bits(5, 4)
                 .Bits(Inv(F >> 4, 4), 4)
                 .U({1, -78})
                 .Done();
         },
         [](int, int) {
             return Nec().U({16, -4, 1, -173}).Done();
         }},
        {"Aiwa", 110, 145, ",S=19",
         [](int D, int F) {
             return Nec(550)
                 .U({16, -8})
                 .Bits(D, 8)
                 .Bits(19, 5)
                 .Bits(Inv(D, 8), 8)
                 .Bits(Inv(19, 5), 5)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1, -42})
                 .Done();
         },
         [](int, int) {
             return Nec(550).U({16, -8, 1, -165}).Done();
         }},
        {"Samsung20", 43, 196, ",S=33",
         [](int D, int F) {
             return Nec().U({8, -8}).Bits(D, 6).Bits(33, 6).Bits(F, 8).U({1}).Extent(100000).Done();
         },
         nullptr},
        {"Samsung36", 7, 14, ",S=7,E=9",
         [](int D, int F) {
             return Nec(560)
                 .Us({4500, -4500})
                 .Bits(D, 8)
                 .Bits(7, 8)
                 .U({1, -9})
                 .Bits(9, 4)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1})
                 .Extent(108000)
                 .Done();
         },
         nullptr},
        {"Kathrein", 11, 109, "",
         [](int D, int F) {
             return Nec(540)
                 .U({16, -8})
                 .Bits(D, 4)
                 .Bits(Inv(D, 4), 4)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1})
                 .Extent(105000)
                 .Frame()  // a press sends one frame of the function too
                 .U({16, -8})
                 .Bits(F, 8)
                 .U({1})
                 .Extent(105000)
                 .Done();
         },
         [](int, int F) {
             return Nec(540).U({16, -8}).Bits(F, 8).U({1}).Extent(105000).Done();
         }},
    };
    Check(cases);
}

TEST(ProtocolFamilies, AppleParityFollowsTheOneBitsOfFunctionAndPairId) {
    const auto apple = [](int pair) {
        return [pair](int D, int F) {
            const int c =
                1 - (std::popcount(static_cast<unsigned>(F)) + std::popcount(static_cast<unsigned>(pair))) % 2;
            return Nec()
                .U({16, -8})
                .Bits(D, 8)
                .Bits(135, 8)
                .Bits(c, 1)
                .Bits(F, 7)
                .Bits(pair, 8)
                .U({1})
                .Extent(108000)
                .Done();
        };
    };
    Check({{"Apple", 238, 3, "", apple(0), nullptr},
           {"Apple", 238, 7, "", apple(0), nullptr},
           {"Apple", 224, 127, ",I=161", apple(161), nullptr},
           {"Apple", 238, 0, ",I=1", apple(1), nullptr}});
}

// Kaseikyo framing: 432 us units, a header of 8 on and 4 off, a stop mark.
Signal Kas() { return Signal(432, {1, -1}, {1, -3}, false).U({8, -4}); }

TEST(ProtocolFamilies, KaseikyoFamily) {
    const std::vector<Case> cases = {
        {"Denon-K", 12, 2651, ",S=3",
         [](int D, int F) {
             const int c = ((D * 16) ^ 3 ^ (F * 16) ^ ((F >> 4) & 255)) & 255;
             return Kas()
                 .Bits(84, 8)
                 .Bits(50, 8)
                 .Bits(0, 4)
                 .Bits(D, 4)
                 .Bits(3, 4)
                 .Bits(F, 12)
                 .Bits(c, 8)
                 .U({1, -173})
                 .Done();
         },
         nullptr},
        {"Denon-K", 15, 4095, ",S=15",
         [](int D, int F) {
             const int c = ((D * 16) ^ 15 ^ (F * 16) ^ ((F >> 4) & 255)) & 255;
             return Kas()
                 .Bits(84, 8)
                 .Bits(50, 8)
                 .Bits(0, 4)
                 .Bits(D, 4)
                 .Bits(15, 4)
                 .Bits(F, 12)
                 .Bits(c, 8)
                 .U({1, -173})
                 .Done();
         },
         nullptr},
        {"Fujitsu", 90, 60, "",
         [](int D, int F) {
             return Kas()
                 .Bits(20, 8)
                 .Bits(99, 8)
                 .Bits(0, 4)
                 .Bits(0, 4)
                 .Bits(D, 8)
                 .Bits(D, 8)
                 .Bits(F, 8)
                 .U({1, -110})
                 .Done();
         },
         nullptr},
        {"Fujitsu-56", 90, 60, ",E=6,S=1,X=200",
         [](int D, int F) {
             return Kas()
                 .Bits(20, 8)
                 .Bits(99, 8)
                 .Bits(0, 4)
                 .Bits(6, 4)
                 .Bits(D, 8)
                 .Bits(1, 8)
                 .Bits(200, 8)
                 .Bits(F, 8)
                 .U({1, -110})
                 .Done();
         },
         nullptr},
        {"Panasonic2", 128, 61, ",S=2,X=68",
         [](int D, int F) {
             return Kas()
                 .Bits(2, 8)
                 .Bits(32, 8)
                 .Bits(D, 8)
                 .Bits(2, 8)
                 .Bits(68, 8)
                 .Bits(F, 8)
                 .Bits(D ^ 2 ^ 68 ^ F, 8)
                 .U({1, -173})
                 .Done();
         },
         nullptr},
        {"JVC-48", 241, 23, ",S=9",
         [](int D, int F) {
             return Kas().Bits(3, 8).Bits(1, 8).Bits(D, 8).Bits(9, 8).Bits(F, 8).Bits(D ^ 9 ^ F, 8).U({1, -173}).Done();
         },
         nullptr},
        {"Kaseikyo", 10, 156, ",M=170,N=90,S=33,E=1",
         [](int D, int F) {
             const int m = 170, n = 90, s = 33, e = 1;
             const int x = ((m ^ n) >> 4) ^ (m ^ n);
             const int sum = D ^ s ^ F ^ (e * 16);
             return Kas()
                 .Bits(m, 8)
                 .Bits(n, 8)
                 .Bits(x, 4)
                 .Bits(D, 4)
                 .Bits(s, 8)
                 .Bits(F, 8)
                 .Bits(e, 4)
                 .Bits((sum >> 4) ^ sum, 4)
                 .U({1, -173})
                 .Done();
         },
         nullptr},
        {"Mitsubishi-K", 71, 243, ",S=184",
         [](int D, int F) {
             const int s = 184;
             const int t = -(s & 15) - (s >> 4) - (F & 15) - (F >> 4) + 15;
             return Kas()
                 .Bits(35, 8)
                 .Bits(203, 8)
                 .Bits(6, 4)
                 .Bits(D, 8)
                 .Bits(s, 8)
                 .Bits(F, 8)
                 .Bits(t & 15, 4)
                 .U({1, -100})
                 .Done();
         },
         nullptr},
        {"Teac-K", 9, 231, ",S=95",
         [](int D, int F) {
             const int s = 95;
             const int t = D + (s & 15) + (s >> 4) + (F & 15) + (F >> 4);
             return Kas()
                 .Bits(67, 8)
                 .Bits(83, 8)
                 .Bits(1, 4)
                 .Bits(D, 4)
                 .Bits(s, 8)
                 .Bits(F, 8)
                 .Bits(t, 8)
                 .U({1, -100})
                 .Done();
         },
         [](int, int) {
             return Signal(432, {1, -1}, {1, -3}, false).U({8, -8, 1, -100}).Done();
         }},
    };
    Check(cases);
}

// Two halves of 264 us units: one 1,-7, zero 1,-3.
Signal Half() { return Signal(264, {1, -3}, {1, -7}, false); }

TEST(ProtocolFamilies, PulseDistanceCodesWithoutHeader) {
    const std::vector<Case> cases = {
        {"Denon", 21, 163, "",
         [](int D, int F) {
             return Half()
                 .Bits(D, 5)
                 .Bits(F, 8)
                 .Bits(0, 2)
                 .U({1, -165})
                 .Bits(D, 5)
                 .Bits(Inv(F, 8), 8)
                 .Bits(3, 2)
                 .U({1, -165})
                 .Done();
         },
         nullptr},
        {"Denon{1}", 21, 163, "",
         [](int D, int F) {
             return Half().Bits(D, 5).Bits(F, 8).Bits(0, 2).U({1, -165}).Done();
         },
         nullptr},
        {"Denon{2}", 21, 163, "",
         [](int D, int F) {
             return Half().Bits(D, 5).Bits(Inv(F, 8), 8).Bits(3, 2).U({1, -165}).Done();
         },
         nullptr},
        {"Sharp{1}", 1, 126, "",
         [](int D, int F) {
             return Half().Bits(D, 5).Bits(F, 8).Bits(1, 2).U({1, -165}).Done();
         },
         nullptr},
        {"Sharp{2}", 1, 126, "",
         [](int D, int F) {
             return Half().Bits(D, 5).Bits(Inv(F, 8), 8).Bits(2, 2).U({1, -165}).Done();
         },
         nullptr},
        {"Mitsubishi", 71, 44, "",
         [](int D, int F) {
             return Signal(300, {1, -3}, {1, -7}, false).Bits(D, 8).Bits(F, 8).U({1, -80}).Done();
         },
         nullptr},
        {"JVC{2}", 3, 23, "",
         [](int D, int F) {
             return Signal(527, {1, -1}, {1, -3}, false).Bits(D, 8).Bits(F, 8).U({1}).Extent(46420).Done();
         },
         nullptr},
        {"Akai", 5, 77, "",
         [](int D, int F) {
             return Signal(289, {1, -2.6}, {1, -6.3}, false).Bits(D, 3).Bits(F, 7).U({1}).Extent(25300).Done();
         },
         nullptr},
        {"Matsui", 6, 51, "",
         [](int D, int F) {
             return Signal(525, {1, -1}, {1, -3}, false).Bits(D, 3).Bits(F, 7).U({1}).Extent(30500).Done();
         },
         nullptr},
        {"Viewstar", 0, 11, "",
         [](int, int F) {
             return Signal(337, {1, -8}, {1, -5}, false).Bits(Inv(F, 5), 5).U({1, -17}).Done();
         },
         nullptr},
        {"Lumagen", 12, 21, "",
         [](int D, int F) {
             const int c = (std::popcount(static_cast<unsigned>(F)) + 1) & 1;
             return Signal(416, {1, -6}, {1, -12}, true).Bits(D, 4).Bits(c, 1).Bits(F, 7).U({1, -26}).Done();
         },
         nullptr},
        {"Dish_Network", 17, 45, ",S=10",
         [](int D, int F) {
             // F:-6: the function's bits most significant first
             return Signal(406, {1, -7}, {1, -4}, false)
                 .U({1, -15})
                 .Bits(Reversed(F, 6), 6)
                 .Bits(10, 5)
                 .Bits(D, 5)
                 .U({1, -15})
                 .Done();
         },
         nullptr},
        {"Dishplayer", 2, 45, ",S=10",
         [](int D, int F) {
             return Signal(535, {1, -5}, {1, -3}, true)
                 .U({1, -11})
                 .Bits(F, 6)
                 .Bits(10, 5)
                 .Bits(D, 2)
                 .U({1, -11})
                 .Done();
         },
         nullptr},
    };
    Check(cases);
}

TEST(ProtocolFamilies, HeaderedCodes) {
    const std::vector<Case> cases = {
        {"Emerson", 46, 19, "",
         [](int D, int F) {
             return Signal(872, {1, -1}, {1, -3}, false)
                 .U({4, -4})
                 .Bits(D, 6)
                 .Bits(F, 6)
                 .Bits(Inv(D, 6), 6)
                 .Bits(Inv(F, 6), 6)
                 .U({1, -39})
                 .Done();
         },
         nullptr},
        {"Panasonic_Old", 27, 42, "",
         [](int D, int F) {
             return Signal(833, {1, -1}, {1, -3}, false)
                 .U({4, -4})
                 .Bits(D, 5)
                 .Bits(F, 6)
                 .Bits(Inv(D, 5), 5)
                 .Bits(Inv(F, 6), 6)
                 .U({1})
                 .Us({-44000})
                 .Done();
         },
         nullptr},
        {"RCA", 10, 195, "",
         [](int D, int F) {
             return Signal(460, {1, -2}, {1, -4}, true)
                 .U({8, -8})
                 .Bits(D, 4)
                 .Bits(F, 8)
                 .Bits(Inv(D, 4), 4)
                 .Bits(Inv(F, 8), 8)
                 .U({1, -16})
                 .Done();
         },
         nullptr},
        {"G.I.Cable", 9, 183, "",
         [](int D, int F) {
             const int c = -(D + (F & 15) + (F >> 4));
             return Signal(490, {1, -4.5}, {1, -9}, false)
                 .U({18, -9})
                 .Bits(F, 8)
                 .Bits(D, 4)
                 .Bits(c & 15, 4)
                 .U({1, -84})
                 .Done();
         },
         [](int, int) {
             return Signal(490, {1, -4.5}, {1, -9}, false).U({18, -4.5, 1, -178}).Done();
         }},
        {"Proton", 153, 102, "",
         [](int D, int F) {
             return Signal(500, {1, -1}, {1, -3}, false)
                 .U({16, -8})
                 .Bits(D, 8)
                 .U({1, -8})
                 .Bits(F, 8)
                 .U({1})
                 .Extent(63000)
                 .Done();
         },
         nullptr},
        {"Bose", 0, 197, "",
         [](int, int F) {
             return Signal(500, {1, -1}, {1, -3}, true)
                 .U({2, -3})
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({1})
                 .Us({-50000})
                 .Done();
         },
         nullptr},
        {"Logitech", 5, 113, "",
         [](int D, int F) {
             return Signal(127, {3, -4}, {3, -8}, false)
                 .U({31, -36})
                 .Bits(D, 4)
                 .Bits(Inv(D, 4), 4)
                 .Bits(F, 8)
                 .Bits(Inv(F, 8), 8)
                 .U({3})
                 .Us({-50000})
                 .Done();
         },
         nullptr},
        {"X10", 0, 19, "",
         [](int, int F) {
             return Signal(565, {2, -12}, {7, -7}, false).U({7, -7}).Bits(F, 5).Bits(Inv(F, 5), 5).U({21, -7}).Done();
         },
         nullptr},
        {"Sony8", 0, 167, "",
         [](int, int F) {
             return Signal(600, {1, -1}, {2, -1}, false).U({4, -1}).Bits(F, 8).Extent(45000).Done();
         },
         nullptr},
        {"Velleman", 5, 43, "",
         [](int D, int F) {
             return Signal(1, {700, -5060}, {700, -7590}, true)
                 .Bits(1, 1)
                 .Bits(0, 1)
                 .Bits(D, 3)
                 .Bits(F, 6)
                 .Us({700, -55000})
                 .Done();
         },
         nullptr},
        {"RECS80", 6, 21, "",
         [](int D, int F) {
             return Signal(158, {1, -31}, {1, -47}, true)
                 .Bits(1, 1)
                 .Bits(0, 1)
                 .Bits(D, 3)
                 .Bits(F, 6)
                 .U({1})
                 .Us({-45000})
                 .Done();
         },
         nullptr},
        {"Thomson", 19, 42, "",
         [](int D, int F) {
             return Signal(500, {1, -4}, {1, -9}, false)
                 .Bits(D, 4)
                 .Bits(0, 1)
                 .Bits(D >> 4 & 1, 1)
                 .Bits(F, 6)
                 .U({1})
                 .Extent(80000)
                 .Done();
         },
         nullptr},
        {"G.I.4DTV", 2, 45, "",
         [](int D, int F) {
             const auto parity = [](int v) { return std::popcount(static_cast<unsigned>(v)) & 1; };
             const int c = ((parity(F & 25) + parity(D & 5)) & 1) + 2 * ((parity(F & 43) + parity(D & 7)) & 1) +
                           4 * ((parity(F & 22) + parity(D & 7)) & 1) + 8 * ((parity(F & 44) + parity(D & 6)) & 1);
             return Signal(992, {1, -1}, {1, -3}, false).U({5, -2}).Bits(F, 6).Bits(D, 2).Bits(c, 4).U({1, -60}).Done();
         },
         nullptr},
    };
    Check(cases);
}

// Bi-phase codes: each bit two half-bits; the IRP's <zero|one> pairs.
Signal Rc5() { return Signal(889, {1, -1}, {-1, 1}, true); }
// Nokia's units are carrier periods at 36 kHz; its symbols carry two bits.
const std::vector<std::pair<double, double>> kNokiaSymbols = {{6, -10}, {6, -16}, {6, -22}, {6, -28}};
Signal Nokia() { return Signal(1e6 / 36000, {0, 0}, {0, 0}, true); }

Durations NokiaFrame(std::initializer_list<std::pair<int, int>> fields) {
    Signal signal = Nokia();
    signal.Frame().U({15, -10});
    for (const auto& [value, width] : fields) signal.Symbols(value, width, kNokiaSymbols);
    return signal.U({6}).Extent(100000).Done();
}

// XMP: sixteen symbols, a 210 us mark and 760 us off plus 136 us a step (the
// sixth as the IRP text has it); checks are the negated sums of nibbles.
std::vector<std::pair<double, double>> XmpSymbols() {
    std::vector<std::pair<double, double>> table;
    for (int k = 0; k < 16; ++k) table.push_back({210, k == 5 ? -1449 : -(760 + 136 * k)});
    return table;
}

Durations XmpFrame(int D, int S, int oem, int t, int field, int check2) {
    const int c1 = -(S + (S >> 4) + 15 + oem + (oem >> 4) + D + (D >> 4)) & 15;
    const auto table = XmpSymbols();
    return Signal(1, {0, 0}, {0, 0}, true)
        .Symbols(S >> 4, 4, table)
        .Symbols(c1, 4, table)
        .Symbols(S, 4, table)
        .Symbols(15, 4, table)
        .Symbols(oem, 8, table)
        .Symbols(D, 8, table)
        .Us({210, -13800})
        .Symbols(S >> 4, 4, table)
        .Symbols(check2 & 15, 4, table)
        .Symbols(t, 4, table)
        .Symbols(S, 4, table)
        .Symbols(field, 16, table)
        .Us({210, -80400})
        .Done();
}

Durations VelodyneFrame(int D, int S, int t, int F) {
    const int c = (8 + (S & 15) + (S >> 4) + 15 + D + t + (F & 15) + (F >> 4)) & 15;
    const auto table = XmpSymbols();
    return Signal(1, {0, 0}, {0, 0}, true)
        .Symbols(S >> 4, 4, table)
        .Symbols(Inv(c, 4), 4, table)
        .Symbols(S, 4, table)
        .Symbols(15, 4, table)
        .Symbols(D, 4, table)
        .Symbols(t, 4, table)
        .Symbols(F, 8, table)
        .Us({210, -79000})
        .Done();
}

int XmpCheck(int S, int t, int F) { return -(S + (S >> 4) + t + F + (F >> 4) + (F >> 8) + (F >> 12)); }
int Xmp1Check(int S, int t, int F) { return -(S + (S >> 4) + t + 256 * F + 16 * F + F + (F >> 4)); }

TEST(ProtocolFamilies, MultiBitSymbolCodes) {
    const std::vector<std::pair<double, double>> directv = {{1, -1}, {1, -2}, {2, -1}, {2, -2}};
    const auto directvFrame = [directv](int lead, int D, int F) {
        const int c = 7 * (F >> 6 & 3) + 5 * (F >> 4 & 3) + 3 * (F >> 2 & 3) + (F & 3);
        return Signal(600, {0, 0}, {0, 0}, true)
            .U({static_cast<double>(lead), -2})
            .Symbols(D, 4, directv)
            .Symbols(F, 8, directv)
            .Symbols(c, 4, directv)
            .U({1, -50})
            .Done();
    };
    const std::vector<Case> cases = {
        {"Nokia", 221, 37, ",S=74",
         [](int D, int F) {
             return NokiaFrame({{D, 8}, {74, 8}, {F, 8}});
         },
         [](int D, int F) {
             return NokiaFrame({{D, 8}, {74, 8}, {F, 8}});
         }},
        {"Nokia", 0, 255, "",
         [](int D, int F) {
             return NokiaFrame({{D, 8}, {0, 8}, {F, 8}});
         },
         nullptr},
        {"Nokia12", 9, 198, "",
         [](int D, int F) {
             return NokiaFrame({{D, 4}, {F, 8}});
         },
         [](int D, int F) {
             return NokiaFrame({{D, 4}, {F, 8}});
         }},
        {"Nokia32", 128, 12, ",S=38,X=117",
         [](int D, int F) {
             return NokiaFrame({{D, 8}, {38, 8}, {117, 8}, {F, 8}});
         },
         [](int D, int F) {
             return NokiaFrame({{D, 8}, {38, 8}, {117, 8}, {F, 8}});
         }},
        {"DirecTV", 10, 37, "", [directvFrame](int D, int F) { return directvFrame(10, D, F); },
         [directvFrame](int D, int F) { return directvFrame(5, D, F); }},
        {"DirecTV", 15, 255, "", [directvFrame](int D, int F) { return directvFrame(10, D, F); }, nullptr},
        {"XMP", 26, 4660, ",S=15", [](int D, int F) { return XmpFrame(D, 15, 68, 0, F, XmpCheck(15, 0, F)); },
         [](int D, int F) { return XmpFrame(D, 15, 68, 8, F, XmpCheck(15, 8, F)); }},
        {"XMP", 255, 65535, ",S=255,O=0", [](int D, int F) { return XmpFrame(D, 255, 0, 0, F, XmpCheck(255, 0, F)); },
         nullptr},
        {"XMP-1", 17, 200, ",S=33", [](int D, int F) { return XmpFrame(D, 33, 68, 0, F * 256, Xmp1Check(33, 0, F)); },
         [](int D, int F) { return XmpFrame(D, 33, 68, 8, F * 256, Xmp1Check(33, 8, F)); }},
        {"XMP-2", 68, 91, ",S=129,O=7", [](int D, int F) { return XmpFrame(D, 129, 7, 0, F, XmpCheck(129, 0, F)); },
         [](int D, int F) { return XmpFrame(D, 129, 7, 8, F, XmpCheck(129, 8, F)); }},
        {"Velodyne", 9, 173, ",S=222", [](int D, int F) { return VelodyneFrame(D, 222, 0, F); },
         [](int D, int F) { return VelodyneFrame(D, 222, 8, F); }},
        {"Velodyne", 15, 255, "", [](int D, int F) { return VelodyneFrame(D, 0, 0, F); }, nullptr},
    };
    Check(cases);
}

// Nokia32's toggle T sits above X in one byte of symbols: a key's second press
// sends T=1, its held frames keep it.
TEST(ProtocolFamilies, Nokia32TogglesBetweenPresses) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    std::ofstream(library + "/zz toggle.dvc", std::ios::binary)
        << "FORMAT=Nokia32\nDEVICECODE=3\n[KEYCODES]\nKK=12/12\nK=12,X=5\n";
    const test::Rendered r = test::RenderFrom(library, "zz toggle");
    ASSERT_EQ(r.codes.size(), 2u);
    const Durations first = NokiaFrame({{3, 8}, {0, 8}, {5, 8}, {12, 8}});
    const Durations second = NokiaFrame({{3, 8}, {0, 8}, {128, 8}, {12, 8}});
    Durations both = NokiaFrame({{3, 8}, {0, 8}, {0, 8}, {12, 8}});
    both.insert(both.end(), second.begin(), second.end());
    ExpectSame(r.codes[0].once, both, "once of two presses");
    ExpectSame(r.codes[0].repeat, second, "repeat of two presses");
    ExpectSame(r.codes[1].once, first, "once of one press");
    ExpectSame(r.codes[1].repeat, first, "repeat of one press");
}

// A key of two presses sends the toggle 0 then 1, its held frames keep the
// last press's; a key of one press stays at 0, as the stored codes are.
TEST(ProtocolFamilies, TogglesChangeBetweenPressesNotInHeldFrames) {
    const struct {
        const char* protocol;
        int device, function;
        std::function<Durations(int D, int F, int T)> frame;
    } cases[] = {
        {"RC5x", 27, 37,
         [](int D, int F, int T) {
             return Rc5().U({1}).Bits(1, 1).Bits(T, 1).Bits(D, 5).U({-4}).Bits(0, 6).Bits(F, 6).Extent(114000).Done();
         }},
        {"RC5-7F", 42, 101,
         [](int D, int F, int T) {
             return Rc5().U({1}).Bits(Inv(D >> 5 & 1, 1), 1).Bits(T, 1).Bits(D, 5).Bits(F, 7).Extent(114000).Done();
         }},
        {"Thomson", 19, 42,
         [](int D, int F, int T) {
             return Signal(500, {1, -4}, {1, -9}, false)
                 .Bits(D, 4)
                 .Bits(T, 1)
                 .Bits(D >> 4 & 1, 1)
                 .Bits(F, 6)
                 .U({1})
                 .Extent(80000)
                 .Done();
         }},
        {"Thomson7", 9, 100,
         [](int D, int F, int T) {
             return Signal(500, {1, -4}, {1, -9}, false).Bits(D, 4).Bits(T, 1).Bits(F, 7).U({1}).Extent(80000).Done();
         }},
        {"RECS80", 6, 21,
         [](int D, int F, int T) {
             return Signal(158, {1, -31}, {1, -47}, true)
                 .Bits(1, 1)
                 .Bits(T, 1)
                 .Bits(D, 3)
                 .Bits(F, 6)
                 .U({1})
                 .Us({-45000})
                 .Done();
         }},
        {"RECS80-0068", 3, 60,
         [](int D, int F, int T) {
             return Signal(180, {1, -31}, {1, -47}, true)
                 .Bits(1, 1)
                 .Bits(T, 1)
                 .Bits(D, 3)
                 .Bits(F, 6)
                 .U({1})
                 .Extent(138000)
                 .Done();
         }},
        {"Velleman", 5, 43,
         [](int D, int F, int T) {
             return Signal(1, {700, -5060}, {700, -7590}, true)
                 .Bits(1, 1)
                 .Bits(T, 1)
                 .Bits(D, 3)
                 .Bits(F, 6)
                 .Us({700, -55000})
                 .Done();
         }},
    };
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        const std::string f = std::to_string(c.function);
        std::ofstream(library + "/zz presses.dvc", std::ios::binary)
            << "FORMAT=" << c.protocol << "\nDEVICECODE=" << c.device << "\n[KEYCODES]\nK=" << f << "\nKK=" << f << "/"
            << f << "\n";
        const test::Rendered r = test::RenderFrom(library, "zz presses");
        ASSERT_EQ(r.codes.size(), 2u);
        const Durations first = c.frame(c.device, c.function, 0);
        const Durations second = c.frame(c.device, c.function, 1);
        Durations both = first;
        both.insert(both.end(), second.begin(), second.end());
        ExpectSame(r.codes[0].once, first, "once of one press");
        ExpectSame(r.codes[0].repeat, first, "repeat of one press");
        ExpectSame(r.codes[1].once, both, "once of two presses");
        ExpectSame(r.codes[1].repeat, second, "repeat of two presses");
    }
}

Signal Rc6() { return Signal(444, {-1, 1}, {1, -1}, true); }

TEST(ProtocolFamilies, BiPhaseCodesSendToggleZero) {
    const std::vector<Case> cases = {
        {"RC5x", 27, 37, ",S=85",
         [](int D, int F) {
             return Rc5()
                 .U({1})
                 .Bits(Inv(85 >> 6 & 1, 1), 1)
                 .Bits(0, 1)
                 .Bits(D, 5)
                 .U({-4})
                 .Bits(85, 6)
                 .Bits(F, 6)
                 .Extent(114000)
                 .Done();
         },
         nullptr},
        {"RC5x", 0, 63, ",S=34",
         [](int D, int F) {
             return Rc5().U({1}).Bits(1, 1).Bits(0, 1).Bits(D, 5).U({-4}).Bits(34, 6).Bits(F, 6).Extent(114000).Done();
         },
         nullptr},
        {"RC5-7F", 42, 101, "",
         [](int D, int F) {
             return Rc5().U({1}).Bits(Inv(D >> 5 & 1, 1), 1).Bits(0, 1).Bits(D, 5).Bits(F, 7).Extent(114000).Done();
         },
         nullptr},
        {"RC5-7F", 10, 0, "",
         [](int D, int F) {
             return Rc5().U({1}).Bits(Inv(D >> 5 & 1, 1), 1).Bits(0, 1).Bits(D, 5).Bits(F, 7).Extent(114000).Done();
         },
         nullptr},
        {"StreamZap", 35, 30, "",
         [](int D, int F) { return Rc5().U({1}).Bits(1, 1).Bits(0, 1).Bits(D, 6).Bits(F, 6).Extent(114000).Done(); },
         nullptr},
        {"RC6-6-20", 195, 90, ",S=12",
         [](int D, int F) {
             return Rc6()
                 .U({6, -2})
                 .Bits(1, 1)
                 .Bits(6, 3)
                 .U({-2, 2})
                 .Bits(D, 8)
                 .Bits(12, 4)
                 .Bits(F, 8)
                 .Us({-100000})
                 .Done();
         },
         nullptr},
        {"Replay", 60, 129, ",S=240",
         [](int D, int F) {
             return Rc6()
                 .U({6, -2})
                 .Bits(1, 1)
                 .Bits(6, 3)
                 .U({-2, 2})
                 .Bits(D, 8)
                 .Bits(240, 8)
                 .Bits(F, 8)
                 .Us({-100000})
                 .Done();
         },
         nullptr},
        {"MCE", 4, 13, ",S=15",
         [](int D, int F) {
             return Rc6()
                 .U({6, -2})
                 .Bits(1, 1)
                 .Bits(6, 3)
                 .U({-2, 2})
                 .Bits(128, 8)
                 .Bits(15, 8)
                 .Bits(0, 1)
                 .Bits(D, 7)
                 .Bits(F, 8)
                 .Extent(107000)
                 .Done();
         },
         nullptr},
        {"RC6-M-32", 31, 226, ",M=6,O=128,P=15",
         [](int D, int F) {
             return Rc6()
                 .U({6, -2})
                 .Bits(1, 1)
                 .Bits(6, 3)
                 .U({-2, 2})
                 .Bits(128, 8)
                 .Bits(15, 8)
                 .Bits(D, 8)
                 .Bits(F, 8)
                 .Extent(107000)
                 .Done();
         },
         nullptr},
        {"RC6-M-16", 160, 12, ",M=3",
         [](int D, int F) {
             return Rc6().U({6, -2}).Bits(1, 1).Bits(3, 3).U({-2, 2}).Bits(D, 8).Bits(F, 8).Extent(107000).Done();
         },
         nullptr},
    };
    Check(cases);
}

}  // namespace
}  // namespace corvale
