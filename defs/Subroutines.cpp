#include "defs/Subroutines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace corvale {

namespace {

// Independent of the locale: bytes outside a-z, including those above 127, come back unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsOctDigit(char c) { return c >= '0' && c <= '7'; }
// The caller checks the digit first. Letters of either case work: 'f' becomes 'F', and 'F' - 'A' +
// 10 is 15.
int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    return Upper(c) - 'A' + 10;
}

// &H / &O numbers: the digits from `pos` on, in the given base.
double ReadRadixDigits(std::string_view s, size_t pos, int base) {
    uint64_t value = 0;
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        bool ok = base == 16 ? IsHexDigit(c) : IsOctDigit(c);
        if (!ok) break;
        value = value * base + DigitValue(c);
        // Tested after each digit, so the 64-bit sum can not wrap however long the text is.
        // &H7FFFFFFF passes; &H80000000 overflows.
        if (value > 0x7FFFFFFFull) throw OverflowError();
    }
    return static_cast<double>(value);
}

// Converts a decimal mantissa with an exponent that from_chars could not hold.
double OutOfRange(std::string_view mantissa, long long exponent) {
    // Count the digits before the point, leading zeros left out.
    long long intDigits = 0;
    // from_chars reports too large and too small with the same error, so the position of the first
    // digit decides. 1E400 has one digit before the point, and 1 + 400 > 0 overflows; 1E-400 gives
    // -399 and becomes 0.
    bool seen = false;
    for (char c : mantissa) {
        if (c == '.') break;
        if (c == '0' && !seen) continue;
        if (IsDigit(c)) {
            seen = true;
            ++intDigits;
        }
    }
    if (intDigits + exponent > 0) throw OverflowError();
    return 0.0;
}

}  // namespace

std::string LineMessage(const std::string& problem, int line, const std::string& file, const std::string& text) {
    // A line of any length fits the message box: long ones are shortened.
    constexpr size_t kShown = 100;
    std::string shown = text.size() > kShown ? text.substr(0, kShown) + "..." : text;
    return problem + " in line " + std::to_string(line) + " of " + file + ": " + shown;
}

int16_t ToInteger(double value) {
    // Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, so 32767.4 fits while 32767.5 becomes 32768 and
    // overflows.
    double r = std::nearbyint(value);
    // Written as a negated range test because every comparison with a NaN is false; a NaN
    // therefore throws too.
    if (!(r >= -32768.0 && r <= 32767.0)) throw OverflowError();
    return static_cast<int16_t>(r);
}

int32_t ToLong(double value) {
    double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw OverflowError();
    return static_cast<int32_t>(r);
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Upper(c);
    return out;
}

// The result points into the caller's bytes and must not outlive them. Tabs are kept, and a text
// of blanks alone gives an empty view.
std::string_view TrimView(std::string_view text) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// Reads as much of the front as forms a number and ignores the rest: "12abc" gives 12, and a text
// without digits gives 0. Use IsNumberText to learn whether the whole text is a number.
double LeadingValue(std::string_view text) {
    // Most texts are a few plain digits: read them without the general scan.
    if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); })) {
        // Nine digits reach 999999999 at most, which an int holds; a tenth could overflow it.
        int value = 0;
        for (char c : text) value = value * 10 + (c - '0');
        return value;
    }
    // Blanks inside the number are dropped as well, so "1 234" reads as 1234.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;

    if (s.size() >= 2 && s[0] == '&') {
        char k = Upper(s[1]);
        if (k == 'H') return ReadRadixDigits(s, 2, 16);
        if (k == 'O') return ReadRadixDigits(s, 2, 8);
        return 0.0;
    }

    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            number += s[i];
            digits = true;
        } else if (s[i] == '.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;

    long long exponent = 0;
    // D is accepted as an exponent letter beside E: "1.5D3" is 1500. A letter with no digits after
    // it is ignored, so "2E" is 2.
    if (i < s.size() && (Upper(s[i]) == 'E' || Upper(s[i]) == 'D')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
        if (j < s.size() && IsDigit(s[j])) {
            for (; j < s.size() && IsDigit(s[j]); ++j)
                exponent = std::min<long long>(exponent * 10 + (s[j] - '0'), 1000000);
            if (negative) exponent = -exponent;
        }
    }

    std::string full = number;
    // from_chars does not accept a leading plus sign, though it does accept a minus.
    if (!full.empty() && full[0] == '+') full.erase(0, 1);
    full += 'e' + std::to_string(exponent);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(full.data(), full.data() + full.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) return OutOfRange(number, exponent);
    if (ec != std::errc()) return 0.0;
    return value;
}

