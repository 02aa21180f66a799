#include <bit>
#include <optional>

#include "defs/DeviceText.h"
#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/lircd/Lircd.h"
#include "formats/lircd/LircdRemote.h"

namespace corvale {

namespace {

using formats::Lower;
using formats::Shown;
using formats::WordViews;

constexpr int kMaxDataBits = 62;  // two fields of 31 bits: the device and function codes
constexpr int kMaxFieldBits = 16;

struct Pair {
    int64_t pulse = 0, space = 0;
    bool Given() const { return pulse != 0 || space != 0; }
};

using lircd::Remote;

// A number of lircd.conf, as LIRC reads every number of it (codes, timings
// and raw durations alike): decimal, hexadecimal after 0x, octal after a
// leading 0 ("061" is 49).
bool ReadNumber(std::string_view word, uint64_t& value, uint64_t max = UINT64_MAX) {
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return formats::ParseUnsigned(word.substr(2), max, value, 16);
    if (word.size() > 1 && word[0] == '0') return formats::ParseUnsigned(word.substr(1), max, value, 8);
    return formats::ParseUnsigned(word, max, value);
}

// What a message adds to a word that is no number because of its leading 0.
std::string OctalNote(std::string_view word) {
    const bool octal = word.size() > 1 && word[0] == '0' && word[1] != 'x' && word[1] != 'X';
    return octal ? " (a number with a leading 0 is octal to LIRC)" : "";
}

class Problem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

uint64_t Number(const Remote& r, const std::string& key, size_t index = 0, uint64_t fallback = 0) {
    const std::vector<std::string>* words = r.Parameter(key);
    if (words == nullptr || words->size() <= index) return fallback;
    uint64_t v = 0;
    if (!ReadNumber((*words)[index], v))
        throw Problem("its " + key + " \"" + Shown((*words)[index]) + "\" is not a number" +
                      OctalNote((*words)[index]));
    return v;
}

int64_t Duration(const Remote& r, const std::string& key, size_t index = 0) {
    const uint64_t v = Number(r, key, index);
    if (v > static_cast<uint64_t>(kMaxDuration))
        throw Problem("its " + key + " of " + std::to_string(v) + " us is longer than " + std::to_string(kMaxDuration));
    return static_cast<int64_t>(v);
}

Pair ReadPair(const Remote& r, const std::string& key) { return Pair{Duration(r, key, 0), Duration(r, key, 1)}; }

// Builds the form of one remote: items in the order they are sent.
class FormBuilder {
public:
    FormBuilder(bool biphase, bool lsbFirst, Pair one, Pair zero, uint64_t doubled, int totalBits)
        : biphase_(biphase), lsb_(lsbFirst), one_(one), zero_(zero), doubled_(doubled), total_(totalBits) {}

    void Raw(std::initializer_list<int64_t> durations) {
        for (int64_t d : durations)
            if (d != 0) raw_.push_back(d);
    }
    // Constant bits: `position` is the place of the field's lowest bit in
    // the whole code, for the double-length bits.
    void Constant(uint64_t value, int bits, int position) {
        int sent = 0;
        while (sent < bits) {
            const int i = lsb_ ? sent : bits - 1 - sent;  // the bit that goes out next
            if (Doubled(position + i)) {
                const bool bit = (value >> i) & 1;
                const Pair p = bit ? one_ : zero_;
                if (bit && biphase_)
                    Raw({-2 * p.space, 2 * p.pulse});
                else
                    Raw({2 * p.pulse, -2 * p.space});
                ++sent;
                continue;
            }
            // A run of ordinary bits as one field of at most 16 bits.
            int n = 0;
            while (sent + n < bits && n < kMaxFieldBits && !Doubled(position + (lsb_ ? sent + n : bits - 1 - sent - n)))
                ++n;
            const int low = lsb_ ? sent : bits - sent - n;
            Flush();
            items_.push_back(FieldItem(std::to_string((value >> low) & ((uint64_t{1} << n) - 1)), n));
            sent += n;
        }
    }
    void Field(const std::string& label, int bits, int position) {
        for (int i = 0; i < bits; ++i)
            if (Doubled(position + i)) throw Problem("a double-length bit (rc6_mask) falls among the key's own bits");
        Flush();
        items_.push_back(FieldItem(label, bits));
    }
    void Gap(int64_t gap, bool constLength, const char* label = "G") {
        if (gap == 0) return;
        if (!constLength) {
            Raw({-gap});
            return;
        }
        // The empty raw item keeps a trailing space, which the gap joins.
        raw_.push_back(0);
        Flush();
        items_.push_back(label);
    }
    void Label(const std::string& label) {
        Flush();
        items_.push_back(label);
    }
    std::string Take() {
        Flush();
        std::string out;
        for (const auto& item : items_) out += (out.empty() ? "" : ",") + item;
        items_.clear();
        return out;
    }

private:
    bool Doubled(int positionFromLow) const {
        return positionFromLow < 64 && (doubled_ >> positionFromLow) & 1 && positionFromLow < total_;
    }
    void Flush() {
        if (raw_.empty()) return;
        items_.push_back(RawList(raw_));
        raw_.clear();
    }

