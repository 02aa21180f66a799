// Text and number utilities shared by every reader of the program.
//
// Text is handled as 8-bit bytes; "upper case" means ASCII a-z only.
// Integer is 16-bit signed, Long is 32-bit signed; every real-to-integer
// conversion in the program goes through ToInteger / ToLong.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "defs/Errors.h"

namespace corvale {

// "Overflow in line 3 of nec.irp: FREQUENCY=1E20"
std::string LineMessage(const std::string& problem, int line, const std::string& file, const std::string& text);

// Round half to even; a value outside the range (or not a number) overflows.
int16_t ToInteger(double value);
int32_t ToLong(double value);

std::string UpperCase(std::string_view text);
// Whether `text` in upper case is `upper`. Inline: labels are compared with
// it for every form item of every code, most often with a constant name.
inline bool EqualsUpperCase(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    // Most texts are in upper case already, and this is one comparison.
    if (text == upper) return true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
    }
    return true;
}
std::string Trim(std::string_view text);  // blanks only, as every reader trims
std::string_view TrimView(std::string_view text);

double LeadingValue(std::string_view text);
bool IsNumberText(std::string_view text);

// Returns the first token of `text` before `sep` (outside double quotes) and
// leaves the rest in `text`. The empty separator means a single blank.
std::string GetToken(std::string& text, std::string_view sep);
// The same on a view, which only moves forward: a loop taking every token of
// a line is linear in its length, where the text version copies the rest.
std::string GetToken(std::string_view& text, std::string_view sep);

// A definition file's line without its comment: from an apostrophe after the
// first character on, and the whole line when it starts with ' or ;.
std::string StripComment(std::string line);

std::string Normalize(std::string_view text);
int32_t ParseNumber(std::string_view text, bool hex);
int16_t HexDigitValue(std::string_view c);
int32_t HexToLong(std::string_view text);
std::string NibbleToHex(int n);
int16_t CountFields(std::string_view text, std::string_view c);

// `text` without / \ : * ? < > | and control characters (NUL included).
std::string CleanFileName(std::string_view text);

// The shortest decimal form of a number: 4500, -560, 562.5.
std::string ShortestDecimal(double value);

// `text` as UTF-8: well-formed UTF-8 characters pass through, and any other
// byte is taken as the Latin-1 character of its code.
std::string Utf8(std::string_view text);
// UTF-8 `text` as a JSON string: quoted, with quotes, backslashes and
// control characters escaped.
std::string JsonString(std::string_view text);

}  // namespace corvale
