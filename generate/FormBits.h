// A form read as a row of bit fields, for an output that states the timing
// of a bit once and sends each code as a string of "0" and "1".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace corvale {

class Host;
struct Expansion;

// How the reading of a form as bit fields ended.
enum class BitFormEnd { Whole, RawDataInside, TimingInside };

// Reads `form` once for the current codes of `x`, handing each field's bits
// to `field` as it goes, in the protocol's bit order. A raw item at either
// end stands for a start or a stop the output states apart, and is passed
// over; one anywhere else, or a raw-data or extent label before the last
// item, ends the reading. A field whose label has no value, and a raw-data
// or extent label as the last item, take the previous field's value again.
BitFormEnd FormBitFields(Expansion& x, Host& host, const std::string& form,
                         const std::function<void(const std::string&)>& field);

// The `count` bits of `value`, filled greedily from the top bit (7 in two
// bits gives 11, a negative value zeros); the most significant first when
// `msbFirst`.
std::string FieldBits(int32_t value, int16_t count, bool msbFirst);

}  // namespace corvale