    bool biphase_, lsb_;
    Pair one_, zero_;
    uint64_t doubled_;
    int total_;
    std::vector<int64_t> raw_;
    std::vector<std::string> items_;
};

uint64_t Mask(int bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Shifts that leave nothing of a 64-bit value when moved all the way out.
uint64_t ShiftLeft(uint64_t v, int n) { return n >= 64 ? 0 : v << n; }
uint64_t ShiftRight(uint64_t v, int n) { return n >= 64 ? 0 : v >> n; }

// The learned keys of a raw_codes remote: each signal, its gap, repeated.
void RawRemote(const Remote& r, KeyRemote& out, int32_t frequency, uint64_t minRepeat) {
    const int64_t gap = Duration(r, "gap");
    const bool constLength = r.Has(lircd::kConstLength);
    // Held, a raw remote with a repeat code sends as many of the raw code's
    // own durations as the repeat code has (but its last space), then a gap
    // timed as after the repeat code: lircd builds the repeat code and sends
    // the raw code's values in its place.
    std::vector<int64_t> repeatCode;
    int64_t repeatSum = 0;
    if (const Pair repeat = ReadPair(r, "repeat"); repeat.pulse > 0 && repeat.space > 0) {
        auto add = [&](int64_t d) {
            if (d == 0) return;
            if (!repeatCode.empty() && (repeatCode.back() < 0) == (d < 0))
                repeatCode.back() += d;
            else
                repeatCode.push_back(d);
        };
        const Pair header = ReadPair(r, "header");
        if (r.Has(lircd::kRepeatHeader) && header.pulse > 0 && header.space > 0) {
            add(header.pulse);
            add(-header.space);
        }
        for (const int64_t d : {Duration(r, "plead"), repeat.pulse, -repeat.space, Duration(r, "ptrail")}) add(d);
        if (repeatCode.back() < 0) repeatCode.pop_back();
        for (const int64_t d : repeatCode) repeatSum += std::abs(d);
    }
    for (const auto& [name, signal] : r.raw) {
        std::vector<int32_t> frame;
        int64_t sum = 0;
        for (size_t i = 0; i < signal.size(); ++i) {
            if (signal[i] > kMaxDuration)
                throw Problem("the button " + Shown(name) + " has a duration over " + std::to_string(kMaxDuration) +
                              " us");
            frame.push_back(static_cast<int32_t>(i % 2 == 0 ? signal[i] : -signal[i]));
            sum += signal[i];
        }
        const int64_t space = constLength ? gap - sum : gap;
        if (space > 0) {
            if (!frame.empty() && frame.back() < 0)
                frame.back() = static_cast<int32_t>(frame.back() - space);
            else
                frame.push_back(static_cast<int32_t>(-space));
        }
        KeySignal key;
        key.Name = name;
        key.Frequency = frequency;
        key.Repeat = frame;
        if (!repeatCode.empty()) {
            // A raw code shorter than the repeat code sends nothing more.
            key.Repeat.clear();
            const int64_t after = constLength ? gap - repeatSum : gap;
            if (signal.size() >= repeatCode.size() && after > 0) {
                key.Repeat.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(repeatCode.size()));
                key.Repeat.push_back(static_cast<int32_t>(-after));
            }
        }
        key.Once = frame;
        for (uint64_t i = 0; i < minRepeat && key.Once.size() + key.Repeat.size() <= kMaxKeyDurations; ++i)
            key.Once.insert(key.Once.end(), key.Repeat.begin(), key.Repeat.end());
        if (key.Once.size() + key.Repeat.size() > kMaxKeyDurations)
            throw Problem("the button " + Shown(name) + " would have more than the " +
                          std::to_string(kMaxKeyDurations) + " durations a code can hold");
        out.Keys.push_back(std::move(key));
    }
}

KeyRemote Convert(const Remote& r, const std::string& path, ImportMessages& messages) {
    KeyRemote out;
    formats::HeaderFromPath(path, out);
    out.Model = r.name;
    out.Source = "lircd.conf";
    if (!r.unknownFlag.empty()) {
        // lircd reads these encodings but sends nothing of them.
        const bool unsent = r.unknownFlag == "GRUNDIG" || r.unknownFlag == "BO" || r.unknownFlag == "SERIAL";
        throw Problem("its flag " + Shown(r.unknownFlag) + " is an encoding Corvale cannot express" +
                      (unsent ? ", and lircd sends nothing of it either" : ""));
    }
    // LIRC itself takes a frequency of 0 as its default carrier.
    uint64_t frequency = Number(r, "frequency", 0, 38000);
    if (frequency == 0) frequency = 38000;
    if (!CarrierInRange(static_cast<int64_t>(std::min<uint64_t>(frequency, INT64_MAX))))
        throw Problem("its frequency of " + std::to_string(frequency) + " Hz is not " + CarrierRange());
    const uint64_t minRepeat = std::min<uint64_t>(Number(r, "min_repeat"), 1000);
    if (r.rawSection || r.Has(lircd::kRawCodes)) {
        RawRemote(r, out, static_cast<int32_t>(frequency), minRepeat);
        return out;
    }

    const bool biphase = r.Has(lircd::kRc5) || r.Has(lircd::kShiftEnc) || r.Has(lircd::kRc6);
    const bool spaceFirst = r.Has(lircd::kSpaceFirst);
    const Pair one = ReadPair(r, "one"), zero = ReadPair(r, "zero");
    if (!one.Given() && !zero.Given()) throw Problem("it has no IR timing (one and zero are 0)");
    if (one.pulse == 0 || one.space == 0 || zero.pulse == 0 || zero.space == 0)
        throw Problem(
            "a one or zero of zero length is an encoding Corvale cannot express, and what lircd sends of it does not "
            "follow the codes");
    const int bits = static_cast<int>(std::min<uint64_t>(Number(r, "bits"), 1000));
    const int preBits = static_cast<int>(std::min<uint64_t>(Number(r, "pre_data_bits"), 1000));
    const int postBits = static_cast<int>(std::min<uint64_t>(Number(r, "post_data_bits"), 1000));
    if (bits < 1 || bits > kMaxDataBits) throw Problem("its " + std::to_string(bits) + " bits are not 1 to 62");
    if (preBits > 64 || postBits > 64 || preBits + bits + postBits > 128)
        throw Problem("its pre_data_bits and post_data_bits are more than 64 each");
    const int total = preBits + bits + postBits;
    const bool lsb = r.Has(lircd::kReverse);
    const bool constLength = r.Has(lircd::kConstLength);

    // The toggle bits of one press, over pre data, data and post data.
    uint64_t toggle = Number(r, "toggle_bit_mask");
    for (const char* key : {"toggle_bit", "repeat_bit"}) {
        const uint64_t bit = Number(r, key);
        if (bit > 0 && bit <= static_cast<uint64_t>(total) && total <= 64) toggle |= uint64_t{1} << (total - bit);
    }
    if (total > 64 && toggle != 0) throw Problem("a toggle over more than 64 bits cannot be expressed");
    // With REVERSE lircd sends pre data, data and post data each from its
    // lowest bit, yet reads toggle_bit_mask and rc6_mask as the places of the
    // bits in the order sent (the first sent the highest): their places in
    // the code's value.
    auto valuePlaces = [&](uint64_t mask) {
        if (!lsb || total > 64) return mask;
        uint64_t places = 0;
        for (int p = 0; p < total; ++p) {
            if (((mask >> p) & 1) == 0) continue;
            const int i = total - 1 - p;  // sent i-th
            const int at = i < preBits          ? bits + postBits + i
                           : i < preBits + bits ? postBits + i - preBits
                                                : i - preBits - bits;
            places |= uint64_t{1} << at;
        }
        return places;
    };
    if (lsb && (toggle & (toggle - 1)) != 0)
        throw Problem("its toggle_bit_mask of several bits with REVERSE is a feature Corvale cannot express");
    toggle = valuePlaces(toggle);
    const uint64_t pre = Number(r, "pre_data") & Mask(preBits), post = Number(r, "post_data") & Mask(postBits);
    uint64_t sentPre = pre, sentPost = post;
    bool firstCode = true;
    // The data bits a code sends.
    auto sentCode = [&](const std::string& word, const std::string& button) {
        uint64_t code = 0;
        if (!ReadNumber(word, code))
            throw Problem("the code \"" + Shown(word) + "\" of " + Shown(button) + " is not a number" +
                          OctalNote(word));
        code &= Mask(bits);
        if (toggle != 0) {
            const uint64_t whole = ShiftLeft(pre, bits + postBits) | (code << postBits) | post;
            // What LIRC sends for one press: a single toggle bit set, the
            // bits of a wider mask turned over.
            const bool single = (toggle & (toggle - 1)) == 0;
            const uint64_t sent = single ? whole | toggle : whole ^ toggle;
            const uint64_t p = ShiftRight(sent, bits + postBits) & Mask(preBits), q = sent & Mask(postBits);
            if (!firstCode && (p != sentPre || q != sentPost))
                throw Problem("its toggle changes the pre or post data from key to key");
            sentPre = p;
            sentPost = q;
            code = (sent >> postBits) & Mask(bits);
        }
        firstCode = false;
        return code;
    };
    // A button of several codes sends them in turn, a frame each, while it
    // is held (a repeat code takes the place of all but the first): the
    // frames after the first send `held`.
    std::vector<uint64_t> data, held;
    const bool hasRepeatCode = ReadPair(r, "repeat").pulse > 0 && ReadPair(r, "repeat").space > 0;
    bool split = false;  // some button's frames send different codes
    // Held, the frames after the first turn over the bits of repeat_mask,
    // and every other one those of toggle_mask.
    const uint64_t heldMask = hasRepeatCode ? 0 : (Number(r, "repeat_mask") ^ Number(r, "toggle_mask")) & Mask(bits);
    if (heldMask != 0 && minRepeat > 0)
        throw Problem("its repeat_mask or toggle_mask with min_repeat is a feature Corvale cannot express");
    for (const lircd::Remote::Code& c : r.codes) {
        data.push_back(sentCode(c.code, c.button));
        uint64_t next = data.back();
        if (!c.second.empty() && !hasRepeatCode) {
            if (minRepeat > 0)
                messages.Add(c.line, "the button " + Shown(c.button) +
                                         " sends its codes in turn, which Corvale cannot express with min_repeat; "
                                         "only its first code is kept");
            else
                next = sentCode(c.second, c.button);
        }
        held.push_back(next ^ heldMask);
        split = split || held.back() != data.back();
    }

    // lircd sends the pre and post pairs only around pre and post data.
    const Pair header = ReadPair(r, "header"), prePair = preBits > 0 ? ReadPair(r, "pre") : Pair{},
               postPair = postBits > 0 ? ReadPair(r, "post") : Pair{}, foot = ReadPair(r, "foot"),
               given = ReadPair(r, "repeat");
    // lircd sends a repeat code only of a mark and a space.
    const Pair repeat = given.pulse > 0 && given.space > 0 ? given : Pair{};
    const int64_t plead = Duration(r, "plead"), ptrail = Duration(r, "ptrail"), gap = Duration(r, "gap");
    // A repeat code's frames end with their own gap when one is given.
    const int64_t repeatGap = repeat.Given() && Duration(r, "repeat_gap") != 0 ? Duration(r, "repeat_gap") : 0;
    uint64_t doubled = r.Has(lircd::kRc6) ? Number(r, "rc6_mask") : 0;
    // Without an rc6_mask LIRC doubles the RC6 toggle bit (toggle_bit or its
    // older name repeat_bit), as the RC6 trailer bit is.
    if (r.Has(lircd::kRc6) && doubled == 0 && total <= 64)
        for (const char* key : {"toggle_bit", "repeat_bit"})
            if (const uint64_t bit = Number(r, key); bit > 0 && bit <= static_cast<uint64_t>(total))
                doubled = uint64_t{1} << (total - bit);
    doubled = valuePlaces(doubled);
    int lowBits = std::min(bits, 31), highBits = bits - lowBits;
    // A double-length bit among the key's own bits (RC6's toggle bit) is sent
    // as a constant between the bits above it (D) and those below (F).
    int middle = 0;
    uint64_t middleBit = 0;
    bool middleVaries = false;  // from key to key: each key gives it (X, held Y)
    if (const uint64_t inData = ShiftRight(doubled, postBits) & Mask(bits); inData != 0) {
        if ((inData & (inData - 1)) != 0)
            throw Problem("more than one double-length bit (rc6_mask) falls among the key's own bits");
        lowBits = std::countr_zero(inData);
        middle = 1;
        highBits = bits - 1 - lowBits;
        if (lowBits > 31 || highBits > 31)
            throw Problem("a double-length bit (rc6_mask) leaves more than 31 of the key's bits on one side");
        middleBit = data.empty() ? 0 : (data[0] >> lowBits) & 1;
        for (const std::vector<uint64_t>* codes : {&data, &held})
            for (const uint64_t v : *codes) middleVaries = middleVaries || ((v >> lowBits) & 1) != middleBit;
    }
    // The double-length bit of a code, when it changes: raw data.
    auto middleOf = [&](uint64_t code) {
        const bool bit = (code >> lowBits) & 1;
        const Pair p = bit ? one : zero;
        return bit && biphase ? RawList(std::vector<int64_t>{-2 * p.space, 2 * p.pulse})
                              : RawList(std::vector<int64_t>{2 * p.pulse, -2 * p.space});
    };

    // Without CONST_LENGTH the gap takes the place of a trailing space: the
    // space a frame ends with, -1 when it is the key's own last bit's.
    // The space a bit ends with; `at` its place in the code, for a double-length bit.
    auto spaceOf = [&](bool bit, int at) -> int64_t {
        const int64_t space = spaceFirst ? 0 : bit ? (biphase ? 0 : one.space) : zero.space;
        return at < 64 && at < total && ((doubled >> at) & 1) ? 2 * space : space;
    };
    auto trailing = [&](bool withFoot) -> int64_t {
        if (ptrail != 0 || (withFoot && foot.pulse != 0)) return 0;
        if (withFoot && foot.space != 0) return foot.space;
        if (postPair.Given()) return postPair.space;
        if (postBits > 0) {
            const int last = lsb ? postBits - 1 : 0;
            return spaceOf((sentPost >> last) & 1, last);
        }
        return -1;
    };
    FormBuilder b(biphase, lsb, one, zero, doubled, total);
    bool perKeyGap = false, perKeyGapAgain = false;
    // With NO_HEAD_REP lircd leaves the header out of the constant length of
    // the first frame too, as though it had none.
    const bool headOutside = constLength && r.Has(lircd::kNoHeadRep) && header.Given();
    // The first frame's end has labels of its own where a frame held ends
    // otherwise: K its constant length, T its gap; those held G and U.
    const char* const firstExtent = headOutside || (split && constLength) ? "K" : "G";
    auto endFrame = [&](bool withFoot, bool first) {
        const int64_t space = constLength ? 0 : trailing(withFoot);
        if (space < 0) {
            (first || !split ? perKeyGap : perKeyGapAgain) = true;
            b.Label(first || !split ? "T" : "U");
        } else {
            b.Gap(std::max<int64_t>(gap - space, 0), constLength, first ? firstExtent : "G");
        }
    };
    auto frame = [&](bool withHeader, bool withFoot, bool first) {
        if (withHeader) b.Raw({header.pulse, -header.space});
        b.Raw({plead});
        b.Constant(sentPre, preBits, bits + postBits);
        b.Raw({prePair.pulse, -prePair.space});
        const int highAt = postBits + lowBits + middle;
        if (highBits > 0 && !lsb) b.Field("D", highBits, highAt);
        auto middleItem = [&] {
            if (middleVaries)
                b.Label(first || !split ? "X" : "Y");
            else
                b.Constant(middleBit, 1, postBits + lowBits);
        };
        if (middle != 0 && !lsb) middleItem();
        if (lowBits > 0) b.Field("F", lowBits, postBits);
        if (middle != 0 && lsb) middleItem();
        if (highBits > 0 && lsb) b.Field("D", highBits, highAt);
        b.Raw({postPair.pulse, -postPair.space});
        b.Constant(sentPost, postBits, 0);
        b.Raw({ptrail});
        if (withFoot) b.Raw({-foot.space, foot.pulse});
        endFrame(withFoot, first);
    };
    auto repeatFrame = [&] {
        if (repeat.Given()) {
            if (r.Has(lircd::kRepeatHeader)) b.Raw({header.pulse, -header.space});
            b.Raw({plead, repeat.pulse, -repeat.space, ptrail});
            // A repeat_gap follows the repeat code as a plain gap, CONST_LENGTH or not.
            const bool constant = constLength && repeatGap == 0;
            const int64_t space = constant || ptrail != 0 ? 0 : repeat.space;
            b.Gap(std::max<int64_t>((repeatGap != 0 ? repeatGap : gap) - space, 0), constant, "H");
        } else {
            frame(!r.Has(lircd::kNoHeadRep), !r.Has(lircd::kNoFootRep), false);
        }
    };
    frame(true, true, true);
    const std::string first = b.Take();
    repeatFrame();
    const std::string again = b.Take();
    std::string once = first;
    for (uint64_t i = 0; i < minRepeat; ++i) once += "," + again;
    // An upper bound of the durations of a key: two per bit and per raw number.
    auto count = [](const std::string& form) {
        size_t n = 0;
        for (size_t i = 0; i < form.size(); ++i)
            if (form[i] == ' ' || form[i] == '[' || form[i] == ',') ++n;
        return n;
    };
    if (2 * (total + 8) * (minRepeat + 2) > kMaxKeyDurations || count(once) + count(again) > kMaxKeyDurations)
        throw Problem("its keys would have more than the " + std::to_string(kMaxKeyDurations) +
                      " durations a code can hold");

    // lircd sends a frame of CONST_LENGTH only when it is shorter than the
    // gap; a key it does not send is left out.
    auto fieldTime = [&](uint64_t value, int n, int position) {
        int64_t t = 0;
        for (int i = 0; i < n; ++i) {
            const Pair p = (value >> i) & 1 ? one : zero;
            const int at = position + i;
            t += (p.pulse + p.space) * (at < 64 && at < total && ((doubled >> at) & 1) ? 2 : 1);
        }
        return t;
    };
    auto frameTime = [&](uint64_t code, bool withHeader, bool withFoot) {
        return (withHeader ? header.pulse + header.space : 0) + plead + fieldTime(sentPre, preBits, bits + postBits) +
               prePair.pulse + prePair.space + fieldTime(code, bits, postBits) + postPair.pulse + postPair.space +
               fieldTime(sentPost, postBits, 0) + ptrail + (withFoot ? foot.pulse + foot.space : 0);
    };
    // lircd sends no space before a frame's first mark and leaves it out of
    // the constant length: the space of a bi-phase 1 without a header or
    // plead before it. `withHeader`: whether the frame has the header.
    auto leadOf = [&](uint64_t code, bool withHeader) -> int64_t {
        if (!(biphase || spaceFirst) || (withHeader && header.Given()) || plead != 0) return 0;
        const bool inPre = preBits > 0;
        const int n = inPre ? preBits : bits, index = lsb ? 0 : n - 1,
                  at = (inPre ? bits + postBits : postBits) + index;
        const bool bit = ((inPre ? sentPre : code) >> index) & 1;
        if (spaceFirst) return bit ? one.space : zero.space;
        if (!bit) return 0;
        return one.space * (at < 64 && at < total && ((doubled >> at) & 1) ? 2 : 1);
    };
    bool leads = false;
    if (constLength && gap != 0)
        for (size_t k = 0; k < data.size(); ++k)
            leads = leads || leadOf(data[k], true) != 0 || leadOf(held[k], !r.Has(lircd::kNoHeadRep)) != 0;
    std::vector<bool> sent(data.size(), true);
    std::vector<std::pair<int, std::string>> refusals;
    if (constLength) {
        const bool timedRepeat = repeat.Given() && repeatGap == 0;
        const int64_t repeatTime = (r.Has(lircd::kRepeatHeader) ? header.pulse + header.space : 0) + plead +
                                   repeat.pulse + repeat.space + ptrail;
        for (size_t k = 0; k < data.size(); ++k) {
            const int64_t firstTime = frameTime(data[k], !r.Has(lircd::kNoHeadRep), true);
            const int64_t heldTime = repeat.Given()
                                         ? (timedRepeat ? repeatTime : 0)
                                         : frameTime(held[k], !r.Has(lircd::kNoHeadRep), !r.Has(lircd::kNoFootRep));
            if (firstTime < gap && heldTime < gap) continue;
            sent[k] = false;
            refusals.emplace_back(r.codes[k].line, "the button " + Shown(r.codes[k].button) + " is left out: its " +
                                                       (firstTime < gap ? "repeat frame of " + std::to_string(heldTime)
                                                                        : "frame of " + std::to_string(firstTime)) +
                                                       " us is not shorter than the gap of " + std::to_string(gap) +
                                                       " us of its constant frame length, and lircd does not send it");
        }
    }
    if (!data.empty() && refusals.size() == data.size())
        throw Problem("none of its frames is shorter than the gap of " + std::to_string(gap) +
                      " us of its constant frame length, and lircd sends none of them");
    for (const auto& [line, message] : refusals) messages.Add(line, message);

    const std::string hz = std::to_string(frequency);
    ProtocolLines lines;
    lines.Comments = {"The remote " + r.name + " of " + MendName(std::filesystem::path(path).filename().string()) +
                      ", as its lircd.conf times it."};
    lines.Settings = {{"FREQUENCY", hz}, {"MODULATION", "PPM"}, {"BITORDER", lsb ? "LSB" : "MSB"}, {"REPEAT", "1"}};
    // A bit that sends its space first: its lengths negated.
    auto bitSetting = [](Pair p, bool spaceFirstBit) {
        return spaceFirstBit ? std::to_string(-p.space) + "," + std::to_string(-p.pulse)
                             : std::to_string(p.pulse) + "," + std::to_string(p.space);
    };
    lines.Settings.emplace_back("ONE", bitSetting(one, biphase || spaceFirst));
    lines.Settings.emplace_back("ZERO", bitSetting(zero, spaceFirst));
    lines.Defines = {"D AS DEVICE", "F AS FUNCTION"};
    if (perKeyGap) lines.Defines.push_back("T = []");
    if (perKeyGapAgain) lines.Defines.push_back("U = []");
    if (middleVaries) lines.Defines.push_back("X = []");
    if (middleVaries && split) lines.Defines.push_back("Y = []");
    if (constLength && gap != 0) lines.Defines.push_back("G = ^" + std::to_string(gap));
    if (constLength && gap != 0 && repeat.Given() && repeatGap == 0)
        lines.Defines.push_back("H = ^" + std::to_string(gap));
    if (firstExtent[0] == 'K' && gap != 0)
        lines.Defines.push_back("K = ^" + std::to_string(gap + (headOutside ? header.pulse + header.space : 0)));
    lines.Form = once + ";" + again;
    out.Protocol.Text = ProtocolBodyText(lines);
    out.Protocol.Name = "LIRC " + MendName(r.name);
    out.HexNumbers = true;
    for (size_t k = 0; k < r.codes.size(); ++k) {
        if (!sent[k]) continue;
        KeySignal key;
        key.Name = r.codes[k].button;
        key.Format = out.Protocol.Name;
        const uint64_t v = data[k];
        KeyCodes codes;
        auto item = [&](uint64_t code) {
            CodeItem c;
            if (highBits > 0) c.Device = static_cast<int64_t>(code >> (lowBits + middle));
            c.Function = static_cast<int64_t>(code & Mask(lowBits));
            return c;
        };
        codes.Once.push_back(item(v));
        if (held[k] != v) codes.Repeat.push_back(item(held[k]));
        // The frames of the key's codes end where lircd ends them (a key's
        // value of a label holds for the keys after it: each key has its own).
        if (leads) {
            if (firstExtent[0] == 'K' && !headOutside)
                codes.Assignments.emplace_back("K", "^" + std::to_string(gap + leadOf(v, true)));
            codes.Assignments.emplace_back("G", "^" + std::to_string(gap + leadOf(held[k], !r.Has(lircd::kNoHeadRep))));
        }
        // A space: its length negated (a gap of 0 stays "-0").
        auto gapAfter = [&](uint64_t code) {
            const int last = lsb ? bits - 1 : 0;
            return "[-" + std::to_string(std::max<int64_t>(gap - spaceOf((code >> last) & 1, postBits + last), 0)) +
                   "]";
        };
        if (middleVaries) codes.Assignments.emplace_back("X", middleOf(v));
        if (middleVaries && split) codes.Assignments.emplace_back("Y", middleOf(held[k]));
        if (perKeyGap) codes.Assignments.emplace_back("T", gapAfter(v));
        if (perKeyGapAgain) codes.Assignments.emplace_back("U", gapAfter(held[k]));
        key.Codes = KeyCodesText(codes, true);
        out.Keys.push_back(std::move(key));
    }
    return out;
}

}  // namespace

std::vector<KeyRemote> ReadLircdConf(const std::string& text, const std::string& path, ImportMessages& messages) {
    std::vector<KeyRemote> remotes;
    formats::LineViews file(text);
    std::optional<Remote> remote;
    enum { Outside, Header, Codes, RawCodes } where = Outside;
    std::string rawName;
    bool skipping = false;  // the durations of a button already refused
    int rawLine = 0;        // the line of the last raw button's name
    // A raw button whose name no durations followed is left out.
    auto endRawButton = [&] {
        if (!remote || remote->raw.empty() || !remote->raw.back().second.empty()) return;
        messages.Add(rawLine, "the button " + Shown(remote->raw.back().first) + " has no durations; it is left out");
        remote->raw.pop_back();
    };
    auto finish = [&] {
        if (!remote) return;
        endRawButton();
        try {
            remotes.push_back(Convert(*remote, path, messages));
        } catch (const std::exception& e) {
            messages.Add(remote->line, "the remote " + Shown(remote->name) + " cannot be expressed: " + e.what() +
                                           "; nothing is written for it");
        }
        remote.reset();
    };
    while (!file.AtEnd()) {
        // The line and its words are views of the text: a line of megabytes
        // (a header of millions of values) is read without copies of it.
        const std::string_view line = TrimView(file.Next());
        if (line.empty() || line[0] == '#') continue;
        WordViews words(line);
        // The next word before a comment; empty at the end.
        auto next = [&words, done = false]() mutable -> std::string_view {
            if (done) return {};
            const std::string_view w = words.Next();
            done = w.empty() || w[0] == '#';
            return done ? std::string_view() : w;
        };
        const std::string_view word0 = next();
        if (word0.empty()) continue;
        const std::string_view word1 = next();
        const std::string first = Lower(std::string(word0));
        // Its first ten letters are enough: no keyword has more.
        const std::string second = Lower(std::string(word1.substr(0, 10)));
        const int at = file.LineNumber();
        if (first == "begin" && second == "remote") {
            if (remote) messages.Add(at, "a remote begins inside the remote " + Shown(remote->name));
            finish();
            remote.emplace();
            remote->line = at;
            where = Header;
            continue;
        }
        if (!remote) {
            messages.Add(at, "\"" + Shown(line) + "\" is outside any remote; it is left out");
            continue;
        }
        if (first == "end" && second == "remote") {
            finish();
            where = Outside;
            continue;
        }
        if (first == "begin" && (second == "codes" || second == "raw_codes")) {
            where = second == "codes" ? Codes : RawCodes;
            remote->rawSection = where == RawCodes;
            continue;
        }
        if (first == "end" && (second == "codes" || second == "raw_codes")) {
            endRawButton();
            where = Header;
            continue;
        }
        if (where == Header) {
            if (first == "name" && !word1.empty())
                remote->name = word1;
            else if (first == "flags" && !word1.empty()) {
                // Up to the comment, if any.
                const char* end = word1.data() + word1.size();
                for (std::string_view w = next(); !w.empty(); w = next()) end = w.data() + w.size();
                remote->AddFlags(std::string_view(word1.data(), static_cast<size_t>(end - word1.data())));
            } else {
                // A parameter is one or two values: those after them are not read.
                std::vector<std::string> values;
                if (!word1.empty()) values.emplace_back(word1);
                if (const std::string_view v = next(); !word1.empty() && !v.empty()) values.emplace_back(v);
                remote->Set(first, std::move(values));
            }
        } else if (remote->full) {
            continue;
        } else if ((where == Codes || first == "name") && remote->codes.size() + remote->raw.size() == kMaxKeys) {
            messages.Add(at, "more than " + std::to_string(kMaxKeys) + " buttons in the remote " + Shown(remote->name) +
                                 "; this and the following ones are left out");
            remote->full = true;
        } else if (where == Codes) {
            if (word1.empty()) {
                messages.Add(at, "the button " + Shown(word0) + " has no code; it is left out");
                continue;
            }
            remote->codes.push_back({std::string(word0), std::string(word1), std::string(next()), at});
        } else {
            if (first == "name") {
                endRawButton();
                skipping = false;
                rawLine = at;
                remote->raw.emplace_back(word1, std::vector<int64_t>{});
                continue;
            }
            if (skipping) continue;
            if (remote->raw.empty()) {
                messages.Add(at, "durations before the first \"name\" of raw_codes are left out");
                continue;
            }
            auto& signal = remote->raw.back().second;
            size_t taken = 0;
            for (std::string_view w = word0; !w.empty(); w = ++taken == 1 ? word1 : next()) {
                uint64_t d = 0;
                if (!ReadNumber(w, d, kMaxDuration)) {
                    messages.Add(at, "\"" + Shown(w) + "\" is not a duration of up to " + std::to_string(kMaxDuration) +
                                         " us" + OctalNote(w) + "; the button " + Shown(remote->raw.back().first) +
                                         " is left out");
                    remote->raw.pop_back();
                    skipping = true;
                    break;
                }
                if (d == 0) {
                    messages.Add(
                        at, "the button " + Shown(remote->raw.back().first) + " has a duration of 0; it is left out");
                    remote->raw.pop_back();
                    skipping = true;
                    break;
                }
                if (signal.size() == kMaxKeyDurations) {
                    messages.Add(at, "the button " + Shown(remote->raw.back().first) + " has more than " +
                                         std::to_string(kMaxKeyDurations) + " durations; it is left out");
                    remote->raw.pop_back();
                    skipping = true;
                    break;
                }
                signal.push_back(static_cast<int64_t>(d));
            }
        }
    }
    if (remote) {
        messages.Add(file.LineNumber(), "the remote " + Shown(remote->name) + " has no \"end remote\"");
        finish();
    }
    return remotes;
}

int RecogniseLircd(const std::string& text) {
    formats::LineViews file(text);
    while (!file.AtEnd()) {
        const std::string_view line = TrimView(file.Next());
        if (line.size() >= 12 && Lower(std::string(line.substr(0, 12))) == "begin remote") return 1;
    }
    return 0;
}

}  // namespace corvale
