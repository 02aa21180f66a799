#include "generate/CurrentCode.h"

#include <algorithm>
#include <cstdlib>

#include "defs/Subroutines.h"

namespace corvale {

void ThrowTooManyDurations() {
    throw CapacityError("The signal would pass " + std::to_string(kMaxDurations) + " durations");
}

// Compacts in place: `read` runs ahead of `write`, so nothing unread is overwritten. 100, -50,
// -30, 200 becomes 100, -80, 200, the freed fourth place is set to 0 and the length drops to 3.
void MergeAdjacentDurations(BurstSequence& target, int16_t& length) {
    auto& d = target.Durations;
    if (length < 1) return;
    int read = 2;
    if (d[1] < 0) {
        // A signal that starts with a space starts with its first mark instead.
        if (length == 1) {
            d[1] = 0;
            length = 0;
            return;
        }
        d[1] = d[2];
        read = 3;
    }
    int write = 1;
    for (int j = read; j <= length; ++j) {
        if ((d[j] > 0 && d[write] > 0) || (d[j] < 0 && d[write] < 0)) {
            d[write] = AddTime(d[write], d[j]);
        } else {
            ++write;
            d[write] = d[j];
        }
    }
    for (int j = write + 1; j <= length; ++j) d[j] = 0;
    length = static_cast<int16_t>(write);
}

void AppendDurations(BurstSequence& to, int at, const BurstSequence& from, int count) {
    if (at + count > kMaxDurations) ThrowTooManyDurations();
    if (count <= 0) return;
    const auto first = from.Durations.begin() + 1;
    std::copy(first, first + count, to.Durations.begin() + at + 1);
}

std::string ZeroPad(int64_t n, int digits) {
    std::string text = std::to_string(n < 0 ? -n : n);
    if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
    return (n < 0 ? "-" : "") + text;
}

std::string RawBurstListing(const BurstSequence& sequence) {
    std::string list;
    for (int i = 1; i <= sequence.Length; ++i) {
        const int32_t d = sequence.Durations[i];
        list += ZeroPad(d, 4) + " ";
        // A long duration ends a block; an empty line follows.
        if (std::abs(static_cast<int64_t>(d)) > 9999) list += "\r\n\r\n";
    }
    return list;
}

}  // namespace corvale
