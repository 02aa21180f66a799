#include "export/Export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace corvale {

namespace {

constexpr double kProntoUnit = 0.241246;  // microseconds per unit of the frequency word
constexpr double kBroadlinkTick = 32.84;  // microseconds, as python-broadlink counts

using Durations = std::vector<int32_t>;

// Marks and spaces in turn, starting with a mark: zeros dropped, neighbours
// of one sign joined, a leading space dropped. Most codes already are, and
// are given back as they are; others are made in `out`.
const Durations& Alternating(const Durations& in, Durations& out) {
    bool alternating = in.empty() || in[0] > 0;
    for (size_t i = 0; alternating && i < in.size(); ++i)
        alternating = in[i] != 0 && (i == 0 || (in[i - 1] < 0) != (in[i] < 0));
    if (alternating) return in;
    out.clear();
    for (int32_t d : in) {
        if (d == 0) continue;
        if (out.empty() && d < 0) continue;
        if (!out.empty() && (out.back() < 0) == (d < 0))
            out.back() = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{out.back()} + d, -int64_t{INT32_MAX}, int64_t{INT32_MAX}));
        else
            out.push_back(d);
    }
    return out;
}

void AppendNumber(std::string& out, int64_t value) {
    char buffer[24];
    out.append(buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

// The lengths of the durations, each after a blank, appended: written in
// place, as a file of thousands of codes spends its time here otherwise.
void AppendLengths(std::string& out, const Durations& durations) {
    const size_t start = out.size();
    out.resize(start + 12 * durations.size());  // a blank and at most 11 digits each
    char* at = out.data() + start;
    for (const int32_t d : durations) {
        *at++ = ' ';
        at = std::to_chars(at, at + 11, static_cast<uint32_t>(std::abs(static_cast<int64_t>(d)))).ptr;
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

// Four upper-case hexadecimal digits, written at `at`: a file of thousands
// of codes spends its time here otherwise.
char* PutHex4(char* at, unsigned value) {
    static const char kDigits[] = "0123456789ABCDEF";
    at[0] = kDigits[(value >> 12) & 15];
    at[1] = kDigits[(value >> 8) & 15];
    at[2] = kDigits[(value >> 4) & 15];
    at[3] = kDigits[value & 15];
    return at + 4;
}

void AppendHex4(std::string& out, unsigned value) {
    char word[4];
    out.append(word, static_cast<size_t>(PutHex4(word, value) - word));
}

// The program's texts are 8-bit: each byte is the character of that code.
std::string Utf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The name of a "NAME: code" line: a colon of its own (as in an Auto
// Generate label, "Function: 007") would end it early, so colons are dropped.
std::string LineName(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ':') out += c;
    return out;
}

std::string DeviceName(const ExportDevice& device) { return device.Manufacturer + "-" + device.Model; }

// Room for a file of every key: `perKey` characters a key besides its name
// and `perDuration` a duration, at most. A file of thousands of keys would
// otherwise be copied into ever larger room as it grows; room never written
// costs nothing.
size_t Room(const ExportDevice& device, size_t perKey, size_t perDuration) {
    size_t room = 256;
    for (const ExportKey& key : device.Keys)
        room += perKey + key.Name.size() + perDuration * (key.Once.size() + key.Repeat.size());
    return room;
}

// ---- lircd.conf ----

// The longest duration the lircd.conf models take (about 268 s): a few of
// them add up without overflow.
constexpr int32_t kMaxModelTime = 1 << 28;

bool WithinModel(int64_t value) { return value > 0 && value <= kMaxModelTime; }

// Whether every duration and timing is short enough for the models' sums.
bool ModelTimes(const ExportDevice& device) {
    for (const ExportKey& key : device.Keys)
        for (const Durations* part : {&key.Once, &key.Repeat})
            for (int32_t d : *part)
                if (!WithinModel(std::abs(int64_t{d}))) return false;
    if (device.Bits) {
        const BitTiming& b = *device.Bits;
        for (int32_t t : {b.OneMark, b.OneSpace, b.ZeroMark, b.ZeroSpace})
            if (!WithinModel(t)) return false;
    }
    return device.HalfBit == 0 || WithinModel(device.HalfBit);
}

// lircd's model of a pulse-distance or pulse-width remote, as irsimsend sends it.
struct LircModel {
    bool header = false;
    int32_t phead = 0, shead = 0;
    BitTiming bits;
    int bitCount = 0;
    bool ptrail = false;
    int32_t ptrailMark = 0;
    bool constLength = false;
    int32_t gap = 0;
    int frames = 1;  // frames of one press: min_repeat + 1
    enum class Repeat { None, Full, NoHead, Code } repeat = Repeat::None;
    int32_t prepeat = 0, srepeat = 0;
};

// What a model sends, compared with the durations a key renders as it is
// sent: nothing is written out. A space is compared once the next mark
// comes (or the end), as a space sent after it joins it.
class SentCompare {
public:
    explicit SentCompare(const Durations& expected) : expected_(expected) {}
    // A duration of its own: a mark, or a space that no space before joins.
    void Push(int32_t value) {
        frameSent_ += std::abs(static_cast<int64_t>(value));
        FlushSpace();
        if (value < 0)
            space_ = value;
        else
            Compare(value);
    }
    // A space, joined to a space before it.
    void Space(int32_t length) {
        frameSent_ += length;
        space_ -= length;
    }
    void StartFrame() { frameSent_ = 0; }
    // The time the frame has taken so far.
    int64_t FrameSent() const { return frameSent_; }
    bool Same() const { return same_; }
    // Whether everything sent equals the durations, and nothing is left over.
    bool Matches() {
        FlushSpace();
        return same_ && at_ == expected_.size();
    }

private:
    void Compare(int32_t value) {
        same_ = same_ && at_ < expected_.size() && expected_[at_] == value;
        ++at_;
    }
    void FlushSpace() {
        if (space_ < 0) Compare(space_);
        space_ = 0;
    }

    const Durations& expected_;
    size_t at_ = 0;      // durations compared
    int32_t space_ = 0;  // the space sent last and not compared yet, or 0
    bool same_ = true;
    int64_t frameSent_ = 0;
};

// Ends a frame with its gap.
bool EndFrame(const LircModel& m, SentCompare& out) {
    const int64_t gap = m.constLength ? m.gap - out.FrameSent() : m.gap;
    if (gap <= 0) return false;
    out.Space(static_cast<int32_t>(gap));
    return out.Same();  // a key that differs already does not fit
}

bool SendFrame(const LircModel& m, uint64_t code, bool withHeader, SentCompare& out) {
    out.StartFrame();
    if (m.header && withHeader) {
        out.Push(m.phead);
        out.Push(-m.shead);
    }
    for (int i = m.bitCount - 1; i >= 0; --i) {
        const bool one = (code >> i) & 1;
        out.Push(one ? m.bits.OneMark : m.bits.ZeroMark);
        out.Space(one ? m.bits.OneSpace : m.bits.ZeroSpace);
    }
    if (m.ptrail) out.Push(m.ptrailMark);
    return EndFrame(m, out);
}

bool SendRepeatCode(const LircModel& m, SentCompare& out) {
    out.StartFrame();
    out.Push(m.prepeat);
    out.Push(-m.srepeat);
    if (m.ptrail) out.Push(m.ptrailMark);
    return EndFrame(m, out);
}

// Whether irsimsend sends exactly `once` for one press of `code` and
// `repeat` for one repeat.
bool Sends(const LircModel& m, uint64_t code, const Durations& once, const Durations& repeat) {
    SentCompare press(once);
    for (int i = 0; i < m.frames; ++i)
        if (!SendFrame(m, code, true, press)) return false;
    if (!press.Matches()) return false;
    SentCompare held(repeat);
    switch (m.repeat) {
        case LircModel::Repeat::None:
            break;
        case LircModel::Repeat::Full:
            if (!SendFrame(m, code, true, held)) return false;
            break;
        case LircModel::Repeat::NoHead:
            if (!SendFrame(m, code, false, held)) return false;
            break;
        case LircModel::Repeat::Code:
            if (!SendRepeatCode(m, held)) return false;
            break;
    }
    return held.Matches();
}

// The bits of the frame at the start of `d`, read with the model's timings;
// `length` receives the durations the frame takes.
std::optional<uint64_t> ReadBits(const LircModel& m, const Durations& d, size_t& length) {
    size_t pos = 0;
    if (m.header) {
        if (d.size() < 2 || d[0] != m.phead || d[1] != -m.shead) return std::nullopt;
        pos = 2;
    }
    uint64_t code = 0;
    int count = 0;
    const BitTiming& b = m.bits;
    while (pos + 1 < d.size() && count < m.bitCount) {
        const int32_t mark = d[pos], space = -d[pos + 1];
        const bool last = count == m.bitCount - 1 && !m.ptrail;
        // The last bit's space is joined with the gap when no trailing mark follows.
        const bool one = mark == b.OneMark && (last ? space > b.OneSpace : space == b.OneSpace);
        const bool zero = mark == b.ZeroMark && (last ? space > b.ZeroSpace : space == b.ZeroSpace);
        if (one == zero) return std::nullopt;
        code = code << 1 | (one ? 1 : 0);
        ++count;
        pos += 2;
    }
    if (count != m.bitCount) return std::nullopt;
    if (m.ptrail) pos += 2;
    length = pos;
    return code;
}

// The model that sends exactly every key's durations, or nothing.
std::optional<LircModel> FitLircModel(const ExportDevice& device, std::vector<uint64_t>& codes) {
    if (!device.Bits || device.Keys.empty()) return std::nullopt;
    const BitTiming& b = *device.Bits;
    if (b.OneMark <= 0 || b.OneSpace <= 0 || b.ZeroMark <= 0 || b.ZeroSpace <= 0) return std::nullopt;
    if (b.OneMark == b.ZeroMark && b.OneSpace == b.ZeroSpace) return std::nullopt;
    const Durations& first = device.Keys[0].Once;
    if (first.size() < 4) return std::nullopt;

    LircModel m;
    m.bits = b;
    auto isBit = [&](size_t i) {
        return (first[i] == b.OneMark && -first[i + 1] == b.OneSpace) ||
               (first[i] == b.ZeroMark && -first[i + 1] == b.ZeroSpace);
    };
    size_t pos = 0;
    if (!isBit(0)) {
        m.header = true;
        m.phead = first[0];
        m.shead = -first[1];
        pos = 2;
    }
    if (m.phead <= 0 && m.header) return std::nullopt;
    while (pos + 1 < first.size() && isBit(pos)) {
        ++m.bitCount;
        pos += 2;
    }
    if (pos + 1 >= first.size() || first[pos] <= 0 || first[pos + 1] >= 0) return std::nullopt;
    // A pulse-width bit ends the frame with its space joined to the gap; a
    // pulse-distance frame ends with a trailing mark.
    if (b.OneMark != b.ZeroMark && (first[pos] == b.OneMark || first[pos] == b.ZeroMark)) {
        ++m.bitCount;
    } else {
        m.ptrail = true;
        m.ptrailMark = first[pos];
    }
    if (m.bitCount < 1 || m.bitCount > 64) return std::nullopt;
    const size_t frameLength = pos + 2;
    if (first.size() % frameLength != 0) return std::nullopt;
    m.frames = static_cast<int>(first.size() / frameLength);

    const Durations& repeat = device.Keys[0].Repeat;
    if (repeat.empty())
        m.repeat = LircModel::Repeat::None;
    else if (repeat.size() == frameLength)
        m.repeat = LircModel::Repeat::Full;
    else if (m.header && repeat.size() == frameLength - 2)
        m.repeat = LircModel::Repeat::NoHead;
    else if (repeat.size() == (m.ptrail ? 4u : 2u) && repeat[0] > 0 && repeat[1] < 0) {
        m.repeat = LircModel::Repeat::Code;
        m.prepeat = repeat[0];
        m.srepeat = -repeat[1];
    } else {
        return std::nullopt;
    }

    int64_t total = 0;
    for (size_t i = 0; i < frameLength; ++i) total += std::abs(static_cast<int64_t>(first[i]));
    int32_t lastBitSpace = 0;
    if (!m.ptrail) lastBitSpace = first[pos] == b.OneMark ? b.OneSpace : b.ZeroSpace;
    const int64_t gaps[2] = {total, -static_cast<int64_t>(first[pos + 1]) - lastBitSpace};
    for (int constLength = 1; constLength >= 0; --constLength) {
        const int64_t gap = gaps[constLength ? 0 : 1];
        if (!WithinModel(gap)) continue;
        m.constLength = constLength == 1;
        m.gap = static_cast<int32_t>(gap);
        codes.clear();
        bool fits = true;
        for (const ExportKey& key : device.Keys) {
            size_t length = 0;
            const auto code = ReadBits(m, key.Once, length);
            if (!code || !Sends(m, *code, key.Once, key.Repeat)) {
                fits = false;
                break;
            }
            codes.push_back(*code);
        }
        if (fits) return m;
    }
    return std::nullopt;
}

// lircd's model of a bi-phase remote: the RC5 shape (a leading mark of half a
// bit, no header) or the RC6 shape (a header, double-length bits in
// rc6_mask). Its bit 1 is a space then a mark, 0 a mark then a space.
struct BiphaseModel {
    int32_t half = 0;
    bool header = false;
    int32_t phead = 0, shead = 0;
    bool plead = false;
    int bitCount = 0;
    uint64_t mask = 0;  // double-length bits, as bits of the code
    bool constLength = false;
    int32_t gap = 0;
    int frames = 1;
    bool repeatFull = false;  // held, the frame again; else nothing
};

void AppendLevel(Durations& out, int32_t value) {
    if (!out.empty() && (out.back() < 0) == (value < 0))
        out.back() += value;
    else
        out.push_back(value);
}

bool SendBiphaseFrame(const BiphaseModel& m, uint64_t code, Durations& out) {
    const size_t start = out.size();
    if (m.header) {
        out.push_back(m.phead);
        out.push_back(-m.shead);
    }
    if (m.plead) AppendLevel(out, m.half);
    for (int i = m.bitCount - 1; i >= 0; --i) {
        const int32_t length = (m.mask >> i) & 1 ? 2 * m.half : m.half;
        const bool one = (code >> i) & 1;
        AppendLevel(out, one ? -length : length);
        AppendLevel(out, one ? length : -length);
    }
    int64_t sent = 0;
    for (size_t i = start; i < out.size(); ++i) sent += std::abs(static_cast<int64_t>(out[i]));
    const int64_t gap = m.constLength ? m.gap - sent : m.gap;
    if (gap <= 0) return false;
    AppendLevel(out, -static_cast<int32_t>(gap));
    return true;
}

// The half-bit levels of a frame at the start of `d` (after its header):
// true for a mark; `trailing` receives the frame's last space.
bool ReadLevels(const Durations& d, size_t from, int32_t half, std::vector<bool>& levels, int64_t& trailing,
                size_t& length) {
    levels.clear();
    for (size_t i = from; i < d.size(); ++i) {
        const int64_t value = d[i];
        if (value < 0 && (i + 1 == d.size() || -value > 4 * int64_t{half})) {
            trailing = -value;
            length = i + 1;
            return true;
        }
        if (value == 0 || std::abs(value) % half != 0) return false;
        for (int64_t n = std::abs(value) / half; n > 0; --n) levels.push_back(value > 0);
    }
    return false;
}

// The bits of the levels, with the double-length bits found in `mask`; a
// last bit 0 loses its space to the gap.
std::optional<uint64_t> ReadBiphaseBits(const std::vector<bool>& levels, int& count, uint64_t& mask, bool& lastZero) {
    uint64_t code = 0;
    std::vector<bool> doubled;
    count = 0;
    lastZero = false;
    size_t i = 0;
    while (i < levels.size()) {
        if (count >= 64) return std::nullopt;
        if (i + 1 == levels.size()) {
            if (!levels[i]) return std::nullopt;
            code <<= 1;  // a mark: a 0 whose space is the gap's
            doubled.push_back(false);
            lastZero = true;
            ++count;
            break;
        }
        bool isDouble = false;
        if (levels[i] == levels[i + 1]) {
            // Only a double-length bit has two halves of one level.
            if (i + 3 >= levels.size() || levels[i + 2] == levels[i] || levels[i + 3] == levels[i]) {
                if (i + 2 == levels.size() && levels[i]) {
                    isDouble = true;  // a doubled 0 at the end
                    code <<= 1;
                    doubled.push_back(true);
                    lastZero = true;
                    ++count;
                    break;
                }
                return std::nullopt;
            }
            isDouble = true;
        }
        code = code << 1 | (levels[i] ? 0 : 1);
        doubled.push_back(isDouble);
        ++count;
        i += isDouble ? 4 : 2;
    }
    mask = 0;
    for (bool d : doubled) mask = mask << 1 | (d ? 1 : 0);
    return code;
}

std::optional<BiphaseModel> FitBiphaseModel(const ExportDevice& device, std::vector<uint64_t>& codes) {
    const int32_t half = device.HalfBit;
    if (half <= 0 || device.Keys.empty()) return std::nullopt;
    BiphaseModel m;
    m.half = half;
    const Durations& first = device.Keys[0].Once;
    if (first.size() < 3 || first[0] <= 0) return std::nullopt;
    size_t from = 0;
    if (first[0] > 2 * half) {
        m.header = true;
        m.phead = first[0];
        m.shead = -first[1];
        if (m.shead <= 0) return std::nullopt;
        from = 2;
    } else {
        m.plead = true;
    }
    // First frame: its bits and its length, in durations.
    std::vector<bool> levels;
    int64_t trailing = 0;
    size_t length = 0;
    if (!ReadLevels(first, from, half, levels, trailing, length)) return std::nullopt;
    if (m.plead) {
        if (levels.empty() || !levels[0]) return std::nullopt;
        levels.erase(levels.begin());
    }
    bool lastZero = false;
    if (!ReadBiphaseBits(levels, m.bitCount, m.mask, lastZero)) return std::nullopt;
    if (m.plead && m.mask != 0) return std::nullopt;  // the RC5 shape has no double bits
    if (m.header && m.mask == 0) return std::nullopt;
    m.frames = static_cast<int>(first.size() / length);
    m.repeatFull = !device.Keys[0].Repeat.empty();

    int64_t total = 0;
    for (size_t i = 0; i < length; ++i) total += std::abs(static_cast<int64_t>(first[i]));
    const int64_t lastSpace = lastZero ? ((m.mask & 1) ? 2 * half : half) : 0;
    const int64_t gaps[2] = {total, trailing - lastSpace};
    for (int constLength = 1; constLength >= 0; --constLength) {
        const int64_t gap = gaps[constLength ? 0 : 1];
        if (!WithinModel(gap)) continue;
        m.constLength = constLength == 1;
        m.gap = static_cast<int32_t>(gap);
        codes.clear();
        bool fits = true;
        for (const ExportKey& key : device.Keys) {
            std::optional<uint64_t> code;
            size_t keyLength = 0;
            if (ReadLevels(key.Once, from, half, levels, trailing, keyLength)) {
                if (m.plead && !levels.empty()) levels.erase(levels.begin());
                int count = 0;
                uint64_t mask = 0;
                code = ReadBiphaseBits(levels, count, mask, lastZero);
                if (count != m.bitCount || mask != m.mask) code.reset();
            }
            Durations once, repeat;
            bool sent = code.has_value();
            for (int f = 0; sent && f < m.frames; ++f) sent = SendBiphaseFrame(m, *code, once);
            if (sent && m.repeatFull) sent = SendBiphaseFrame(m, *code, repeat);
            if (!sent || once != key.Once || repeat != key.Repeat) {
                fits = false;
                break;
            }
            codes.push_back(*code);
        }
        if (fits) return m;
    }
    return std::nullopt;
}

// "0x" and the upper-case hexadecimal digits of `code`, appended.
void AppendHexCode(std::string& out, uint64_t code) {
    char buffer[16];
    char* const end = std::to_chars(buffer, buffer + sizeof buffer, code, 16).ptr;
    std::transform(buffer, end, buffer, [](char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; });
    out += "0x";
    out.append(buffer, static_cast<size_t>(end - buffer));
}

std::string HexCode(uint64_t code) {
    std::string out;
    AppendHexCode(out, code);
    return out;
}

void Line(std::string& out, const std::string& name, const std::string& value) {
    out += "  " + name + " " + value + "\n";
}

std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + " " + std::to_string(b); }

// The end of a parametric remote: its gap and repeats, carrier and codes.
void EndLircRemote(std::string& out, const ExportDevice& device, int32_t gap, int frames,
                   const std::vector<uint64_t>& codes) {
    Line(out, "gap", std::to_string(gap));
    if (frames > 1) Line(out, "min_repeat", std::to_string(frames - 1));
    Line(out, "toggle_bit_mask", "0x0");
    Line(out, "frequency", std::to_string(device.Frequency));
    out += "\n  begin codes\n";
    out.reserve(out.size() + Room(device, 48, 0));
    for (size_t i = 0; i < codes.size(); ++i) {
        out += "    ";
        out += LircName(device.Keys[i].Name);
        out += ' ';
        AppendHexCode(out, codes[i]);
        out += '\n';
    }
    out += "  end codes\nend remote\n";
}

std::string LircParametric(const ExportDevice& device, const LircModel& m, const std::vector<uint64_t>& codes) {
    std::string out = "begin remote\n";
    Line(out, "name", LircName(DeviceName(device)));
    Line(out, "bits", std::to_string(m.bitCount));
    std::string flags = "SPACE_ENC";
    if (m.constLength) flags += "|CONST_LENGTH";
    if (m.repeat == LircModel::Repeat::NoHead) flags += "|NO_HEAD_REP";
    Line(out, "flags", flags);
    Line(out, "eps", "30");
    Line(out, "aeps", "100");
    if (m.header) Line(out, "header", Pair(m.phead, m.shead));
    Line(out, "one", Pair(m.bits.OneMark, m.bits.OneSpace));
    Line(out, "zero", Pair(m.bits.ZeroMark, m.bits.ZeroSpace));
    if (m.ptrail) Line(out, "ptrail", std::to_string(m.ptrailMark));
    if (m.repeat == LircModel::Repeat::Code) Line(out, "repeat", Pair(m.prepeat, m.srepeat));
    EndLircRemote(out, device, m.gap, m.frames, codes);
    return out;
}

std::string LircBiphase(const ExportDevice& device, const BiphaseModel& m, const std::vector<uint64_t>& codes) {
    std::string out = "begin remote\n";
    Line(out, "name", LircName(DeviceName(device)));
    Line(out, "bits", std::to_string(m.bitCount));
    const std::string flags = m.header ? "RC6" : "RC5";
    Line(out, "flags", m.constLength ? flags + "|CONST_LENGTH" : flags);
    Line(out, "eps", "30");
    Line(out, "aeps", "100");
    if (m.header) Line(out, "header", Pair(m.phead, m.shead));
    Line(out, "one", Pair(m.half, m.half));
    Line(out, "zero", Pair(m.half, m.half));
    if (m.plead) Line(out, "plead", std::to_string(m.half));
    if (m.mask) Line(out, "rc6_mask", HexCode(m.mask));
    EndLircRemote(out, device, m.gap, m.frames, codes);
    return out;
}

std::string LircRaw(const ExportDevice& device) {
    // lircd ends a raw code with the remote's gap (or what completes the
    // constant frame length): the keys' own last spaces must agree for it.
    std::vector<Durations> parts;
    std::map<int64_t, int> totals, lastSpaces;
    Durations joined;
    for (const ExportKey& key : device.Keys) {
        Durations part = Alternating(RawPart(key), joined);
        int64_t total = 0;
        for (int32_t d : part) total += std::abs(static_cast<int64_t>(d));
        ++totals[total];
        if (!part.empty() && part.back() < 0) {
            ++lastSpaces[-static_cast<int64_t>(part.back())];
            part.pop_back();
        }
        parts.push_back(std::move(part));
    }
    bool constLength = totals.size() == 1 && lastSpaces.size() == 1;
    int64_t gap = 0;
    if (constLength) {
        gap = totals.begin()->first;
    } else {
        int most = 0;
        for (auto [space, count] : lastSpaces)
            if (count > most) most = count, gap = space;
    }
    if (gap <= 0 || gap > INT32_MAX) gap = 100000, constLength = false;

    std::string out = "begin remote\n";
    Line(out, "name", LircName(DeviceName(device)));
    Line(out, "flags", constLength ? "RAW_CODES|CONST_LENGTH" : "RAW_CODES");
    Line(out, "eps", "30");
    Line(out, "aeps", "100");
    Line(out, "gap", std::to_string(gap));
    Line(out, "frequency", std::to_string(device.Frequency));
    out += "\n  begin raw_codes\n";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].empty()) continue;  // lircd takes no code without a pulse
        out += "    name " + LircName(device.Keys[k].Name) + "\n";
        for (size_t i = 0; i < parts[k].size(); ++i) {
            out += i % 8 == 0 ? "      " : " ";
            AppendNumber(out, std::abs(static_cast<int64_t>(parts[k][i])));
            if (i % 8 == 7 || i + 1 == parts[k].size()) out += "\n";
        }
    }
    out += "  end raw_codes\nend remote\n";
    return out;
}

