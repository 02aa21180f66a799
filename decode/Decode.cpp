#include "decode/Decode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "generate/Expand.h"
#include "generate/FormWalk.h"
#include "host/Files.h"
#include "host/Host.h"

namespace corvale {

namespace {

// The codes a form's labels stand for: DEVICE, FUNCTION, EXTENSION, TOGGLE
// (bound from the capture like a code: a learned press may be any one of a
// key's), then the labels that stand for one of them after another label did (NECX's S
// AS DEVICE after D): a device file may set such a label apart (S=8), so it
// is a field of its own, rendered again as a key's assignment would set it.
constexpr int kCodeSlots = 4;
constexpr int kSlots = 9;
constexpr int kMaxFieldBits = 31;  // as the expansion: a wider field does not fit a Long
// Symbols of up to 4 bits are matched; a protocol of more is left out.
constexpr size_t kMaxSymbols = 16;
// How many durations a match may push before it gives up: a capture that
// keeps both values of many bits open cannot make it search for long.
constexpr int kSearchBudget = 200000;

// An item of a frame as the matcher sees it.
struct Element {
    enum Kind : uint8_t { Duration, Gap, Bits } Kind = Duration;
    // What a field's value is: a code bound from the capture, a number of
    // the definition, or an expression checked only by the render.
    enum FieldKind : uint8_t { Free, Constant, Computed } Field = Free;
    bool Complement = false;
    bool Reversed = false;  // sent in the order opposite to the protocol's
    int8_t Slot = -1;
    int8_t Shift = 0;  // the value's bit the field starts at
    int16_t Count = 0;
    int32_t Value = 0;  // a duration (signed microseconds), an extent (microseconds) or a constant field's value
};

struct Frame {
    std::vector<Element> Elements;
    bool Usable = true;
};

int SlotOf(const std::string& text) {
    if (EqualsUpperCase(text, "DEVICE")) return 0;
    if (EqualsUpperCase(text, "FUNCTION")) return 1;
    if (EqualsUpperCase(text, "EXTENSION")) return 2;
    if (EqualsUpperCase(text, "TOGGLE")) return 3;
    return -1;
}

// Raw words as the expansion writes them; false for a word whose duration
// depends on the code (a matcher cannot know it beforehand).
bool AddRaw(const ProtocolDef& p, int16_t timeBase, const std::vector<RawWord>& words, std::vector<Element>& out) {
    for (const RawWord& word : words) {
        Element e;
        if (word.Kind == RawWord::ExtentWord) {
            e.Kind = Element::Gap;
            e.Value = ToLong(word.Value);
        } else if (word.Kind == RawWord::NumberWord) {
            e.Value = ScaleRawTime(ToLong(word.Value), timeBase);
        } else {
            const int at = FindDefine(p.Defines, word.Name);
            if (at == 0) continue;
            const DefineEntry& entry = p.Defines[at];
            if (entry.Type == Number) {
                e.Value = ToLong(entry.Value);
            } else if (entry.Type == Extent) {
                e.Kind = Element::Gap;
                e.Value = ToLong(entry.Value);
            } else {
                return false;
            }
        }
        out.push_back(e);
    }
    return true;
}

void AddField(Frame& frame, const FormItem& item, Element e, int symbolBits) {
    const int n = ToInteger(item.Count);
    if (n < 1) return;
    // A field that does not divide into symbols cannot be sent at all.
    if (n > kMaxFieldBits || n % symbolBits != 0) {
        frame.Usable = false;
        return;
    }
    e.Kind = Element::Bits;
    e.Count = static_cast<int16_t>(n);
    e.Complement = item.Complement;
    // A field cut from a value binds the bits it carries (D:1:5 bit 5 of D);
    // one that reaches past the 32 bits bound is taken as it comes and
    // proved by the render.
    if (item.Shift < 0 || item.Shift + n > 32) e.Field = Element::Computed;
    e.Shift = static_cast<int8_t>(std::clamp<int>(item.Shift, 0, 31));
    e.Reversed = item.Reversed;
    frame.Elements.push_back(e);
}

// The bits of each of the protocol's symbols: 1 for ONE and ZERO, 0 for
// more symbols than are matched.
int SymbolBits(const ProtocolDef& p) {
    if (p.Symbols.empty()) return 1;
    const size_t count = p.Symbols.size() / 2;
    if (count < 2 || count > kMaxSymbols || (count & (count - 1)) != 0) return 0;
    int bits = 0;
    while ((size_t{1} << bits) < count) ++bits;
    return bits;
}

// The symbols a field is sent in: ZERO and ONE, or the protocol's SYMBOLS.
std::vector<BurstPair> SymbolsOf(const ProtocolDef& p) {
    if (p.Symbols.empty()) return {BitBurst(p.ZeroOn, p.ZeroOff), BitBurst(p.OneOn, p.OneOff)};
    std::vector<BurstPair> symbols;
    for (size_t i = 0; i + 1 < p.Symbols.size(); i += 2) symbols.push_back(BitBurst(p.Symbols[i], p.Symbols[i + 1]));
    return symbols;
}

// The matcher of a form, made from its items as the expansion walks them.
// The slot of a label that stands for a code: the code's own for the first
// label of it, one of its own for any later one; -1 when none is left.
int LabelSlot(const std::string& label, int code, std::vector<std::string>& labels) {
    if (labels[static_cast<size_t>(code)].empty()) labels[static_cast<size_t>(code)] = label;
    if (labels[static_cast<size_t>(code)] == label) return code;
    for (size_t i = kCodeSlots; i < labels.size(); ++i)
        if (labels[i] == label) return static_cast<int>(i);
    if (labels.size() == kSlots) return -1;
    labels.push_back(label);
    return static_cast<int>(labels.size()) - 1;
}

// `labels` holds the label of each slot, shared by the forms of a protocol.
Frame MakeFrame(const ProtocolDef& p, const std::string& form, std::vector<std::string>& labels) {
    Frame frame;
    const int symbolBits = SymbolBits(p);
    if (symbolBits < 1) {
        frame.Usable = false;
        return frame;
    }
    const int16_t timeBase = ExpansionTimeBase(p.TimeBase);
    try {
        for (const FormItem& item : ParseForm(form)) {
            switch (item.Kind) {
                case FormItem::RawItem:
                    if (!AddRaw(p, timeBase, item.Raw, frame.Elements)) frame.Usable = false;
                    break;
                case FormItem::NumberItem:
                    AddField(frame, item,
                             Element{Element::Bits, Element::Constant, false, false, -1, 0, 0, ToLong(item.Number)},
                             symbolBits);
                    break;
                case FormItem::BlankItem:
                    break;
                case FormItem::LabelItem: {
                    const int at = FindDefine(p.Defines, item.Name);
                    if (at == 0) break;
                    const DefineEntry& entry = p.Defines[at];
                    Element e;
                    switch (entry.Type) {
                        case Variable: {
                            const int code = SlotOf(entry.Text);
                            const int slot = code < 0 ? -1 : LabelSlot(item.Name, code, labels);
                            e.Field = slot < 0 ? Element::Computed : Element::Free;
                            e.Slot = static_cast<int8_t>(slot);
                            AddField(frame, item, e, symbolBits);
                            break;
                        }
                        case Number:
                            e.Field = Element::Constant;
                            e.Value = ToLong(entry.Value);
                            AddField(frame, item, e, symbolBits);
                            break;
                        case Expression:
                        case VariableExpression:
                            e.Field = Element::Computed;
                            AddField(frame, item, e, symbolBits);
                            break;
                        case RawData:
                            if (!AddRaw(p, timeBase, ParseRawText(entry.Text), frame.Elements)) frame.Usable = false;
                            break;
                        case Extent:
                            frame.Elements.push_back(
                                Element{Element::Gap, Element::Free, false, false, -1, 0, 0, ToLong(entry.Value)});
                            break;
                        default:
                            break;
                    }
                    break;
                }
            }
        }
    } catch (const CorvaleError&) {
        frame.Usable = false;
    }
    if (frame.Elements.empty()) frame.Usable = false;
    return frame;
}

// Whether a measured duration is the nominal one; see the rule in Decode.h.
bool Within(int64_t nominal, int64_t measured, bool lenient) {
    if (lenient) return measured >= std::min<int64_t>(kSilence, nominal * 7 / 10);
    const double margin = std::max(kRelativeTolerance * static_cast<double>(nominal), double{kAbsoluteTolerance});
    return std::abs(static_cast<double>(measured - nominal)) <= margin;
}

// Where a match stands: the capture's duration that the open run of the
// rendering (durations of one sign joined, as a receiver sees them) will be
// compared with, and what the fields bound so far.
struct Cursor {
    int32_t At = -1;  // -1: the silence before the capture
    int8_t Sign = -1;
    bool Lenient = true;
    int64_t Run = 0;
    int64_t Elapsed = 0;  // since the frame or its last extent began
    uint32_t Known[kSlots] = {};
    uint32_t Bits[kSlots] = {};
    double Cost = 0;  // the relative differences of the durations closed so far
};

struct Matcher {
    const int32_t* d;  // the capture, a mark first, signs alternating
    int32_t n;
    bool msbFirst;
    const std::vector<BurstPair>& symbols;  // ZERO and ONE, or the protocol's SYMBOLS
    int symbolBits;
    // Where each symbol is a mark and a space, its space is whole once it is
    // sent; a bi-phase bit's may yet join the next.
    bool whole;
    mutable int budget = kSearchBudget;