// Stricter than LeadingValue: nothing but outer blanks may surround the number, so "1 2", "2E" and
// "1D3" are refused. The size is not tested; "1E999" passes here and overflows in LeadingValue.
bool IsNumberText(std::string_view text) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&') {
        char k = Upper(s[1]);
        if (k != 'H' && k != 'O') return false;
        // A bare prefix such as "&H" is not a number, although LeadingValue reads it as 0.
        if (s.size() == 2) return false;
        for (i = 2; i < s.size(); ++i)
            if (!(k == 'H' ? IsHexDigit(s[i]) : IsOctDigit(s[i]))) return false;
        return true;
    }
    if (s[i] == '+' || s[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            digits = true;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < s.size() && Upper(s[i]) == 'E') {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (i >= s.size() || !IsDigit(s[i])) return false;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    return i == s.size();
}

// Quotes are removed from the token and hide separators between them: with "," the text `"a,b" ,
// c` gives `a,b` and leaves `c`. The separator matches in any case. When it is absent, or a quote
// stays open, the rest of the text is the token and `text` becomes empty.
std::string GetToken(std::string_view& text, std::string_view sep) {
    if (sep.empty()) sep = " ";
    if (text.empty()) return {};
    // A one-character separator before any quote: split without the scan.
    if (sep.size() == 1 && Upper(sep[0]) == sep[0] && !(sep[0] >= 'A' && sep[0] <= 'Z')) {
        // A plain loop: find_first_of calls memchr for every character.
        size_t at = 0;
        while (at < text.size() && text[at] != sep[0] && text[at] != '"') ++at;
        // Reaching a quote first falls through to the full scan below, which starts again from the
        // beginning; `text` has not been changed yet.
        if (at == text.size()) at = std::string_view::npos;
        if (at == std::string_view::npos || text[at] != '"') {
            std::string token = Trim(text.substr(0, at == std::string_view::npos ? text.size() : at));
            // Trimming the rest makes a run of blanks count as one separator after a token: "a  b"
            // split at a blank gives "a" and leaves "b".
            text = at == std::string_view::npos ? std::string_view() : TrimView(text.substr(at + 1));
            return token;
        }
    }
    const std::string upperSep = UpperCase(sep);
    std::string token;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && i + upperSep.size() <= text.size()) {
            bool match = true;
            for (size_t k = 0; k < upperSep.size() && match; ++k) match = Upper(text[i + k]) == upperSep[k];
            if (match) {
                text = TrimView(text.substr(i + upperSep.size()));
                return Trim(token);
            }
        }
        token += c;
    }
    text = {};
    return Trim(token);
}

std::string GetToken(std::string& text, std::string_view sep) {
    std::string_view rest = text;
    std::string token = GetToken(rest, sep);
    // `rest` points into `text`, so it is copied out before `text` is overwritten.
    text = std::string(rest);
    return token;
}

// An apostrophe starts a comment anywhere, a semicolon only as the first character. Blanks before
// the comment stay: "A=1 'x" becomes "A=1 ".
std::string StripComment(std::string line) {
    size_t apostrophe = line.find('\'', 1);
    if (apostrophe != std::string::npos) line.erase(apostrophe);
    if (!line.empty() && (line[0] == '\'' || line[0] == ';')) line.clear();
    return line;
}

