#include <gtest/gtest.h>

#include "details/Waveform.h"

namespace corvale {
namespace {

// Fills Durations from index 1, as the plotter counts, and puts the whole code into the once part
// by giving both lengths the same value. An empty list leaves both lengths 0.
BurstSequence Sequence(std::vector<int32_t> durations) {
    BurstSequence s;
    for (size_t i = 0; i < durations.size(); ++i) s.Durations[i + 1] = durations[i];
    s.Length = s.OnceLength = static_cast<int16_t>(durations.size());
    return s;
}

using Lines = std::vector<Segment>;

// The opening break symbol, ending at (750, 4800).
const Lines kOpening = {{100, 4800, 200, 4800}, {200, 4800, 200, 4800}, {200, 4800, 400, 4800}, {400, 4800, 450, 4700},
                        {450, 4700, 500, 4900}, {500, 4900, 550, 4800}, {550, 4800, 750, 4800}};

// A break symbol from (x, y): down to the low level, then the symbol.
Lines BreakAt(int x, int y) {
    // The symbol takes 550 in x whatever the duration or scale, so a break at 910 ends at 1460.
    // From a space, y is already 4800 and the first segment has no length, but it is still
    // expected.
    return {{x, y, x, 4800},
            {x, 4800, x + 200, 4800},
            {x + 200, 4800, x + 250, 4700},
            {x + 250, 4700, x + 300, 4900},
            {x + 300, 4900, x + 350, 4800},
            {x + 350, 4800, x + 550, 4800}};
}

Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(Waveform, SegmentsOfACode) {
    // The shortest duration, 560, gets the unit width of 40 and the others follow in proportion:
    // 1120 / 560 * 40 = 80. Marks lie at y 4200, spaces at 4800.
    const Lines marksAndSpacesAtX1 = {{750, 4800, 750, 4200}, {750, 4200, 790, 4200}, {790, 4200, 790, 4800},
                                      {790, 4800, 830, 4800}, {830, 4800, 830, 4200}, {830, 4200, 910, 4200}};
    // With a unit of 80 the same durations take 80, 80 and 160, while the opening and break
    // symbols keep their size.
    const Lines marksAndSpacesAtX2 = {{750, 4800, 750, 4200}, {750, 4200, 830, 4200}, {830, 4200, 830, 4800},
                                      {830, 4800, 910, 4800}, {910, 4800, 910, 4200}, {910, 4200, 1070, 4200}};
    const struct {
        const char* name;
        std::vector<int32_t> durations;
        const char* protocol;
        // A nonzero adjust sets the limit for a break at that many times the shortest duration: 10
        // * 560 = 5600, so a gap of exactly 5600 is still to scale. With 0 the limit is nine
        // tenths of the last duration, here 5040, and the same gap becomes a break.
        int16_t unit, adjust;
        Lines lines;
    } cases[] = {
        {"560-based at x1: the last duration is a break",
         {560, -560, 1120, -5600},
         "NEC1",
         40,
         0,
         Join({kOpening, marksAndSpacesAtX1, BreakAt(910, 4200)})},
        {"twice as wide at x2",
         {560, -560, 1120, -5600},
         "NEC1",
         80,
         0,
         Join({kOpening, marksAndSpacesAtX2, BreakAt(1070, 4200)})},
        {"two clicks of the adjustment draw the gap to scale",
         {560, -560, 1120, -5600},
         "NEC1",
         40,
         10,
         Join({kOpening, marksAndSpacesAtX1, {{910, 4200, 910, 4800}, {910, 4800, 1310, 4800}}})},
        {"SONY: longer than ten times the shortest",
         {600, -600, 6600, -5000},
         "Sony12",
         40,
         10,
         Join({kOpening,
               {{750, 4800, 750, 4200}, {750, 4200, 790, 4200}, {790, 4200, 790, 4800}, {790, 4800, 830, 4800}},
               BreakAt(830, 4800),
               {{1380, 4800, 1380, 4800}, {1380, 4800, 1713, 4800}}})},
        {"an empty sequence: the opening symbol only", {}, "NEC1", 40, 0, kOpening},
        {"same sign twice: no edge between",
         {560, 560, -5600},
         "X",
         40,
         0,
         Join({kOpening,
               {{750, 4800, 750, 4200}, {750, 4200, 790, 4200}, {790, 4200, 790, 4200}, {790, 4200, 830, 4200}},
               BreakAt(830, 4200)})},
        {"zeros are skipped",
         {0, 560, 0, -5600},
         "X",
         40,
         0,
         Join({kOpening, {{750, 4800, 750, 4200}, {750, 4200, 790, 4200}}, BreakAt(790, 4200)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaveformSegments(Sequence(c.durations), c.protocol, c.unit, c.adjust), c.lines);
    }
}

TEST(Waveform, AShortLastMarkMakesLongerDurationsBreaks) {
    // Nine tenths of the last mark (100) is 90: everything longer is a break.
    const Lines lines = WaveformSegments(Sequence({80, -200, 100}), "X", 40, 0);
    // The second break starts at 790 + 550 = 1340, already on the low level because a space came
    // before it.
    const Lines expected =
        Join({kOpening, {{750, 4800, 750, 4200}, {750, 4200, 790, 4200}}, BreakAt(790, 4200), BreakAt(1340, 4800)});
    EXPECT_EQ(lines, expected);
}

TEST(Waveform, AWidthBeyondSixteenBitsStopsAtTheEdge) {
    // The limit of 32767 * 10 keeps the gap from being a break, so its width is computed to scale:
    // 100000 / 10 * 80 = 800000, far more than 16 bits hold.
    const Lines lines = WaveformSegments(Sequence({10, -100000}), "X", 80, 32767);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Segment{830, 4800, 8515, 4800}));
}

TEST(Waveform, TimeMarksFollowTheDurationsAcrossBreaks) {
    // 80 to scale, 200 and the last 100 as breaks: the marks still count them.
    const WaveformPlot plot = PlotWaveform(Sequence({80, -200, 100}), "X", 40, 0);
    // A mark's x moves by the drawn width but its time by the real duration: the break moves x by
    // 550, from 790 to 1340, and the time by 200, from 80 to 280. There is one mark more than
    // there are durations, the last being the end of the code.
    EXPECT_EQ(plot.Times, (std::vector<TimeMark>{{750, 0}, {790, 80}, {1340, 280}, {1890, 380}}));
    EXPECT_EQ(plot.Lines, WaveformSegments(Sequence({80, -200, 100}), "X", 40, 0));
    // Durations of 0 are not drawn and take no time; an empty code has no axis.
    EXPECT_EQ(PlotWaveform(Sequence({100, 0, -100}), "X", 40, 10).Times,
              (std::vector<TimeMark>{{750, 0}, {790, 100}, {830, 200}}));
    EXPECT_TRUE(PlotWaveform(Sequence({}), "X", 40, 0).Times.empty());
}

// A new DBG starts with the middle option chosen. The flags here are plain values that don't clear
// each other, so the test clears one before it sets the next.
TEST(Waveform, ScaleOptions) {
    DBG dbg;
    EXPECT_EQ(UnitWidth(dbg), 40);
    dbg.Option1[1].Value = false;
    dbg.Option1[0].Value = true;
    EXPECT_EQ(UnitWidth(dbg), 20);
    dbg.Option1[0].Value = false;
    dbg.Option1[2].Value = true;
    EXPECT_EQ(UnitWidth(dbg), 80);
}

TEST(Waveform, TimeTicksFallOnRoundStepsOfWhatIsDrawnToScale) {
    const struct {
        double least;
        int64_t step;
    } steps[] = {{0, 1}, {1, 1}, {1.5, 2}, {2.01, 5}, {7, 10}, {180, 200}, {500, 500}, {4100, 5000}, {12000, 20000}};
    for (const auto& c : steps) EXPECT_EQ(RoundStep(c.least), c.step) << c.least;

    // An NEC-like code ending in a long space, drawn as a break.
    const WaveformPlot plot = PlotWaveform(Sequence({9000, -4500, 560, -560, 560, -1690, 560, -40000}), "NEC1", 40, 0);
    ASSERT_GT(plot.Scale, 0);
    EXPECT_DOUBLE_EQ(plot.Scale, 40.0 / 560);
    const std::vector<TimeMark> ticks = TimeTicks(plot.Times, plot.Scale, 1000);
    // Every millisecond up to the break's start, and none within the break.
    ASSERT_EQ(ticks.size(), 18u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].Microseconds, static_cast<int64_t>(i) * 1000);
        if (i > 0) {
            EXPECT_GT(ticks[i].x, ticks[i - 1].x);
        }
    }
    // A tick on a duration's start is where that duration starts.
    EXPECT_EQ(ticks[0].x, plot.Times[0].x);
    EXPECT_EQ(ticks[9].x, plot.Times[1].x);
    EXPECT_TRUE(TimeTicks(plot.Times, plot.Scale, 0).empty());
    EXPECT_TRUE(TimeTicks({}, plot.Scale, 1000).empty());
}

}  // namespace
}  // namespace corvale
