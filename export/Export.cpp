#include "export/Export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "defs/Errors.h"
#include "defs/Subroutines.h"
#include "pronto/Pronto.h"

namespace corvale {

namespace {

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

// What `make` gives for a duration, kept for the durations met last (by a
// hash of the duration): the codes of a file repeat a few lengths thousands
// of times, and each is worked out once.
template <typename Value>
class LengthMemo {
public:
    template <typename Make>
    const Value& Of(int32_t duration, Make make) {
        Entry& entry = entries_[(static_cast<uint32_t>(duration) * 2654435761u) >> 26];
        if (!entry.used || entry.duration != duration) entry = {duration, true, make(duration)};
        return entry.value;
    }

private:
    struct Entry {
        int32_t duration = 0;
        bool used = false;
        Value value{};
    };
    std::array<Entry, 64> entries_{};
};

// The decimal digits of a length.
struct Decimal {
    uint8_t size = 0;
    char digits[11] = {};
};

void AppendNumber(std::string& out, int64_t value) {
    char buffer[24];
    out.append(buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

// The lengths of the durations, each after a blank, appended: written in
// place, as a file of thousands of codes spends its time here otherwise.
void AppendLengths(std::string& out, const Durations& durations, LengthMemo<Decimal>& decimals) {
    const size_t start = out.size();
    out.resize(start + 12 * durations.size());  // a blank and at most 11 digits each
    char* at = out.data() + start;
    for (const int32_t d : durations) {
        const Decimal& length = decimals.Of(d, [](int32_t value) {
            Decimal made;
            const auto magnitude = static_cast<uint32_t>(std::abs(static_cast<int64_t>(value)));
            made.size = static_cast<uint8_t>(std::to_chars(made.digits, made.digits + 11, magnitude).ptr - made.digits);
            return made;
        });
        *at++ = ' ';
        std::memcpy(at, length.digits, sizeof length.digits);  // all of them: a copy of a fixed size is quick
        at += length.size;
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

// The name of a "NAME: code" line: a colon of its own (as in an Auto
// Generate label, "Function: 007") would end it early, so colons are dropped.
std::string LineName(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ':') out += c;
    return out;
}

std::string DeviceName(const ExportDevice& device) { return device.Manufacturer + "-" + device.Model; }

// ---- lircd.conf ----

// The longest duration the lircd.conf models take (about 268 s): a few of
// them add up without overflow.
constexpr int32_t kMaxModelTime = 1 << 28;

bool WithinModel(int64_t value) { return value > 0 && value <= kMaxModelTime; }

// Whether every duration of the key is short enough for the models' sums.
bool KeyTimes(const ExportKey& key) {
    for (const Durations* part : {&key.Once, &key.Repeat})
        for (int32_t d : *part)
            if (d == 0 || d > kMaxModelTime || d < -kMaxModelTime) return false;
    return true;
}

// The same of the device's timings.
bool DeviceTimes(const ExportDevice& device) {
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
    explicit SentCompare(const Durations& expected) : next_(expected.data()), end_(expected.data() + expected.size()) {}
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
    // A mark and a space that a duration of its own follows: nothing joins
    // the space, which is compared at once.
    void Bit(int32_t mark, int32_t space) {
        frameSent_ += std::abs(static_cast<int64_t>(mark)) + space;
        FlushSpace();
        Compare(mark);
        Compare(-space);
    }
    void StartFrame() { frameSent_ = 0; }
    // The time the frame has taken so far.
    int64_t FrameSent() const { return frameSent_; }
    bool Same() const { return same_; }
    // Whether everything sent equals the durations, and nothing is left over.
    bool Matches() {
        FlushSpace();
        return same_ && next_ == end_;
    }

private:
    void Compare(int32_t value) {
        if (next_ == end_ || *next_ != value)
            same_ = false;
        else
            ++next_;
    }
    void FlushSpace() {
        if (space_ < 0) Compare(space_);
        space_ = 0;
    }

    const int32_t* next_;  // the duration compared next
    const int32_t* end_;
    int32_t space_ = 0;  // the space sent last and not compared yet, or 0
    bool same_ = true;
    int64_t frameSent_ = 0;
};

// What a model sends, written out: the durations of a key that it sent,
// made again once they are wanted.
class SentDurations {
public:
    explicit SentDurations(Durations& out) : out_(out) {}
    void Push(int32_t value) {
        frameSent_ += std::abs(static_cast<int64_t>(value));
        out_.push_back(value);
    }
    void Space(int32_t length) {
        frameSent_ += length;
        if (!out_.empty() && out_.back() < 0)
            out_.back() -= length;
        else
            out_.push_back(-length);
    }
    void Bit(int32_t mark, int32_t space) {
        Push(mark);
        Space(space);
    }
    void StartFrame() { frameSent_ = 0; }
    int64_t FrameSent() const { return frameSent_; }
    bool Same() const { return true; }

private:
    Durations& out_;
    int64_t frameSent_ = 0;
};

// Ends a frame with its gap.
template <typename Sent>
bool EndFrame(const LircModel& m, Sent& out) {
    const int64_t gap = m.constLength ? m.gap - out.FrameSent() : m.gap;
    if (gap <= 0) return false;
    out.Space(static_cast<int32_t>(gap));
    return out.Same();  // a key that differs already does not fit
}

template <typename Sent>
bool SendFrame(const LircModel& m, uint64_t code, bool withHeader, Sent& out) {
    out.StartFrame();
    if (m.header && withHeader) {
        out.Push(m.phead);
        out.Push(-m.shead);
    }
    for (int i = m.bitCount - 1; i >= 0; --i) {
        const bool one = (code >> i) & 1;
        const int32_t mark = one ? m.bits.OneMark : m.bits.ZeroMark, space = one ? m.bits.OneSpace : m.bits.ZeroSpace;
        // Only the last bit's space may join the gap, when no trailing mark comes.
        if (i > 0 || m.ptrail) {
            out.Bit(mark, space);
        } else {
            out.Push(mark);
            out.Space(space);
        }
    }
    if (m.ptrail) out.Push(m.ptrailMark);
    return EndFrame(m, out);
}

template <typename Sent>
bool SendRepeatCode(const LircModel& m, Sent& out) {
    out.StartFrame();
    out.Push(m.prepeat);
    out.Push(-m.srepeat);
    if (m.ptrail) out.Push(m.ptrailMark);
    return EndFrame(m, out);
}

// What irsimsend sends for one press of `code` and for one repeat.
template <typename Sent>
bool Send(const LircModel& m, uint64_t code, Sent& once, Sent& repeat) {
    for (int i = 0; i < m.frames; ++i)
        if (!SendFrame(m, code, true, once)) return false;
    switch (m.repeat) {
        case LircModel::Repeat::None:
            return true;
        case LircModel::Repeat::Full:
            return SendFrame(m, code, true, repeat);
        case LircModel::Repeat::NoHead:
            return SendFrame(m, code, false, repeat);
        case LircModel::Repeat::Code:
            return SendRepeatCode(m, repeat);
    }
    return false;
}

// The bits of the frame at the start of `d`, read with the model's timings.
std::optional<uint64_t> ReadBits(const LircModel& m, const Durations& d) {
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
    return code;
}

// The model the first key's durations give, but for its gap: `gaps`
// receives the gap with a constant frame length and the plain one.
std::optional<LircModel> LircShape(const BitTiming& b, const ExportKey& firstKey, int64_t (&gaps)[2]) {
    if (b.OneMark <= 0 || b.OneSpace <= 0 || b.ZeroMark <= 0 || b.ZeroSpace <= 0) return std::nullopt;
    if (b.OneMark == b.ZeroMark && b.OneSpace == b.ZeroSpace) return std::nullopt;
    const Durations& first = firstKey.Once;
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
    // A header is a mark and a space: two marks in a row are no header lircd sends.
    if (m.header && (m.phead <= 0 || m.shead <= 0)) return std::nullopt;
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

    const Durations& repeat = firstKey.Repeat;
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
    gaps[0] = total;
    gaps[1] = -static_cast<int64_t>(first[pos + 1]) - lastBitSpace;
    return m;
}

// The code of the key when the model sends exactly its durations.
std::optional<uint64_t> LircCode(const LircModel& m, const ExportKey& key) {
    const auto code = ReadBits(m, key.Once);
    if (!code) return std::nullopt;
    SentCompare press(key.Once), held(key.Repeat);
    if (!Send(m, *code, press, held) || !press.Matches() || !held.Matches()) return std::nullopt;
    return code;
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
        // No level of a bi-phase frame is longer than two double-length halves.
        if (value == 0 || std::abs(value) % half != 0 || value > 4 * int64_t{half}) return false;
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

// The model the first key's durations give, but for its gap (see
// LircShape); `from` receives where a key's levels start, after its header.
std::optional<BiphaseModel> BiphaseShape(int32_t half, const ExportKey& firstKey, size_t& from, int64_t (&gaps)[2]) {
    BiphaseModel m;
    m.half = half;
    const Durations& first = firstKey.Once;
    if (first.size() < 3 || first[0] <= 0) return std::nullopt;
    from = 0;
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
    m.repeatFull = !firstKey.Repeat.empty();

    int64_t total = 0;
    for (size_t i = 0; i < length; ++i) total += std::abs(static_cast<int64_t>(first[i]));
    const int64_t lastSpace = lastZero ? ((m.mask & 1) ? 2 * half : half) : 0;
    gaps[0] = total;
    gaps[1] = trailing - lastSpace;
    return m;
}

// What irsimsend sends for one press of `code` and for one repeat.
bool SendBiphase(const BiphaseModel& m, uint64_t code, Durations& once, Durations& repeat) {
    for (int f = 0; f < m.frames; ++f)
        if (!SendBiphaseFrame(m, code, once)) return false;
    return !m.repeatFull || SendBiphaseFrame(m, code, repeat);
}

// The code of the key when the model sends exactly its durations.
std::optional<uint64_t> BiphaseCode(const BiphaseModel& m, size_t from, const ExportKey& key) {
    std::vector<bool> levels;
    int64_t trailing = 0;
    size_t length = 0;
    if (!ReadLevels(key.Once, from, m.half, levels, trailing, length)) return std::nullopt;
    if (m.plead && !levels.empty()) levels.erase(levels.begin());
    int count = 0;
    uint64_t mask = 0;
    bool lastZero = false;
    const auto code = ReadBiphaseBits(levels, count, mask, lastZero);
    if (!code || count != m.bitCount || mask != m.mask) return std::nullopt;
    Durations once, repeat;
    if (!SendBiphase(m, *code, once, repeat) || once != key.Once || repeat != key.Repeat) return std::nullopt;
    return code;
}

// A form lircd.conf may give the remote, with the codes of the keys that it
// has sent exactly so far.
struct LircForm {
    std::optional<LircModel> space;       // a pulse-distance or pulse-width remote,
    std::optional<BiphaseModel> biphase;  // or a bi-phase one
    size_t from = 0;                      // where a bi-phase key's levels start
    std::vector<uint64_t> codes;
};

// The forms the first key gives, in the order they are taken: pulse-distance
// before bi-phase, each with a constant frame length before a plain gap.
std::vector<LircForm> LircForms(const ExportDevice& device, const ExportKey& first) {
    std::vector<LircForm> forms;
    int64_t gaps[2] = {};
    if (device.Bits) {
        if (const auto m = LircShape(*device.Bits, first, gaps)) {
            for (int constLength = 1; constLength >= 0; --constLength) {
                const int64_t gap = gaps[constLength ? 0 : 1];
                if (!WithinModel(gap)) continue;
                LircForm& form = forms.emplace_back();
                form.space = *m;
                form.space->constLength = constLength == 1;
                form.space->gap = static_cast<int32_t>(gap);
            }
        }
    }
    size_t from = 0;
    if (device.HalfBit > 0) {
        if (const auto m = BiphaseShape(device.HalfBit, first, from, gaps)) {
            for (int constLength = 1; constLength >= 0; --constLength) {
                const int64_t gap = gaps[constLength ? 0 : 1];
                if (!WithinModel(gap)) continue;
                LircForm& form = forms.emplace_back();
                form.biphase = *m;
                form.biphase->constLength = constLength == 1;
                form.biphase->gap = static_cast<int32_t>(gap);
                form.from = from;
            }
        }
    }
    return forms;
}

std::optional<uint64_t> CodeIn(const LircForm& form, const ExportKey& key) {
    return form.space ? LircCode(*form.space, key) : BiphaseCode(*form.biphase, form.from, key);
}

// The durations of a key that the form sent, made again from its code.
void SendIn(const LircForm& form, uint64_t code, ExportKey& key) {
    if (form.space) {
        SentDurations once(key.Once), repeat(key.Repeat);
        Send(*form.space, code, once, repeat);
    } else {
        SendBiphase(*form.biphase, code, key.Once, key.Repeat);
    }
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

// The names of keys, one after another in one text: thousands of keys are
// kept without a string each.
class KeyNames {
public:
    void Add(const std::string& name) {
        text_ += name;
        ends_.push_back(text_.size());
    }
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string operator[](size_t i) const {
        const size_t from = i == 0 ? 0 : ends_[i - 1];
        return text_.substr(from, ends_[i] - from);
    }
    size_t TextSize() const { return text_.size(); }
    void clear() {
        text_.clear();
        ends_.clear();
    }

private:
    std::string text_;
    std::vector<size_t> ends_;
};

// The end of a parametric remote: its gap and repeats, carrier and the
// codes of the keys named.
void EndLircRemote(std::string& out, const ExportDevice& device, int32_t gap, int frames, const KeyNames& names,
                   const std::vector<uint64_t>& codes) {
    Line(out, "gap", std::to_string(gap));
    if (frames > 1) Line(out, "min_repeat", std::to_string(frames - 1));
    Line(out, "toggle_bit_mask", "0x0");
    Line(out, "frequency", std::to_string(device.Frequency));
    out += "\n  begin codes\n";
    // A line is its name and at most 24 characters more.
    out.reserve(out.size() + names.TextSize() + 24 * codes.size() + 32);
    for (size_t i = 0; i < codes.size(); ++i) {
        out += "    ";
        out += LircName(names[i]);
        out += ' ';
        AppendHexCode(out, codes[i]);
        out += '\n';
    }
    out += "  end codes\nend remote\n";
}

std::string LircParametric(const ExportDevice& device, const LircModel& m, const KeyNames& names,
                           const std::vector<uint64_t>& codes) {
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
    EndLircRemote(out, device, m.gap, m.frames, names, codes);
    return out;
}

std::string LircBiphase(const ExportDevice& device, const BiphaseModel& m, const KeyNames& names,
                        const std::vector<uint64_t>& codes) {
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
    EndLircRemote(out, device, m.gap, m.frames, names, codes);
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

// One entry of a Flipper file; `rawHead` is what a raw entry's lines say
// before its durations.
void AppendFlipperEntry(std::string& out, const ExportKey& key, const std::string& rawHead, Durations& joined,
                        LengthMemo<Decimal>& decimals) {
    out += "#\nname: ";
    out += FlipperName(key.Name);
    out += '\n';
    if (key.Flipper) {
        out += "type: parsed\nprotocol: " + key.Flipper->Protocol + "\naddress: " + FlipperBytes(key.Flipper->Address) +
               "\ncommand: " + FlipperBytes(key.Flipper->Command) + "\n";
        return;
    }
    out += rawHead;
    AppendLengths(out, Alternating(RawPart(key), joined), decimals);
    out += '\n';
}

// ---- Broadlink ----

// The learned-code packet of the durations, made in `packet`.
// The bytes of a length in a Broadlink packet: its ticks, a value above 255
// as 0x00 and two bytes big-endian.
struct TickBytes {
    uint8_t size = 0;
    uint8_t bytes[3] = {};
};

// False, with no packet, when its bytes do not fit its 16-bit length.
bool MakeBroadlinkPacket(std::vector<uint8_t>& packet, const Durations& durations, Durations& joined,
                         LengthMemo<TickBytes>& ticks) {
    const Durations& alternating = Alternating(durations, joined);
    // Three bytes at most a duration, and the head and tail.
    packet.resize(6 + 3 * alternating.size());
    packet[0] = 0x26;
    packet[1] = 0x00;
    uint8_t* at = packet.data() + 4;
    for (int32_t d : alternating) {
        const TickBytes& length = ticks.Of(d, [](int32_t value) {
            const double count = std::nearbyint(std::abs(static_cast<double>(value)) / kBroadlinkTick);
            const auto t = static_cast<unsigned>(std::clamp(count, 1.0, 65535.0));
            TickBytes made;
            if (t > 255) {
                made.bytes[made.size++] = 0x00;
                made.bytes[made.size++] = static_cast<uint8_t>(t >> 8);
            }
            made.bytes[made.size++] = static_cast<uint8_t>(t & 0xFF);
            return made;
        });
        std::memcpy(at, length.bytes, sizeof length.bytes);
        at += length.size;
    }
    packet.resize(static_cast<size_t>(at - packet.data()));
    const size_t length = packet.size() - 4;
    if (length > 0xFFFF) {
        packet.clear();
        return false;
    }
    packet[2] = static_cast<uint8_t>(length & 0xFF);
    packet[3] = static_cast<uint8_t>(length >> 8);
    packet.push_back(0x0D);
    packet.push_back(0x05);
    return true;
}

void AppendBase64(std::string& out, const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* at = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n =
            static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        at[0] = kAlphabet[(n >> 18) & 63];
        at[1] = kAlphabet[(n >> 12) & 63];
        at[2] = kAlphabet[(n >> 6) & 63];
        at[3] = kAlphabet[n & 63];
        at += 4;
    }
    if (i < bytes.size()) {
        // One or two bytes left: padded with '='.
        const bool two = i + 1 < bytes.size();
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 | (two ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0);
        at[0] = kAlphabet[(n >> 18) & 63];
        at[1] = kAlphabet[(n >> 12) & 63];
        at[2] = two ? kAlphabet[(n >> 6) & 63] : '=';
        at[3] = '=';
    }
}

// ---- Pronto ----

unsigned ProntoUnits(int32_t duration, double period) {
    const double units = std::nearbyint(std::abs(static_cast<double>(duration)) / period);
    return static_cast<unsigned>(std::clamp(units, 1.0, 65535.0));
}

// The four digits of a Pronto word.
struct HexWord {
    char digits[4] = {};
};

// The Pronto hex words of one key (without its name), appended; `units`
// are of the frequency's period.
void AppendProntoHex(std::string& out, const ExportKey& key, int32_t frequency, const std::string& rcProtocol,
                     LengthMemo<HexWord>& units) {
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
    const double period = word > 0 ? word * kProntoClockUnit : 1.0;
    // Pairs of a mark and a space; a part ending on a mark gets a space of
    // one carrier period.
    Durations joinedOnce, joinedRepeat;
    const Durations* oncePart = &Alternating(key.Once, joinedOnce);
    const Durations* repeatPart = &Alternating(key.Repeat, joinedRepeat);
    // A repeat part starting with a space (the gap before each repeat, which
    // no pair starts with): the once part and each repeat end with it.
    int64_t lead = 0;
    for (const int32_t d : key.Repeat) {
        if (d > 0) break;
        lead -= d;
    }
    if (lead > 0) {
        for (auto [part, made] : {std::pair{&oncePart, &joinedOnce}, std::pair{&repeatPart, &joinedRepeat}}) {
            if ((*part)->empty()) continue;
            if (*part != made) *made = **part;
            *part = made;
            if (made->back() < 0) {
                made->back() = static_cast<int32_t>(std::max<int64_t>(int64_t{made->back()} - lead, -INT32_MAX));
            } else {
                made->push_back(static_cast<int32_t>(-std::min<int64_t>(lead, INT32_MAX)));
            }
        }
    }
    const Durations& once = *oncePart;
    const Durations& repeat = *repeatPart;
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
            const HexWord& units4 = units.Of(d, [period](int32_t value) {
                HexWord made;
                PutHex4(made.digits, ProntoUnits(value, period));
                return made;
            });
            std::memcpy(at, units4.digits, 4);
            at += 4;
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

std::string WriteLircd(const ExportDevice& device) { return WriteExport(device, ExportFormat::Lircd, false); }

std::string WriteFlipper(const ExportDevice& device) { return WriteExport(device, ExportFormat::Flipper, false); }

std::vector<uint8_t> BroadlinkPacket(const std::vector<int32_t>& durations) {
    std::vector<uint8_t> packet;
    Durations joined;
    LengthMemo<TickBytes> ticks;
    if (!MakeBroadlinkPacket(packet, durations, joined, ticks))
        throw CapacityError("The Broadlink packet would pass 65535 bytes");
    return packet;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    AppendBase64(out, bytes);
    return out;
}

std::string WriteBroadlink(const ExportDevice& device, bool smartIr) {
    return WriteExport(device, ExportFormat::Broadlink, smartIr);
}

int ProntoFrequencyWord(int32_t frequency) {
    if (frequency <= 0) return 0;
    const double word = std::nearbyint(1e6 / (frequency * kProntoClockUnit));
    return static_cast<int>(std::min(word, 65535.0));
}

std::string WriteProntoHex(const ExportDevice& device) { return WriteExport(device, ExportFormat::ProntoHex, false); }

std::string WriteExport(const ExportDevice& device, ExportFormat format, bool smartIr) {
    std::string out;
    ExportWriter writer(device, format, smartIr, [&](std::string_view text) { out += text; });
    for (const ExportKey& key : device.Keys) writer.Add(key);
    writer.Finish();
    return out;
}

namespace {

// lircd.conf from keys as they come. The remote's forms are worked out from
// the first key, in the order they are taken; the first that sends every key
// so far is checked on each key as it comes, and a key it sends exactly is
// kept as its name and code. When it does not send a key, the next form that
// sends all the keys before takes over; when none is left the remote is raw
// and every key is kept whole, those before made again by the form that sent
// them.
class LircdRemote {
public:
    explicit LircdRemote(ExportDevice fields) : device_(std::move(fields)) {}

    void Add(const ExportKey& key) {
        if (whole_) {
            device_.Keys.push_back(key);
            return;
        }
        if (names_.empty() && DeviceTimes(device_)) forms_ = LircForms(device_, key);
        const bool times = KeyTimes(key);
        while (times && !forms_.empty()) {
            if (const auto code = CodeIn(forms_.front(), key)) {
                forms_.front().codes.push_back(*code);
                names_.Add(key.Name);
                return;
            }
            size_t next = 1;
            while (next < forms_.size() && !SendsAllSoFar(forms_[next])) ++next;
            if (next == forms_.size()) break;
            forms_.erase(forms_.begin(), forms_.begin() + static_cast<std::ptrdiff_t>(next));
        }
        KeepWhole(key);
    }

    std::string Finish() const {
        if (whole_ || forms_.empty()) return LircRaw(device_);
        const LircForm& form = forms_.front();
        return form.space ? LircParametric(device_, *form.space, names_, form.codes)
                          : LircBiphase(device_, *form.biphase, names_, form.codes);
    }

private:
    // Whether `form` sends the keys so far, as the first form sends them;
    // it gets their codes.
    bool SendsAllSoFar(LircForm& form) const {
        form.codes.clear();
        ExportKey sent;
        for (const uint64_t code : forms_.front().codes) {
            sent.Once.clear();
            sent.Repeat.clear();
            SendIn(forms_.front(), code, sent);
            const auto own = CodeIn(form, sent);
            if (!own) return false;
            form.codes.push_back(*own);
        }
        return true;
    }

    void KeepWhole(const ExportKey& key) {
        for (size_t i = 0; i < names_.size(); ++i) {
            ExportKey& sent = device_.Keys.emplace_back();
            sent.Name = names_[i];
            SendIn(forms_.front(), forms_.front().codes[i], sent);
        }
        device_.Keys.push_back(key);
        names_.clear();
        forms_.clear();
        whole_ = true;
    }

    ExportDevice device_;  // the fields, and the keys once they are kept whole
    std::vector<LircForm> forms_;
    KeyNames names_;  // of the keys the first form sends
    bool whole_ = false;
};

constexpr size_t kPiece = 1 << 16;  // the text handed on at a time

ExportDevice FieldsOf(const ExportDevice& device) {
    ExportDevice fields;
    fields.Manufacturer = device.Manufacturer;
    fields.Model = device.Model;
    fields.Type = device.Type;
    fields.Frequency = device.Frequency;
    fields.RcProtocol = device.RcProtocol;
    fields.Bits = device.Bits;
    fields.HalfBit = device.HalfBit;
    return fields;
}

}  // namespace

class ExportWriter::Impl {
public:
    Impl(const ExportDevice& device, ExportFormat format, bool smartIr, Sink sink)
        : device_(FieldsOf(device)), format_(format), smartIr_(smartIr), sink_(std::move(sink)) {
        switch (format_) {
            case ExportFormat::Lircd:
                lircd_.emplace(device_);
                break;
            case ExportFormat::Flipper:
                text_ = "Filetype: IR signals file\nVersion: 1\n";
                rawHead_ =
                    "type: raw\nfrequency: " + std::to_string(device_.Frequency) + "\nduty_cycle: 0.330000\ndata:";
                break;
            case ExportFormat::Broadlink:
                if (smartIr_)
                    text_ = "{\n  \"manufacturer\": " + JsonString(Utf8(device_.Manufacturer)) +
                            ",\n  \"supportedModels\": [" + JsonString(Utf8(device_.Model)) +
                            "],\n  \"supportedController\": \"Broadlink\",\n" +
                            "  \"commandsEncoding\": \"Base64\",\n  \"commands\": {";
                break;
            case ExportFormat::ProntoHex:
                break;
        }
    }

    void Add(const ExportKey& key) {
        switch (format_) {
            case ExportFormat::Lircd:
                lircd_->Add(key);
                break;
            case ExportFormat::Flipper:
                AppendFlipperEntry(text_, key, rawHead_, joined_, decimals_);
                break;
            case ExportFormat::Broadlink:
                if (!MakeBroadlinkPacket(packet_, RawPart(key), joined_, ticks_))
                    throw CapacityError("The Broadlink packet would pass 65535 bytes for the key " + key.Name +
                                        "; the run stops");
                if (smartIr_) {
                    text_ += keys_ ? ",\n    " : "\n    ";
                    text_ += JsonString(Utf8(key.Name));
                    text_ += ": \"";
                    AppendBase64(text_, packet_);
                    text_ += '"';
                } else {
                    text_ += LineName(key.Name);
                    text_ += ": ";
                    AppendBase64(text_, packet_);
                    text_ += '\n';
                }
                break;
            case ExportFormat::ProntoHex:
                text_ += LineName(key.Name);
                text_ += ": ";
                AppendProntoHex(text_, key, device_.Frequency, device_.RcProtocol, words_);
                text_ += '\n';
                break;
        }
        ++keys_;
        if (text_.size() >= kPiece) {
            sink_(text_);
            text_.clear();
        }
    }

    void Finish() {
        if (format_ == ExportFormat::Lircd) text_ = lircd_->Finish();
        if (format_ == ExportFormat::Broadlink && smartIr_) text_ += "\n  }\n}\n";
        if (!text_.empty()) sink_(text_);
        text_.clear();
    }

private:
    ExportDevice device_;  // everything but the keys
    ExportFormat format_;
    bool smartIr_;
    Sink sink_;
    std::optional<LircdRemote> lircd_;
    std::string rawHead_;  // the lines of a raw Flipper entry before its durations
    std::string text_;     // not handed on yet
    size_t keys_ = 0;
    Durations joined_;              // room for a key's durations, joined
    std::vector<uint8_t> packet_;   // room for a Broadlink packet
    LengthMemo<Decimal> decimals_;  // of the Flipper's lengths
    LengthMemo<TickBytes> ticks_;   // of the Broadlink packets' lengths
    LengthMemo<HexWord> words_;     // of the Pronto words of lengths
};

ExportWriter::ExportWriter(const ExportDevice& device, ExportFormat format, bool smartIr, Sink sink)
    : impl_(std::make_unique<Impl>(device, format, smartIr, std::move(sink))) {}

ExportWriter::~ExportWriter() = default;

void ExportWriter::Add(const ExportKey& key) { impl_->Add(key); }

void ExportWriter::Finish() { impl_->Finish(); }

}  // namespace corvale