    bool Close(Cursor& c) const {
        if (c.At < 0) {
            c.At = 0;
            return true;
        }
        if (c.At >= n || (c.Sign > 0) != (c.At % 2 == 0)) return false;
        const bool lenient = c.Lenient || (c.Sign < 0 && c.Run >= kSilence);
        if (!Within(c.Run, std::abs(int64_t{d[c.At]}), lenient)) return false;
        if (!lenient) c.Cost += Difference(c.Run, d[c.At]);
        ++c.At;
        return true;
    }

    static double Difference(int64_t nominal, int32_t measured) {
        return std::abs(static_cast<double>(std::abs(int64_t{measured}) - nominal)) /
               static_cast<double>(std::max<int64_t>(nominal, 1));
    }

    // How far a way is from the capture so far, the open run compared with
    // the duration it will close on: where both values of a bit fit within
    // the tolerance, the nearer is tried first.
    double Distance(const Cursor& c) const {
        if (c.At < 0 || c.At >= n || c.Lenient || (c.Sign < 0 && c.Run >= kSilence)) return c.Cost;
        return c.Cost + Difference(c.Run, d[c.At]);
    }

    bool Push(Cursor& c, int32_t duration) const {
        if (duration == 0) return true;
        if (--budget < 0) return false;
        const int8_t sign = duration > 0 ? 1 : -1;
        const int64_t length = Magnitude(duration);
        if (sign == c.Sign) {
            c.Run += length;
        } else {
            if (!Close(c)) return false;
            c.Sign = sign;
            c.Run = length;
            c.Lenient = false;
        }
        c.Elapsed += length;
        if (c.At >= n) return sign < 0;  // only a space may follow the capture's last mark
        if (c.Lenient || (sign < 0 && c.Run >= kSilence)) return true;
        // A run already longer than its duration could be.
        const double m = static_cast<double>(std::abs(int64_t{d[c.At]}));
        return static_cast<double>(c.Run) <= std::max(m / (1 - kRelativeTolerance), m + kAbsoluteTolerance);
    }