// ---- Flipper ----

std::string FlipperName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == ' ' || c == '\t') c = '_';
    return out.empty() ? "_" : out;
}

std::string FlipperBytes(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X %02X %02X %02X", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                  value >> 24);
    return buffer;
}

// ---- Broadlink ----

void AppendBase64(std::string& out, const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* at = out.data() + start;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        *at++ = kAlphabet[(n >> 18) & 63];
        *at++ = kAlphabet[(n >> 12) & 63];
        *at++ = i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        *at++ = i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
}

// ---- Pronto ----

unsigned ProntoUnits(int32_t duration, double period) {
    const double units = std::nearbyint(std::abs(static_cast<double>(duration)) / period);
    return static_cast<unsigned>(std::clamp(units, 1.0, 65535.0));
}

// The Pronto hex words of one key (without its name), appended.
void AppendProntoHex(std::string& out, const ExportKey& key, int32_t frequency, const std::string& rcProtocol) {
    const int word = ProntoFrequencyWord(frequency);
    if ((rcProtocol == "RC5" || rcProtocol == "RC6") && key.RcCode) {
        out += rcProtocol == "RC5" ? "5000 " : "6000 ";
        AppendHex4(out, static_cast<unsigned>(word));
        out += " 0000 0001 ";
        AppendHex4(out, static_cast<unsigned>(key.RcCode->first));
        out += ' ';
        AppendHex4(out, static_cast<unsigned>(key.RcCode->second));
        return;
    }
    const double period = word > 0 ? word * kProntoUnit : 1.0;
    // Pairs of a mark and a space; a part ending on a mark gets a space of
    // one carrier period.
    Durations joinedOnce, joinedRepeat;
    const Durations& once = Alternating(key.Once, joinedOnce);
    const Durations& repeat = Alternating(key.Repeat, joinedRepeat);
    const size_t oncePairs = (once.size() + 1) / 2, repeatPairs = (repeat.size() + 1) / 2;
    const unsigned closing = ProntoUnits(static_cast<int32_t>(std::lround(period)), period);
    const size_t start = out.size();
    out.resize(start + 5 * (4 + 2 * (oncePairs + repeatPairs)) - 1);
    char* at = out.data() + start;
    at = PutHex4(at, 0);
    for (const size_t n : {static_cast<size_t>(word), oncePairs, repeatPairs}) {
        *at++ = ' ';
        at = PutHex4(at, static_cast<unsigned>(n));
    }
    for (const Durations* part : {&once, &repeat}) {
        for (const int32_t d : *part) {
            *at++ = ' ';
            at = PutHex4(at, ProntoUnits(d, period));
        }
        if (part->size() % 2 == 1) {
            *at++ = ' ';
            at = PutHex4(at, closing);
        }
    }
}

}  // namespace

