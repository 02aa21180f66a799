// LIRC's mode2 text: the durations a receiver saw, one a line ("pulse 560",
// "space 1690"), as mode2 and irsimsend write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

struct Mode2Capture {
    int Line = 0;                    // of its first duration
    std::vector<int32_t> Durations;  // signed microseconds, a mark first
};

struct Mode2Problem {
    int Line = 0;
    std::string Text;
};

// The captures of the text. A line holding only a number is a duration of
// the sign after the one before (a capture starts with a mark); a blank
// line, a "timeout" line or a space longer than 100 ms ends a capture, and
// the spaces before a capture's first mark are no part of it. A line that is
// none of these is a problem, and the capture it stands in is dropped.
std::vector<Mode2Capture> ReadMode2(const std::string& text, std::vector<Mode2Problem>& problems);

// Whether the text reads as mode2 text (its first line that holds anything
// is "pulse N", "space N" or a number).
bool LooksLikeMode2(const std::string& text);

}  // namespace corvale