    // An extent closes the frame: the space up to it (which takes the place
    // of a space before it) is the frame's gap.
    bool Gap(Cursor& c, int32_t extent) const {
        const int64_t nominal = std::max<int64_t>(1, int64_t{extent} - c.Elapsed);
        if (c.Sign < 0) {
            c.Run = nominal;
            c.Lenient = true;
        } else {
            if (!Push(c, static_cast<int32_t>(-std::min<int64_t>(nominal, kMaxCaptureDuration)))) return false;
            c.Lenient = true;
        }
        c.Elapsed = 0;
        return true;
    }

    bool PushSymbol(Cursor& c, uint32_t symbol) const {
        const BurstPair& pair = symbols[symbol];
        return Push(c, pair.Mark) && Push(c, pair.Space);
    }

    // Tries each symbol at `position` of the field that the bits bound so
    // far allow, the nearer to the capture first where symbols are whole.
    // N: room for the symbols, 2 for ONE and ZERO.
    template <size_t N>
    bool Branch(const std::vector<Element>& frame, size_t e, int group, const Cursor& c, int position,
                Cursor& out) const {
        const Element& el = frame[e];
        const uint32_t top = (uint32_t{1} << symbolBits) - 1;
        const uint32_t flip = el.Complement ? top : 0u;
        const uint32_t mask = top << position;
        const bool binds = el.Field == Element::Free;
        const uint32_t known = binds ? c.Known[el.Slot] & mask : 0u;
        Cursor next[N];
        bool pushed[N] = {};
        size_t order[N];
        const size_t count = symbols.size();
        for (size_t symbol = 0; symbol < count; ++symbol) {
            order[symbol] = symbol;
            const uint32_t bits = (static_cast<uint32_t>(symbol) ^ flip) << position;
            if (binds && ((bits ^ c.Bits[el.Slot]) & known) != 0) continue;
            next[symbol] = c;
            if (binds) {
                next[symbol].Known[el.Slot] |= mask;
                next[symbol].Bits[el.Slot] = (c.Bits[el.Slot] & ~mask) | bits;
            }
            pushed[symbol] = PushSymbol(next[symbol], static_cast<uint32_t>(symbol));
        }
        if (whole) {
            // Insertion by distance, ties in symbol order: at most 16 of them.
            double distance[N];
            for (size_t symbol = 0; symbol < count; ++symbol)
                distance[symbol] = pushed[symbol] ? Distance(next[symbol]) : HUGE_VAL;
            for (size_t i = 1; i < count; ++i)
                for (size_t j = i; j > 0 && distance[order[j]] < distance[order[j - 1]]; --j)
                    std::swap(order[j], order[j - 1]);
        }
        for (size_t i = 0; i < count; ++i) {
            if (pushed[order[i]] && Walk(frame, e, group + 1, next[order[i]], out)) return true;
            if (budget < 0) return false;
        }
        return false;
    }