std::optional<ExportFormat> ExportFormatNamed(const std::string& word) {
    static const char* const kWords[] = {"lircd", "flipper", "broadlink", "pronto-hex"};
    for (int i = 0; i < 4; ++i)
        if (word == kWords[i] || word == ExportFormatEntries()[static_cast<size_t>(i)])
            return static_cast<ExportFormat>(i);
    return std::nullopt;
}

const std::vector<std::string>& ExportFormatEntries() {
    static const std::vector<std::string> kEntries = {"LIRC lircd.conf", "Flipper Zero .ir", "Broadlink (base64)",
                                                      "Pronto hex text"};
    return kEntries;
}

const std::vector<int32_t>& RawPart(const ExportKey& key) { return key.Once.empty() ? key.Repeat : key.Once; }

std::string LircName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == ' ' || c == '\t' || c == '#') c = '_';
    return out.empty() ? "_" : out;
}

std::string WriteLircd(const ExportDevice& device) {
    std::vector<uint64_t> codes;
    if (ModelTimes(device)) {
        if (const auto model = FitLircModel(device, codes)) return LircParametric(device, *model, codes);
        if (const auto model = FitBiphaseModel(device, codes)) return LircBiphase(device, *model, codes);
    }
    return LircRaw(device);
}

std::string WriteFlipper(const ExportDevice& device) {
    std::string out;
    out.reserve(Room(device, 160, 12));
    out += "Filetype: IR signals file\nVersion: 1\n";
    const std::string raw =
        "type: raw\nfrequency: " + std::to_string(device.Frequency) + "\nduty_cycle: 0.330000\ndata:";
    Durations joined;
    for (const ExportKey& key : device.Keys) {
        out += "#\nname: ";
        out += FlipperName(key.Name);
        out += '\n';
        if (key.Flipper) {
            out += "type: parsed\nprotocol: " + key.Flipper->Protocol +
                   "\naddress: " + FlipperBytes(key.Flipper->Address) +
                   "\ncommand: " + FlipperBytes(key.Flipper->Command) + "\n";
            continue;
        }
        out += raw;
        AppendLengths(out, Alternating(RawPart(key), joined));
        out += '\n';
    }
    return out;
}

