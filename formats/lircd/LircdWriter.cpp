#include <map>

#include "formats/WriterSupport.h"
#include "formats/lircd/Lircd.h"
#include "formats/lircd/LircdFit.h"
#include "formats/lircd/LircdRemote.h"

namespace corvale {

namespace {

using formats::Durations;
using lircd::BiphaseModel;
using lircd::KeyNames;
using lircd::LircModel;

std::string DeviceName(const KeyRemote& device) { return device.Manufacturer + "-" + device.Model; }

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

std::vector<std::string> Words(std::initializer_list<int64_t> values) {
    std::vector<std::string> words;
    for (const int64_t v : values) words.push_back(std::to_string(v));
    return words;
}

// The remote of this program's files: named MANUFACTURER-MODEL, with
// lircd's usual tolerances.
lircd::Remote WrittenRemote(const KeyRemote& device, uint32_t flags) {
    lircd::Remote remote;
    remote.name = LircName(DeviceName(device));
    remote.flags = flags;
    remote.Set("eps", {"30"});
    remote.Set("aeps", {"100"});
    return remote;
}

// The end of a parametric remote: its gap and repeats, carrier, and the
// codes of the keys named.
std::string EndLircRemote(lircd::Remote& remote, const KeyRemote& device, int32_t gap, int frames,
                          const KeyNames& names, const std::vector<lircd::LircCodes>& codes) {
    remote.Set("gap", Words({gap}));
    if (frames > 1) remote.Set("min_repeat", Words({frames - 1}));
    remote.Set("toggle_bit_mask", {"0x0"});
    remote.Set("frequency", Words({device.Frequency}));
    std::string out = lircd::RemoteHead(remote);
    out += "\n  begin codes\n";
    // A line is its name and at most 24 characters more.
    out.reserve(out.size() + names.TextSize() + 24 * codes.size() + 32);
    for (size_t i = 0; i < codes.size(); ++i) {
        out += "    ";
        out += LircName(names[i]);
        out += ' ';
        AppendHexCode(out, codes[i].code);
        // Held, lircd sends a button's codes in turn.
        if (codes[i].held != codes[i].code) {
            out += ' ';
            AppendHexCode(out, codes[i].held);
        }
        out += '\n';
    }
    out += "  end codes\nend remote\n";
    return out;
}

std::string LircParametric(const KeyRemote& device, const LircModel& m, const KeyNames& names,
                           const std::vector<lircd::LircCodes>& codes) {
    uint32_t flags = lircd::kSpaceEnc;
    if (m.constLength) flags |= lircd::kConstLength;
    if (m.repeat == LircModel::Repeat::NoHead || m.headOutside) flags |= lircd::kNoHeadRep;
    lircd::Remote remote = WrittenRemote(device, flags);
    remote.Set("bits", Words({m.bitCount}));
    if (m.header) remote.Set("header", Words({m.phead, m.shead}));
    remote.Set("one", Words({m.bits.OneMark, m.bits.OneSpace}));
    remote.Set("zero", Words({m.bits.ZeroMark, m.bits.ZeroSpace}));
    if (m.ptrail) remote.Set("ptrail", Words({m.ptrailMark}));
    if (m.repeat == LircModel::Repeat::Code) remote.Set("repeat", Words({m.prepeat, m.srepeat}));
    return EndLircRemote(remote, device, m.gap, m.frames, names, codes);
}

std::string LircBiphase(const KeyRemote& device, const BiphaseModel& m, const KeyNames& names,
                        const std::vector<lircd::LircCodes>& codes) {
    lircd::Remote remote =
        WrittenRemote(device, (m.header ? lircd::kRc6 : lircd::kRc5) | (m.constLength ? lircd::kConstLength : 0));
    remote.Set("bits", Words({m.bitCount}));
    if (m.header) remote.Set("header", Words({m.phead, m.shead}));
    remote.Set("one", Words({m.half, m.half}));
    remote.Set("zero", Words({m.half, m.half}));
    if (m.plead) remote.Set("plead", Words({m.half}));
    if (m.mask) remote.Set("rc6_mask", {HexCode(m.mask)});
    return EndLircRemote(remote, device, m.gap, m.frames, names, codes);
}

std::string LircRaw(const KeyRemote& device, const std::vector<KeySignal>& keys) {
    // lircd ends a raw code with the remote's gap, or with what completes the
    // constant frame length.
    std::vector<Durations> parts;
    std::map<int64_t, int> totals, lastSpaces;
    Durations joined;
    for (const KeySignal& key : keys) {
        Durations part = formats::Alternating(RawPart(key), joined);
        int64_t total = 0;
        for (int32_t d : part) total += std::abs(static_cast<int64_t>(d));
        ++totals[total];
        if (!part.empty() && part.back() < 0) {
            ++lastSpaces[-static_cast<int64_t>(part.back())];
            part.pop_back();
        }
        parts.push_back(std::move(part));
    }
    // Keys of one frame length, each ending in a space, are sent exactly
    // with CONST_LENGTH whatever their last spaces.
    size_t endInSpace = 0;
    for (const auto& [space, count] : lastSpaces) endInSpace += static_cast<size_t>(count);
    bool constLength = totals.size() == 1 && endInSpace == parts.size();
    int64_t gap = 0;
    if (constLength) {
        gap = totals.begin()->first;
    } else {
        int most = 0;
        for (auto [space, count] : lastSpaces)
            if (count > most) most = count, gap = space;
    }
    if (gap <= 0 || gap > INT32_MAX) gap = 100000, constLength = false;

    lircd::Remote remote = WrittenRemote(device, lircd::kRawCodes | (constLength ? lircd::kConstLength : 0));
    remote.Set("gap", Words({gap}));
    remote.Set("frequency", Words({device.Frequency}));
    std::string out = lircd::RemoteHead(remote);
    out += "\n  begin raw_codes\n";
    for (size_t k = 0; k < parts.size(); ++k) {
        out += "    name " + LircName(keys[k].Name) + "\n";
        for (size_t i = 0; i < parts[k].size(); ++i) {
            out += i % 8 == 0 ? "      " : " ";
            formats::AppendNumber(out, std::abs(static_cast<int64_t>(parts[k][i])));
            if (i % 8 == 7 || i + 1 == parts[k].size()) out += "\n";
        }
    }
    out += "  end raw_codes\nend remote\n";
    return out;
}

class LircdWriter : public SignalWriter {
public:
    LircdWriter(const KeyRemote& remote, Sink sink) : fit_(remote), sink_(std::move(sink)) {
        fields_.Manufacturer = remote.Manufacturer;
        fields_.Model = remote.Model;
        fields_.Frequency = remote.Frequency;
    }