    // Matches `frame` from element `e`, symbol `bit` of it, trying each
    // value of a symbol that nothing bound yet; the first way through is
    // kept in `out`.
    bool Walk(const std::vector<Element>& frame, size_t e, int bit, Cursor c, Cursor& out) const {
        for (; e < frame.size(); ++e, bit = 0) {
            const Element& el = frame[e];
            if (el.Kind == Element::Duration) {
                if (!Push(c, el.Value)) return false;
                continue;
            }
            if (el.Kind == Element::Gap) {
                if (!Gap(c, el.Value)) return false;
                continue;
            }
            // The field's symbols (its bits, for ONE and ZERO) in the
            // protocol's order, or the opposite for a reversed field.
            const uint32_t top = (uint32_t{1} << symbolBits) - 1;
            const uint32_t flip = el.Complement ? top : 0u;
            const int groups = el.Count / symbolBits;
            for (; bit < groups; ++bit) {
                const int position = el.Shift + (msbFirst != el.Reversed ? groups - 1 - bit : bit) * symbolBits;
                const uint32_t mask = top << position;
                if (el.Field == Element::Constant) {
                    if (!PushSymbol(c, ((static_cast<uint32_t>(el.Value) >> position) & top) ^ flip)) return false;
                    continue;
                }
                if (el.Field == Element::Free && (c.Known[el.Slot] & mask) == mask) {
                    if (!PushSymbol(c, ((c.Bits[el.Slot] >> position) & top) ^ flip)) return false;
                    continue;
                }
                return symbols.size() <= 2 ? Branch<2>(frame, e, bit, c, position, out)
                                           : Branch<kMaxSymbols>(frame, e, bit, c, position, out);
            }
        }
        out = c;
        return true;
    }

    // The end of a frame: its last space is taken leniently.
    static void EndFrame(Cursor& c) {
        if (c.Sign < 0) c.Lenient = true;
        c.Elapsed = 0;
    }

