// The fitting of a remote's durations to lircd's models of a remote: which
// form (pulse-distance or pulse-width bits, or bi-phase bits, with their
// header, gap and repeats) sends every key exactly as rendered, and each
// key's code in it. The models send as irsimsend sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/KeySignal.h"

namespace corvale::lircd {

// lircd's model of a pulse-distance or pulse-width remote, as irsimsend sends it.
struct LircModel {
    bool header = false;
    int32_t phead = 0, shead = 0;
    BitTiming bits;
    int bitCount = 0;
    bool ptrail = false;
    int32_t ptrailMark = 0;
    bool constLength = false;
    bool headOutside = false;  // NO_HEAD_REP with a repeat code: the header outside the constant length
    int32_t gap = 0;
    int frames = 1;  // frames of one press: min_repeat + 1
    enum class Repeat { None, Full, NoHead, Code } repeat = Repeat::None;
    int32_t prepeat = 0, srepeat = 0;
};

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

// A key's code and the one its held frames send: a button's second code,
// or the same.
struct LircCodes {
    uint64_t code = 0, held = 0;
};

// A form lircd.conf may give the remote, with the codes of the keys that it
// has sent exactly so far.
struct LircForm {
    std::optional<LircModel> space;       // a pulse-distance or pulse-width remote,
    std::optional<BiphaseModel> biphase;  // or a bi-phase one
    size_t from = 0;                      // where a bi-phase key's levels start
    std::vector<LircCodes> codes;
};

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

// lircd.conf's remote fitted to keys as they come. The remote's forms are
// worked out from the first key, in the order they are taken; the first that
// sends every key so far is checked on each key as it comes, and a key it
// sends exactly is kept as its name and code. When it does not send a key,
// the next form that sends all the keys before takes over; when none is left
// the remote is raw and every key is kept whole, those before made again by
// the form that sent them.
class RemoteFit {
public:
    // `remote` gives the protocol's timings; its keys are not read.
    explicit RemoteFit(const KeyRemote& remote);

    void Add(const KeySignal& key);

    // The form that sends every key, its codes those of the keys named;
    // null when the remote is raw.
    const LircForm* Form() const { return whole_ || forms_.empty() ? nullptr : &forms_.front(); }
    const KeyNames& Names() const { return names_; }
    // The keys of a raw remote.
    const std::vector<KeySignal>& Keys() const { return device_.Keys; }

private:
    bool SendsAllSoFar(LircForm& form) const;
    void KeepWhole(const KeySignal& key);

    KeyRemote device_;  // the fields, and the keys once they are kept whole
    std::vector<LircForm> forms_;
    KeyNames names_;  // of the keys the first form sends
    bool whole_ = false;
};

}  // namespace corvale::lircd