    std::string Add(const KeySignal& key) override {
        if (!formats::HasMark(RawPart(key))) return formats::NoMark(key);
        // lircd takes a frequency of 0 as its default carrier.
        if (fields_.Frequency != 0 && !CarrierInRange(fields_.Frequency))
            return formats::CarrierLeftOut(key, fields_.Frequency);
        // lircd finds a button by its name in any case.
        KeySignal named = key;
        named.Name = names_.Take(LircName(key.Name));
        fit_.Add(named);
        return {};
    }

    void Finish() override {
        const lircd::LircForm* form = fit_.Form();
        const std::string text = form == nullptr ? LircRaw(fields_, fit_.Keys())
                                 : form->space   ? LircParametric(fields_, *form->space, fit_.Names(), form->codes)
                                                 : LircBiphase(fields_, *form->biphase, fit_.Names(), form->codes);
        if (!text.empty()) sink_(text);
    }

private:
    KeyRemote fields_;  // what the text says of the remote
    lircd::RemoteFit fit_;
    Sink sink_;
    formats::UniqueNames names_{true, "_"};
};

}  // namespace

std::string LircName(const std::string& name) {
    std::string out = formats::WrittenName(name);
    for (char& c : out)
        if (c == ' ' || c == '#') c = '_';
    return out.empty() ? "_" : out;
}

std::unique_ptr<SignalWriter> MakeLircdWriter(const KeyRemote& remote, bool, SignalWriter::Sink sink) {
    return std::make_unique<LircdWriter>(remote, std::move(sink));
}

std::string WriteLircd(const KeyRemote& remote) {
    return formats::WriteWhole(remote, [&](SignalWriter::Sink sink) { return MakeLircdWriter(remote, false, sink); });
}

}  // namespace corvale
