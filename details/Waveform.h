// The waveform of a code as line segments in twips of the details window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "details/DBG.h"
#include "generate/CurrentCode.h"

namespace corvale {

struct ProgramState;

constexpr int kLowLevel = 4800;   // a space
constexpr int kHighLevel = 4200;  // a mark

struct WaveformPlot {
    std::vector<Segment> Lines;
    // The start of every duration, and the end of the code: breaks are not
    // drawn to scale, so the time axis follows these.
    std::vector<TimeMark> Times;
    // Twips per microsecond of the durations drawn to scale.
    double Scale = 0;
};

WaveformPlot PlotWaveform(const BurstSequence& sequence, const std::string& protocolName, int16_t unitWidth,
                          int16_t suffixAdjust);

// The lines that draw `sequence`, the shortest duration `unitWidth` twips
// wide; `suffixAdjust` (0, 5, 10 ...) sets which durations are breaks.
std::vector<Segment> WaveformSegments(const BurstSequence& sequence, const std::string& protocolName, int16_t unitWidth,
                                      int16_t suffixAdjust);

// The least step of the 1-2-5 series (1, 2, 5, 10, 20, 50 ... microseconds)
// of at least `least` microseconds.
int64_t RoundStep(double least);

// The time axis's ticks every `step` microseconds from the code's start, on
// the stretches of `times` drawn to `scale` (twips per microsecond): a break
// holds none, its time not being to scale.
std::vector<TimeMark> TimeTicks(const std::vector<TimeMark>& times, double scale, int64_t step);

// 20, 40 or 80 twips, as the scale options say.
int16_t UnitWidth(const DBG& dbg);

// Draws the current code into the details window.
void DrawWaveform(ProgramState& state);

}  // namespace corvale