    // The end of the capture, cut after its last mark or not: how many of
    // its durations are left over, or -1 when it does not end a frame.
    int32_t Finish(Cursor c) const {
        if (c.Sign > 0 || c.At < n) {
            if (!Close(c)) return -1;
        }
        return n - std::min(c.At, n);
    }
};

// A signal as a receiver sees it: durations of one sign joined, no space
// before the first mark or after the last. A 0 joins nothing.
std::vector<int32_t> Normalised(const std::vector<int32_t>& durations) {
    std::vector<int32_t> out;
    out.reserve(durations.size());
    for (const int32_t d : durations) {
        if (d == 0) continue;
        if (out.empty() && d < 0) continue;
        if (!out.empty() && (out.back() > 0) == (d > 0)) {
            const int64_t sum = int64_t{out.back()} + d;
            out.back() = static_cast<int32_t>(std::clamp<int64_t>(sum, -kMaxCaptureDuration, kMaxCaptureDuration));
        } else {
            out.push_back(d);
        }
    }
    while (!out.empty() && out.back() < 0) out.pop_back();
    return out;
}

}  // namespace

// The protocol in force while a found code is rendered again (the expansion
// changes its labels' values), the forms' items and the signal.
struct RenderWork {
    ProtocolDef Protocol;
    ParsedTexts Parsed;
    BurstSequence Target;
};

struct Decoder::Entry {
    ProtocolDef Protocol;
    Frame Once, Repeat;
    std::vector<std::string> Labels;      // of the once form, each once, in order
    std::vector<std::string> SlotLabels;  // the label of each slot a field binds
    std::vector<BurstPair> Symbols;
    bool Whole = false;  // every symbol a mark then a space
    // What rendering a found code again works in, kept from one capture to
    // the next: the forms split once, not for every answer.
    mutable RenderWork Work;
};

Decoder::Decoder(std::vector<ProtocolDef> protocols) {
    for (ProtocolDef& p : protocols) {
        Entry entry;
        const std::string& once = p.OnceForm.empty() ? p.RepeatForm : p.OnceForm;
        const std::string& repeat = p.RepeatForm.empty() ? once : p.RepeatForm;
        entry.SlotLabels.assign(kCodeSlots, std::string());
        entry.Once = MakeFrame(p, once, entry.SlotLabels);
        entry.Repeat = MakeFrame(p, repeat, entry.SlotLabels);
        // A protocol with no name cannot be named in an answer.
        if (!entry.Once.Usable || p.ProtocolName.empty()) continue;
        for (const FormItem& item : ParseForm(once))
            if (item.Kind == FormItem::LabelItem &&
                std::find(entry.Labels.begin(), entry.Labels.end(), item.Name) == entry.Labels.end() &&
                FindDefine(p.Defines, item.Name) != 0 && p.Defines[FindDefine(p.Defines, item.Name)].Type != RawData &&
                p.Defines[FindDefine(p.Defines, item.Name)].Type != Extent)
                entry.Labels.push_back(item.Name);
        entry.Symbols = SymbolsOf(p);
        entry.Whole = std::all_of(entry.Symbols.begin(), entry.Symbols.end(),
                                  [](const BurstPair& s) { return s.Mark > 0 && s.Space < 0; });
        entry.Work.Protocol = p;
        entry.Protocol = std::move(p);
        entries_.push_back(std::move(entry));
    }
}

Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;
size_t Decoder::ProtocolCount() const { return entries_.size(); }

std::string CaptureProblem(const std::vector<int32_t>& durations) {
    if (durations.empty()) return "the capture holds no durations";
    if (durations.size() > kMaxCaptureDurations)
        return "the capture holds more than " + std::to_string(kMaxCaptureDurations) + " durations";
    for (const int32_t d : durations) {
        if (d == 0) return "the capture holds a duration of 0";
        if (d > kMaxCaptureDuration || d < -kMaxCaptureDuration)
            return "the capture holds a duration longer than " + std::to_string(kMaxCaptureDuration) + " us";
    }
    size_t marks = 0;
    for (const int32_t d : durations) marks += d > 0 ? 1 : 0;
    if (marks == 0) return "the capture holds no mark";
    if (durations.size() < 2) return "the capture holds one duration only";
    return {};
}

namespace {

// The durations the protocol renders for the codes found, once frame then
// `repeats` repeat frames, each with whether it is taken leniently.
struct Rendered {
    std::vector<int32_t> Durations;
    std::vector<bool> Lenient;
};

// The labels set apart for the code: each label of its own slot that the
// capture bound, as a number, as a key's assignment sets it.
struct SetApart {
    std::string Label;
    int32_t Value = 0;
};

bool RenderFrames(RenderWork& work, const CurrentCodes& codes, const std::vector<SetApart>& apart, int repeats,
                  Rendered& out, std::vector<std::pair<std::string, int32_t>>* values,
                  const std::vector<std::string>& labels) {
    QuietHost host;
    CurrentCodes current = codes;
    ProtocolLibrary library;
    ProtocolDef& protocol = work.Protocol;
    Expansion x{protocol, current, library, ExpansionOptions{}, "", std::move(work.Parsed)};
    // The forms' items go back to the work however the render ends.
    struct Keep {
        RenderWork& work;
        Expansion& x;
        ~Keep() { work.Parsed = std::move(x.Parsed); }
    } keep{work, x};
    // The labels set apart, until the render ends.
    struct Restore {
        DefinesTable& table;
        std::vector<std::pair<int, DefineEntry>> saved;
        ~Restore() {
            for (auto& [at, entry] : saved) table[static_cast<size_t>(at)] = std::move(entry);
        }
    } restore{protocol.Defines, {}};
    for (const SetApart& label : apart) {
        const int at = FindDefine(protocol.Defines, label.Label);
        if (at == 0) continue;
        DefineEntry& entry = protocol.Defines[static_cast<size_t>(at)];
        restore.saved.emplace_back(at, entry);
        entry.Type = Number;
        entry.Value = label.Value;
        entry.Text = std::to_string(label.Value);
    }
    const std::string once = protocol.OnceForm.empty() ? protocol.RepeatForm : protocol.OnceForm;
    const std::string repeat = protocol.RepeatForm.empty() ? once : protocol.RepeatForm;
    std::vector<int32_t> raw;
    std::vector<bool> last;
    try {
        BurstSequence& target = work.Target;
        for (int frame = 0; frame <= repeats; ++frame) {
            const int16_t length = ExpandForm(x, host, frame == 0 ? once : repeat, target, 1);
            for (int i = 1; i <= length; ++i) {
                raw.push_back(target.Durations[i]);
                last.push_back(i == length);
            }
            if (raw.size() > kMaxCaptureDurations + 2) return false;
        }
        if (values)
            for (const std::string& label : labels)
                values->emplace_back(label, EvaluateLabel(protocol.Defines, current, host, label));
    } catch (const CorvaleError&) {
        return false;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        const int32_t d = raw[i];
        if (d == 0) continue;
        if (out.Durations.empty() && d < 0) continue;
        if (!out.Durations.empty() && (out.Durations.back() > 0) == (d > 0)) {
            out.Durations.back() = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{out.Durations.back()} + d, -kMaxCaptureDuration, kMaxCaptureDuration));
            out.Lenient.back() = out.Lenient.back() || last[i];
        } else {
            out.Durations.push_back(d);
            out.Lenient.push_back(last[i] && d < 0);
        }
    }
    return !out.Durations.empty();
}

