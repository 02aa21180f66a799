#include "details/Waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "defs/Subroutines.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

// The right edge of the drawing area: no stretch is drawn past it.
constexpr int kRightEdge = 100 + 8415;

class Pen {
public:
    std::vector<Segment> lines;
    int x = 100, y = kLowLevel;

    void LineTo(int toX, int toY) {
        lines.push_back({x, y, toX, toY});
        x = toX;
        y = toY;
    }
    // 200 flat, a zigzag of three strokes, 200 flat.
    void Break() {
        // The zigzag goes up 100, down 200 and up 100, so the pen ends 550 further right at the
        // height where it began.
        LineTo(x + 200, y);
        LineTo(x + 50, y - 100);
        LineTo(x + 50, y + 200);
        LineTo(x + 50, y - 100);
        LineTo(x + 200, y);
    }
};

}  // namespace

int16_t UnitWidth(const DBG& dbg) {
    if (dbg.Option1[0].Value) return 20;
    if (dbg.Option1[1].Value) return 40;
    return 80;
}

std::vector<Segment> WaveformSegments(const BurstSequence& sequence, const std::string& protocolName, int16_t unitWidth,
                                      int16_t suffixAdjust) {
    return PlotWaveform(sequence, protocolName, unitWidth, suffixAdjust).Lines;
}

WaveformPlot PlotWaveform(const BurstSequence& sequence, const std::string& protocolName, int16_t unitWidth,
                          int16_t suffixAdjust) {
    const int length = std::clamp<int>(sequence.Length, 0, kMaxDurations);
    const auto& d = sequence.Durations;
    // Durations of 0 have no sign: they are neither drawn nor the shortest.
    double shortest = 0;
    for (int i = 1; i <= length; ++i) {
        const double magnitude = std::abs(static_cast<double>(d[i]));
        if (d[i] != 0 && (shortest == 0 || magnitude < shortest)) shortest = magnitude;
    }

    Pen pen;
    pen.LineTo(pen.x + 100, pen.y);
    pen.LineTo(pen.x, kLowLevel);
    pen.Break();

    const bool sony = UpperCase(protocolName).rfind("SONY", 0) == 0;
    const double last = length > 0 ? std::abs(static_cast<double>(d[length])) : 0;
    int level = pen.y;
    int sign = -1;
    std::vector<TimeMark> times;
    int64_t elapsed = 0;
    for (int i = 1; i <= length; ++i) {
        if (d[i] == 0) continue;
        times.push_back({pen.x, elapsed});
        elapsed += std::abs(static_cast<int64_t>(d[i]));
        const double magnitude = std::abs(static_cast<double>(d[i]));
        const double scaled = std::nearbyint(magnitude / shortest * unitWidth);
        // A width that does not fit 16 bits is drawn to the edge of the area.
        const int width = scaled <= 32767 ? static_cast<int>(scaled) : std::max(0, kRightEdge - pen.x);
        bool isLong;
        if (sony)
            isLong = magnitude > 10 * shortest;
        else if (suffixAdjust != 0)
            isLong = magnitude > suffixAdjust * shortest;
        else
            isLong = magnitude > 0.9 * last;
        if (isLong) {
            pen.LineTo(pen.x, kLowLevel);
            pen.Break();
            continue;
        }
        const int dsign = d[i] > 0 ? 1 : -1;
        if (dsign != sign) {
            level = pen.y == kHighLevel ? kLowLevel : kHighLevel;
            sign = -sign;
        }
        pen.LineTo(pen.x, level);
        pen.LineTo(pen.x + width, pen.y);
    }
    if (!times.empty()) times.push_back({pen.x, elapsed});
    return {std::move(pen.lines), std::move(times), shortest > 0 ? unitWidth / shortest : 0};
}

int64_t RoundStep(double least) {
    int64_t decade = 1;
    while (true) {
        for (int64_t digit : {1, 2, 5})
            if (static_cast<double>(digit * decade) >= least) return digit * decade;
        if (decade > INT64_MAX / 100) return decade * 10;
        decade *= 10;
    }
}

std::vector<TimeMark> TimeTicks(const std::vector<TimeMark>& times, double scale, int64_t step) {
    std::vector<TimeMark> ticks;
    if (step <= 0 || scale <= 0) return ticks;
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        const TimeMark& from = times[i];
        const TimeMark& to = times[i + 1];
        const double span = static_cast<double>(to.Microseconds - from.Microseconds);
        // Each width is rounded to the twip; a break or a stretch cut at the
        // area's edge is not to scale.
        if (std::abs((to.x - from.x) - span * scale) > 1) continue;
        for (int64_t t = (from.Microseconds + step - 1) / step * step; t <= to.Microseconds; t += step)
            if (ticks.empty() || ticks.back().Microseconds != t)
                ticks.push_back(
                    {from.x + static_cast<int>(std::lround(static_cast<double>(t - from.Microseconds) * scale)), t});
    }
    return ticks;
}

void DrawWaveform(ProgramState& state) {
    state.DBG.SuffixValue.Caption =
        state.SuffixAdjust == 0 ? "Suffix: off" : "Suffix: " + std::to_string(state.SuffixAdjust) + " x shortest";
    WaveformPlot plot =
        PlotWaveform(state.CurrentSequence, state.ProtocolDef.ProtocolName, UnitWidth(state.DBG), state.SuffixAdjust);
    state.DBG.Waveform = std::move(plot.Lines);
    state.DBG.WaveformTimes = std::move(plot.Times);
    state.DBG.WaveformScale = plot.Scale;
}

}  // namespace corvale
