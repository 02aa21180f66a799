// Pieces the writers share: durations made alternating, numbers written in
// place, and the text handed on in pieces.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/Formats.h"

namespace corvale::formats {

using Durations = std::vector<int32_t>;

// Marks and spaces in turn, starting with a mark: zeros dropped, neighbours
// of one sign joined, a leading space dropped. Most codes already are, and
// are given back as they are; others are made in `out`.
inline const Durations& Alternating(const Durations& in, Durations& out) {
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

inline void AppendNumber(std::string& out, int64_t value) {
    char buffer[24];
    out.append(buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

// Four upper-case hexadecimal digits, written at `at`: a file of thousands
// of codes spends its time here otherwise.
inline char* PutHex4(char* at, unsigned value) {
    static const char kDigits[] = "0123456789ABCDEF";
    at[0] = kDigits[(value >> 12) & 15];
    at[1] = kDigits[(value >> 8) & 15];
    at[2] = kDigits[(value >> 4) & 15];
    at[3] = kDigits[value & 15];
    return at + 4;
}

inline void AppendHex4(std::string& out, unsigned value) {
    char word[4];
    out.append(word, static_cast<size_t>(PutHex4(word, value) - word));
}

// A key's name as every writer writes it, and its messages name it: a
// control character (a line break, a tab, a NUL) would end the name or the
// line early, or make the file no text, so each is a blank, as the import
// mends it. Each format then adds what its own reader needs.
inline std::string WrittenName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

// The name of a "NAME: code" line: a colon of its own (as in an Auto
// Generate label, "Function: 007") would end it early, so colons are
// dropped; a line starting with "#" is a comment, so a leading "#" is "_".
inline std::string LineName(const std::string& name) {
    std::string out = WrittenName(name);
    out.erase(std::remove(out.begin(), out.end(), ':'), out.end());
    const size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && out[first] == '#') out[first] = '_';
    return out;
}

// The names a file has given its keys, each once in the comparison of the
// format's reader (lircd's, for one, ignores case): one two keys would
// share sends the other's code, or is never found. A name met again takes
// the first free number after it, joined by `joiner` (a blank, or "_"
// where names have none).
class UniqueNames {
public:
    explicit UniqueNames(bool caseless, std::string joiner = " ") : caseless_(caseless), joiner_(std::move(joiner)) {}
    std::string Take(const std::string& name) {
        if (taken_.insert(Key(name)).second) return name;
        int& next = next_.try_emplace(Key(name), 2).first->second;
        for (;; ++next) {
            std::string numbered = name + joiner_ + std::to_string(next);
            if (taken_.insert(Key(numbered)).second) return numbered;
        }
    }

private:
    std::string Key(const std::string& name) const {
        std::string key = name;
        if (caseless_)
            for (char& c : key)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return key;
    }
    bool caseless_;
    std::string joiner_;
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, int> next_;  // a name's next number to try
};

inline bool HasMark(const Durations& durations) {
    return std::any_of(durations.begin(), durations.end(), [](int32_t d) { return d > 0; });
}

// The message of a key left out for durations without a mark: nothing
// would be sent (and lircd, for one, takes no code without a pulse).
inline std::string NoMark(const KeySignal& key) {
    return "The key " + WrittenName(key.Name) + " has no mark to send; it is not written";
}

// The message of a key left out for a carrier outside those of IR
// receivers, by a format that writes the carrier.
inline std::string CarrierLeftOut(const KeySignal& key, int32_t frequency) {
    return "The carrier of " + std::to_string(frequency) + " Hz is not " + CarrierRange() + "; the key " +
           WrittenName(key.Name) + " is not written";
}

// A writer whose text grows key by key, handed on a piece at a time.
class TextWriter : public SignalWriter {
public:
    explicit TextWriter(Sink sink) : sink_(std::move(sink)) {}
    void Finish() override {
        End(text_);
        if (!text_.empty()) sink_(text_);
        text_.clear();
    }

protected:
    // After each key's text.
    void Added() {
        if (text_.size() >= kPiece) {
            sink_(text_);
            text_.clear();
        }
    }
    // What the file ends with.
    virtual void End(std::string&) {}

    std::string text_;  // not handed on yet

private:
    static constexpr size_t kPiece = 1 << 16;  // the text handed on at a time
    Sink sink_;
};

// The whole text of a remote's keys in a writer made by `make`; the
// messages of the keys left out go to `leftOut` when one is given.
template <typename Make>
std::string WriteWhole(const KeyRemote& remote, Make make, std::vector<std::string>* leftOut = nullptr) {
    std::string out;
    std::unique_ptr<SignalWriter> writer = make([&](std::string_view text) { out += text; });
    for (const KeySignal& key : remote.Keys) {
        std::string problem = writer->Add(key);
        if (!problem.empty() && leftOut != nullptr) leftOut->push_back(std::move(problem));
    }
    writer->Finish();
    return out;
}

}  // namespace corvale::formats
