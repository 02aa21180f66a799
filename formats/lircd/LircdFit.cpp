#include "formats/lircd/LircdFit.h"

#include <algorithm>
#include <cstdlib>

namespace corvale::lircd {

namespace {

using Durations = std::vector<int32_t>;

// The longest duration the lircd.conf models take (about 268 s): a few of
// them add up without overflow.
constexpr int32_t kMaxModelTime = 1 << 28;

bool WithinModel(int64_t value) { return value > 0 && value <= kMaxModelTime; }

// Whether every duration of the key is short enough for the models' sums.
bool KeyTimes(const KeySignal& key) {
    for (const Durations* part : {&key.Once, &key.Repeat})
        for (int32_t d : *part)
            if (d == 0 || d > kMaxModelTime || d < -kMaxModelTime) return false;
    return true;
}

// The same of the device's timings.
bool DeviceTimes(const KeyRemote& device) {
    if (device.Bits) {
        const BitTiming& b = *device.Bits;
        for (int32_t t : {b.OneMark, b.OneSpace, b.ZeroMark, b.ZeroSpace})
            if (!WithinModel(t)) return false;
    }
    return device.HalfBit == 0 || WithinModel(device.HalfBit);
}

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
        // lircd leaves the header out of the constant length of a remote
        // that repeats without it, in the first frame too.
        if (m.constLength && (m.repeat == LircModel::Repeat::NoHead || m.headOutside)) out.StartFrame();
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

// What the remote sends after the first frame while the key is held.
template <typename Sent>
bool SendAgain(const LircModel& m, uint64_t code, Sent& out) {
    switch (m.repeat) {
        case LircModel::Repeat::None:
        case LircModel::Repeat::Full:
            return SendFrame(m, code, true, out);
        case LircModel::Repeat::NoHead:
            return SendFrame(m, code, false, out);
        case LircModel::Repeat::Code:
            return SendRepeatCode(m, out);
    }
    return false;
}

// What irsimsend sends for one press of `code` (the first frame and
// min_repeat repeats) and for one repeat. A button of a second code sends it
// held, a frame after the first: a press of one frame only.
template <typename Sent>
bool Send(const LircModel& m, LircCodes code, Sent& once, Sent& repeat) {
    if (!SendFrame(m, code.code, true, once)) return false;
    if (code.held != code.code && (m.frames > 1 || m.repeat == LircModel::Repeat::None)) return false;
    for (int i = 1; i < m.frames; ++i)
        if (!SendAgain(m, code.code, once)) return false;
    return m.repeat == LircModel::Repeat::None || SendAgain(m, code.held, repeat);
}

// The bits of the frame at the start of `d`, read with the model's timings.
std::optional<uint64_t> ReadBits(const LircModel& m, const Durations& d, bool withHeader = true) {
    size_t pos = 0;
    if (m.header && withHeader) {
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
std::optional<LircModel> LircShape(const BitTiming& b, const KeySignal& firstKey, int64_t (&gaps)[2]) {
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
    // The press: the first frame, then what a held key sends, min_repeat times.
    const size_t again = repeat.empty() ? frameLength : repeat.size();
    if ((first.size() - frameLength) % again != 0) return std::nullopt;
    m.frames = static_cast<int>(1 + (first.size() - frameLength) / again);

    int64_t total = 0;
    for (size_t i = 0; i < frameLength; ++i) total += std::abs(static_cast<int64_t>(first[i]));
    if (m.repeat == LircModel::Repeat::NoHead) total -= m.phead + int64_t{m.shead};
    int32_t lastBitSpace = 0;
    if (!m.ptrail) lastBitSpace = first[pos] == b.OneMark ? b.OneSpace : b.ZeroSpace;
    gaps[0] = total;
    gaps[1] = -static_cast<int64_t>(first[pos + 1]) - lastBitSpace;
    return m;
}

// The codes of the key when the model sends exactly its durations.
std::optional<LircCodes> LircCode(const LircModel& m, const KeySignal& key) {
    const auto code = ReadBits(m, key.Once);
    if (!code) return std::nullopt;
    LircCodes codes{*code, *code};
    // Held frames of a code of their own: the button's second code.
    if (m.frames == 1 && (m.repeat == LircModel::Repeat::Full || m.repeat == LircModel::Repeat::NoHead))
        if (const auto held = ReadBits(m, key.Repeat, m.repeat == LircModel::Repeat::Full)) codes.held = *held;
    SentCompare press(key.Once), held(key.Repeat);
    if (!Send(m, codes, press, held) || !press.Matches() || !held.Matches()) return std::nullopt;
    return codes;
}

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
std::optional<BiphaseModel> BiphaseShape(int32_t half, const KeySignal& firstKey, size_t& from, int64_t (&gaps)[2]) {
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
std::optional<uint64_t> BiphaseCode(const BiphaseModel& m, size_t from, const KeySignal& key) {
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

// The forms the first key gives, in the order they are taken: pulse-distance
// before bi-phase, each with a constant frame length before a plain gap.
std::vector<LircForm> LircForms(const KeyRemote& device, const KeySignal& first) {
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
            // A repeat code after a frame whose constant length leaves its
            // header out: NO_HEAD_REP.
            const int64_t gap = gaps[0] - m->phead - int64_t{m->shead};
            if (m->header && m->repeat == LircModel::Repeat::Code && WithinModel(gap)) {
                LircForm& form = forms.emplace_back();
                form.space = *m;
                form.space->constLength = true;
                form.space->headOutside = true;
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

std::optional<LircCodes> CodeIn(const LircForm& form, const KeySignal& key) {
    if (form.space) return LircCode(*form.space, key);
    const auto code = BiphaseCode(*form.biphase, form.from, key);
    if (!code) return std::nullopt;
    return LircCodes{*code, *code};
}

// The durations of a key that the form sent, made again from its codes.
void SendIn(const LircForm& form, LircCodes code, KeySignal& key) {
    if (form.space) {
        SentDurations once(key.Once), repeat(key.Repeat);
        Send(*form.space, code, once, repeat);
    } else {
        SendBiphase(*form.biphase, code.code, key.Once, key.Repeat);
    }
}

}  // namespace

RemoteFit::RemoteFit(const KeyRemote& remote) {
    device_.Manufacturer = remote.Manufacturer;
    device_.Model = remote.Model;
    device_.Type = remote.Type;
    device_.Frequency = remote.Frequency;
    device_.Short = remote.Short;
    device_.Bits = remote.Bits;
    device_.HalfBit = remote.HalfBit;
}

void RemoteFit::Add(const KeySignal& key) {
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

// Whether `form` sends the keys so far, as the first form sends them; it
// gets their codes.
bool RemoteFit::SendsAllSoFar(LircForm& form) const {
    form.codes.clear();
    KeySignal sent;
    for (const LircCodes code : forms_.front().codes) {
        sent.Once.clear();
        sent.Repeat.clear();
        SendIn(forms_.front(), code, sent);
        const auto own = CodeIn(form, sent);
        if (!own) return false;
        form.codes.push_back(*own);
    }
    return true;
}

void RemoteFit::KeepWhole(const KeySignal& key) {
    for (size_t i = 0; i < names_.size(); ++i) {
        KeySignal& sent = device_.Keys.emplace_back();
        sent.Name = names_[i];
        SendIn(forms_.front(), forms_.front().codes[i], sent);
    }
    device_.Keys.push_back(key);
    names_.clear();
    forms_.clear();
    whole_ = true;
}

}  // namespace corvale::lircd
