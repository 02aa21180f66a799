// Raw burst text written out in microseconds, as the start and stop of a form.
#pragma once

#include <string>

namespace corvale {

class Host;
struct ProtocolDef;

// Raw burst text with labels replaced and time-base multiples in microseconds.
// A label that refers to itself, nests too deep or expands too far is told
// through `host` and left out.
std::string ExpandRawText(const ProtocolDef& protocol, Host& host, const std::string& text);

}  // namespace corvale