std::string Normalize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += Upper(c);
    return out;
}

// Without `hex`, a 0x prefix selects hexadecimal: "0x1F" is 31. Other texts go through
// LeadingValue, with its &H and &O forms, and are rounded: "2.5" gives 2.
int32_t ParseNumber(std::string_view text, bool hex) {
    if (hex) return HexToLong(text);
    if (text.size() >= 2 && text[0] == '0' && Upper(text[1]) == 'X') return HexToLong(text.substr(2));
    return ToLong(LeadingValue(text));
}

// Zero stands both for the digit 0 and for anything that is not exactly one hex digit.
int16_t HexDigitValue(std::string_view c) {
    if (c.size() != 1 || !IsHexDigit(c[0])) return 0;
    return static_cast<int16_t>(DigitValue(c[0]));
}

int32_t HexToLong(std::string_view text) {
    int64_t value = 0;
    const size_t n = text.size();
    // Walks from the last character to the first, `i` being the place counted from the right. "1F"
    // adds 15 << 0, then 1 << 4, giving 31. Characters that are no hex digits add nothing but
    // still take up a place.
    for (size_t i = 1; i <= n; ++i) {
        int16_t digit = HexDigitValue(text.substr(n - i, 1));
        if (digit == 0) continue;
        // A non-zero digit at the ninth place or above is beyond 7FFFFFFF.
        if (i > 8) throw OverflowError();
        value += static_cast<int64_t>(digit) << (4 * (i - 1));
        if (value > 0x7FFFFFFF) throw OverflowError();
    }
    return static_cast<int32_t>(value);
}

std::string NibbleToHex(int n) {
    // The bound keeps the index inside the sixteen digits; anything else gives an empty text.
    if (n < 0 || n > 15) return {};
    return std::string(1, "0123456789abcdef"[n]);
}

// Fields are one more than separators, so an empty text has one field. Unlike GetToken it counts
// separators inside quotes. More than 32766 separators overflow.
int16_t CountFields(std::string_view text, std::string_view c) {
    if (c.size() != 1) return 1;
    return ToInteger(1.0 + static_cast<double>(std::count(text.begin(), text.end(), c[0])));
}

std::string CleanFileName(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Control characters too: a NUL would cut the name short, and a
        // line end would make the path printed ambiguous.
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative and be
        // dropped as control characters, breaking UTF-8 names.
        if (byte < 0x20 || byte == 0x7f) continue;
        // Dropped, not replaced: "a/b:c" becomes "abc". The result can be empty.
        if (std::string_view("/\\:*?<>|").find(c) == std::string_view::npos) out += c;
    }
    return out;
}

std::string ShortestDecimal(double value) {
    // Covers negative zero too, which would otherwise print as "-0".
    if (value == 0) return "0";
    char buffer[400];
    // Fixed notation keeps everyday numbers free of exponents, as general might shorten them. The
    // longest fixed form, a number near the smallest double, needs under 350 characters and fits
    // the buffer.
    auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

namespace {

// The length of the well-formed UTF-8 character at text[i], or 0 when the
// bytes there are not one (overlong forms and surrogates included).
size_t Utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // Narrowing the second byte rules out bad characters early: after E0 or F0 a lower one would
    // be an overlong form, after ED a higher one a surrogate, and after F4 a higher one lies
    // beyond U+10FFFF. Leads C0 and C1 could only start overlong forms.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so a character cut off by the end of the text is refused before
    // its missing bytes are read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

// JSON wants UTF-8: the texts of the files pass through where they are
// UTF-8, and any other byte is taken as the Latin-1 character of its code.
std::string Utf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = Utf8Length(text, i)) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        // Just bytes from 0x80 up get here, since ASCII counts as well-formed. E9 becomes C3 A9:
        // its top two bits go into the first byte, its low six into the second. One byte is
        // consumed, and the scan resumes at the next.
        const auto c = static_cast<unsigned char>(text[i++]);
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace corvale