// Compares the capture from `from` with the rendering; the mean relative
// difference of the durations compared strictly, or -1 when one differs.
double Compare(const std::vector<int32_t>& capture, size_t from, const Rendered& r, size_t& used) {
    double error = 0;
    int strict = 0;
    size_t i = 0;
    for (; i < r.Durations.size(); ++i) {
        const int64_t nominal = Magnitude(r.Durations[i]);
        const bool space = r.Durations[i] < 0;
        if (from + i >= capture.size()) {
            // Cut after the last mark.
            if (space && i + 1 == r.Durations.size()) break;
            return -1;
        }
        const int64_t measured = Magnitude(capture[from + i]);
        const bool lenient = space && (r.Lenient[i] || nominal >= kSilence);
        if (!Within(nominal, measured, lenient)) return -1;
        if (!lenient) {
            error += std::abs(static_cast<double>(measured - nominal)) / static_cast<double>(nominal);
            ++strict;
        }
    }
    used = std::min(capture.size(), from + i);
    return strict == 0 ? 0 : error / strict;
}

}  // namespace

DecodeResult Decoder::Decode(const Capture& capture) const {
    DecodeResult result;
    const std::string problem = CaptureProblem(capture.Durations);
    if (!problem.empty()) {
        result.Reason = problem;
        result.Refused = true;
        return result;
    }
    if (capture.Frequency < 0) {
        result.Reason = "the capture's carrier is below 0";
        result.Refused = true;
        return result;
    }
    const std::vector<int32_t> signal = Normalised(capture.Durations);
    if (signal.size() < 3) {
        result.Reason = "the capture is too short for a code";
        return result;
    }
    bool timingMatched = false, carrierDiffers = false;
    for (const Entry& entry : entries_) {
        const ProtocolDef& p = entry.Protocol;
        Matcher m{nullptr, 0, std::string_view(p.BitOrder) == "MSB", entry.Symbols, SymbolBits(p), entry.Whole};
        // A stray mark (and its space) before the code is passed over.
        for (const size_t offset : {size_t{0}, size_t{2}}) {
            if (offset >= signal.size()) break;
            m.d = signal.data() + offset;
            m.n = static_cast<int32_t>(signal.size() - offset);
            m.budget = kSearchBudget;
            Cursor c;
            if (!m.Walk(entry.Once.Elements, 0, 0, Cursor{}, c)) continue;
            Matcher::EndFrame(c);
            int repeats = 0;
            while (entry.Repeat.Usable && c.At < m.n) {
                Cursor next;
                if (!m.Walk(entry.Repeat.Elements, 0, 0, c, next) || next.At <= c.At) break;
                Matcher::EndFrame(next);
                c = next;
                ++repeats;
            }
            const int32_t left = m.Finish(c);
            if (left < 0) continue;
            timingMatched = true;
            if (capture.Frequency > 0 && p.Frequency > 0 &&
                std::abs(capture.Frequency - p.Frequency) > kCarrierTolerance * p.Frequency) {
                carrierDiffers = true;
                break;
            }
            // Proved by rendering the codes found.
            CurrentCodes codes;
            codes.CurrentDevice = static_cast<int32_t>(c.Bits[0]);
            codes.CurrentFunction = static_cast<int32_t>(c.Bits[1]);
            codes.CurrentExtension = static_cast<int32_t>(c.Bits[2]);
            codes.CurrentToggle = static_cast<int32_t>(c.Bits[3]);
            DecodeMatch match;
            Rendered rendered;
            std::vector<SetApart> apart;
            for (size_t slot = kCodeSlots; slot < entry.SlotLabels.size(); ++slot)
                if (c.Known[slot] != 0) apart.push_back({entry.SlotLabels[slot], static_cast<int32_t>(c.Bits[slot])});
            if (!RenderFrames(entry.Work, codes, apart, repeats, rendered, &match.Values, entry.Labels)) continue;
            size_t used = 0;
            const double error = Compare(signal, offset, rendered, used);
            if (error < 0) continue;
            match.Protocol = p.ProtocolName;
            match.Device = codes.CurrentDevice;
            match.Function = codes.CurrentFunction;
            match.Repeats = repeats;
            // A stray duration or two after the code leaves it exact.
            match.Exact = signal.size() - used <= 2;
            match.Error = error;
            if (capture.Frequency > 0 && p.Frequency > 0)
                match.CarrierError = std::abs(static_cast<double>(capture.Frequency - p.Frequency)) / p.Frequency;
            match.Preference = p.Preference;
            result.Matches.push_back(std::move(match));
            break;
        }
    }
    // Errors within a percent of each other are taken as equal, so that the
    // protocol file's preference chooses between twins.
    std::stable_sort(result.Matches.begin(), result.Matches.end(), [](const DecodeMatch& a, const DecodeMatch& b) {
        if (a.Exact != b.Exact) return a.Exact;
        const int ea = static_cast<int>(a.Error * 100), eb = static_cast<int>(b.Error * 100);
        if (ea != eb) return ea < eb;
        // Carriers within 2 % of each other are taken as equal too (NEC2's
        // 38 kHz and Pioneer's 40 kHz are not).
        const int ca = static_cast<int>(a.CarrierError * 50), cb = static_cast<int>(b.CarrierError * 50);
        if (ca != cb) return ca < cb;
        if (a.Preference != b.Preference) return a.Preference > b.Preference;
        return a.Error < b.Error;
    });
    if (result.Matches.empty())
        result.Reason = carrierDiffers  ? "the timing matches a protocol of the library, the carrier does not"
                        : timingMatched ? "the timing fits a protocol's form, but no code of it renders the capture"
                                        : "no protocol of the library matches the timing";
    return result;
}

std::vector<ProtocolDef> ReadLibraryProtocols(const std::string& folder, Host& host) {
    std::vector<ProtocolDef> protocols;
    for (const std::string& name : ListFilesWithExtension(folder, ".irp")) {
        std::string text;
        if (!ReadTextFile(JoinPath(folder, name), text)) continue;
        protocols.push_back(ReadProtocol(text, name, host));
    }
    return protocols;
}

}  // namespace corvale