std::vector<uint8_t> BroadlinkPacket(const std::vector<int32_t>& durations) {
    Durations joined;
    const Durations& alternating = Alternating(durations, joined);
    std::vector<uint8_t> packet;
    // Three bytes at most a duration, and the head and tail.
    packet.reserve(6 + 3 * alternating.size());
    packet.assign({0x26, 0x00, 0x00, 0x00});
    for (int32_t d : alternating) {
        const double ticks = std::nearbyint(std::abs(static_cast<double>(d)) / kBroadlinkTick);
        const auto t = static_cast<unsigned>(std::clamp(ticks, 1.0, 65535.0));
        if (t > 255) {
            packet.push_back(0x00);
            packet.push_back(static_cast<uint8_t>(t >> 8));
        }
        packet.push_back(static_cast<uint8_t>(t & 0xFF));
    }
    const size_t length = std::min<size_t>(packet.size() - 4, 0xFFFF);
    packet[2] = static_cast<uint8_t>(length & 0xFF);
    packet[3] = static_cast<uint8_t>(length >> 8);
    packet.push_back(0x0D);
    packet.push_back(0x05);
    return packet;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    AppendBase64(out, bytes);
    return out;
}

std::string WriteBroadlink(const ExportDevice& device, bool smartIr) {
    std::string out;
    // A duration takes three bytes of the packet at most, four characters of base64.
    out.reserve(Room(device, 64, 4));
    if (!smartIr) {
        for (const ExportKey& key : device.Keys) {
            out += LineName(key.Name);
            out += ": ";
            AppendBase64(out, BroadlinkPacket(RawPart(key)));
            out += '\n';
        }
        return out;
    }
    out = "{\n  \"manufacturer\": " + JsonString(device.Manufacturer) + ",\n  \"supportedModels\": [" +
          JsonString(device.Model) + "],\n  \"supportedController\": \"Broadlink\",\n" +
          "  \"commandsEncoding\": \"Base64\",\n  \"commands\": {";
    for (size_t i = 0; i < device.Keys.size(); ++i) {
        const ExportKey& key = device.Keys[i];
        out +=
            (i ? ",\n    " : "\n    ") + JsonString(key.Name) + ": \"" + Base64(BroadlinkPacket(RawPart(key))) + "\"";
    }
    out += "\n  }\n}\n";
    return out;
}

int ProntoFrequencyWord(int32_t frequency) {
    if (frequency <= 0) return 0;
    const double word = std::nearbyint(1e6 / (frequency * kProntoUnit));
    return static_cast<int>(std::min(word, 65535.0));
}

std::string ProntoHexCode(const ExportKey& key, int32_t frequency, const std::string& rcProtocol) {
    std::string out;
    AppendProntoHex(out, key, frequency, rcProtocol);
    return out;
}

std::string WriteProntoHex(const ExportDevice& device) {
    std::string out;
    out.reserve(Room(device, 64, 5));
    for (const ExportKey& key : device.Keys) {
        out += LineName(key.Name);
        out += ": ";
        AppendProntoHex(out, key, device.Frequency, device.RcProtocol);
        out += '\n';
    }
    return out;
}

std::string WriteExport(const ExportDevice& device, ExportFormat format, bool smartIr) {
    switch (format) {
        case ExportFormat::Lircd:
            return WriteLircd(device);
        case ExportFormat::Flipper:
            return WriteFlipper(device);
        case ExportFormat::Broadlink:
            return WriteBroadlink(device, smartIr);
        case ExportFormat::ProntoHex:
            return WriteProntoHex(device);
    }
    return {};
}

}  // namespace corvale
