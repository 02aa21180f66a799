#include "generate/Expand.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "equation/Equation.h"
#include "host/Host.h"

namespace corvale {

namespace {

constexpr int kMaxFieldBits = 64;  // values are 64 bits wide

// One form's expansion into one target: the sink of the walk that makes
// durations.
struct FormRun {
    Expansion& x;
    Host& host;
    BurstSequence& target;
    int16_t index = 0;
    int32_t elapsed = 0;  // since the pass or the last extent began

    static constexpr bool BlankIsLabel = false;
    void StartPass() { elapsed = 0; }
    static constexpr bool Stopped() { return false; }
    void Raw(const std::vector<RawWord>& words, ItemPlace);
    void Field(int32_t value, const FormItem& item) { WideField(value, item); }
    void WideField(int64_t value, const FormItem& item);
    void SymbolField(int64_t value, const FormItem& item, int n);
    void RawLabel(const std::vector<RawWord>& words, const FormItem&, ItemPlace place) { Raw(words, place); }
    void ExtentLabel(double extent, const FormItem&, ItemPlace);
    void Unresolved(const FormItem&, ItemPlace) {}
};

// Closes a frame to `extent` microseconds counted since the pass or the last
// extent began. The form rule overwrites a trailing space.
void FormRun::ExtentLabel(double extent, const FormItem&, ItemPlace) {
    const int32_t e = ToLong(extent);
    if (index == 0 || target.Durations[index] > 0) ++index;
    PutDuration(target, index, ToLong(static_cast<double>(elapsed) - e));
    elapsed = 0;
}

// The raw-data rule: a trailing space d becomes ElapsedTime - e - d.
void CloseRawFrame(FormRun& run, double extent) {
    BurstSequence& target = run.target;
    if (run.index == 0 || target.Durations[run.index] > 0) {
        ++run.index;
        PutDuration(target, run.index, ToLong(run.elapsed - extent));
    } else {
        PutDuration(target, run.index, ToLong(run.elapsed - extent - target.Durations[run.index]));
    }
    run.elapsed = 0;
}

// The index moves only after the write has passed its range check, so it never points beyond the
// last duration written.
void AppendRaw(FormRun& run, int32_t value) {
    PutDuration(run.target, run.index + 1, value);
    ++run.index;
    run.elapsed = AddTime(run.elapsed, Magnitude(value));
}

// Appends a field's bits, least significant first unless the protocol is
// MSB first.
void FormRun::WideField(int64_t value, const FormItem& item) {
    if (item.Shift != 0) value = ShiftedField(value, item.Shift);
    const double count = item.Count;
    const bool complement = item.Complement;
    const int16_t n = ToInteger(count);
    if (n < 1) return;
    if (n > kMaxFieldBits)
        throw CapacityError("A field of " + std::to_string(n) + " bits is more than " + std::to_string(kMaxFieldBits));
    const ProtocolDef& p = x.Protocol;
    if (!p.Symbols.empty()) {
        SymbolField(value, item, n);
        return;
    }
    const BurstPair one = BitBurst(p.OneOn, p.OneOff);
    const BurstPair zero = BitBurst(p.ZeroOn, p.ZeroOff);
    // Compared as views, the sizes first: a string would measure the name
    // and compare the characters for every field.
    const bool msbFirst = (std::string_view(p.BitOrder) == "MSB") != item.Reversed;
    const bool whole = count == n;
    if (whole && index + 2 * n <= kMaxDurations && one.Mark != INT32_MIN && one.Space != INT32_MIN &&
        zero.Mark != INT32_MIN && zero.Space != INT32_MIN) {
        // The field fits: its pairs are written straight, and as every time
        // added is positive, the sum overflows at the end if it does at all.
        int32_t* d = &target.Durations[index + 1];
        int64_t sum = elapsed;
        const uint64_t bits = static_cast<uint64_t>(complement ? ~value : value);
        const int64_t oneTime = Magnitude(one.Mark) + Magnitude(one.Space);
        const int64_t zeroTime = Magnitude(zero.Mark) + Magnitude(zero.Space);
        for (int i = 0; i < n; ++i) {
            const bool bit = (bits >> (msbFirst ? n - 1 - i : i)) & 1;
            const BurstPair& pair = bit ? one : zero;
            *d++ = pair.Mark;
            *d++ = pair.Space;
            sum += bit ? oneTime : zeroTime;
        }
        if (sum > INT32_MAX) throw OverflowError();
        index = static_cast<int16_t>(index + 2 * n);
        elapsed = static_cast<int32_t>(sum);
        return;
    }
    for (int i = 1; i <= n; ++i) {
        // Powers of two of whole exponents are exact shifts.
        const int exponent = msbFirst ? n - i : i - 1;
        const uint64_t mask =
            whole || !msbFirst ? uint64_t{1} << exponent : static_cast<uint64_t>(WideValue(std::pow(2.0, count - i)));
        const bool bit = (static_cast<uint64_t>(value) & mask) != 0;
        AppendBurstPair(target, index, bit != complement ? one : zero, elapsed);
    }
}

// A field of a protocol of 2^b symbols: its bits b at a time, each group the
// number of its symbol, in the protocol's bit order (the groups, not their bits).
void FormRun::SymbolField(int64_t value, const FormItem& item, int n) {
    const std::vector<int32_t>& symbols = x.Protocol.Symbols;
    const int count = static_cast<int>(symbols.size() / 2);
    int b = 0;
    while ((1 << b) < count) ++b;
    if (n % b != 0)
        throw CapacityError("A field of " + std::to_string(n) + " bits does not divide into symbols of " +
                            std::to_string(b) + " bits");
    const bool msbFirst = (std::string_view(x.Protocol.BitOrder) == "MSB") != item.Reversed;
    const uint64_t bits = static_cast<uint64_t>(item.Complement ? ~value : value);
    const int groups = n / b;
    for (int i = 0; i < groups; ++i) {
        const int shift = (msbFirst ? groups - 1 - i : i) * b;
        const size_t symbol = static_cast<size_t>((bits >> shift) & static_cast<uint64_t>(count - 1));
        AppendBurstPair(target, index, BitBurst(symbols[2 * symbol], symbols[2 * symbol + 1]), elapsed);
    }
}

void FormRun::Raw(const std::vector<RawWord>& words, ItemPlace) {
    const ProtocolDef& p = x.Protocol;
    for (const RawWord& word : words) {
        if (word.Kind == RawWord::ExtentWord) {
            CloseRawFrame(*this, word.Value);
        } else if (word.Kind == RawWord::NumberWord) {
            AppendRaw(*this, ScaleRawTime(ToLong(word.Value), p.TimeBase));
        } else {
            const int at = FindDefine(p.Defines, word.Name);
            if (at == 0) {
                host.MsgBox("Name " + word.Name + " Is not defined in the Defines Tables");
                continue;
            }
            const DefineEntry& entry = p.Defines[at];
            switch (entry.Type) {
                case Number:
                case Variable:
                    AppendRaw(*this, ToLong(entry.Value));
                    break;
                case Extent:
                    CloseRawFrame(*this, entry.Value);
                    break;
                case RawData:
                    host.MsgBox("Raw data may not be embedded in raw data");
                    AppendRaw(*this, 0);
                    break;
                default:
                    // An expression has a value for fields, no duration: the
                    // code cannot be made, and a 0 in its place would pass.
                    throw CapacityError("Name " + word.Name + " type=" + std::to_string(entry.Type) +
                                        " has no defined meaning in raw data of protocol " + p.ProtocolName);
            }
        }
    }
}

// ExpandForm without clearing the target first: only the durations up to
// the length it returns are written, and only those are read.
int16_t ExpandInto(Expansion& x, Host& host, const std::string& form, BurstSequence& target, int16_t passes) {
    ProtocolDef& protocol = x.Protocol;
    protocol.TimeBase = ExpansionTimeBase(protocol.TimeBase);
    RefreshCodeLabels(protocol.Defines, x.Codes);
    target.Durations[0] = 0;
    FormRun run{x, host, target};
    const std::vector<FormItem>& items = ParsedOnce(x.Parsed.Forms, form, ParseForm);
    WalkForm(FormWalk{protocol.Defines, x.Codes, x.Parsed, host}, items, passes, run);
    if (std::string_view(protocol.Modulation) == "PPM" && x.Options.MergePpm) MergeAdjacentDurations(target, run.index);
    target.Length = run.index;
    return run.index;
}

std::string Decimal(int32_t n) { return std::to_string(n); }

// One key code of either part, with a protocol of its own when it names one.
void ExpandCode(Expansion& x, Host& host, Code& result, const KeyCode& code, bool first, bool repeat) {
    x.Codes.CurrentFunction = code.FunctionCode;
    x.Codes.CurrentDevice = code.DeviceCode;
    result.FunctionID = code.FunctionCode;
    result.ButtonID = code.DeviceCode;
    std::string& text = result.FullText;
    if (first) {
        text = x.DeviceName;
        text += " (";
    } else {
        text += "-(";
    }
    text += Decimal(code.DeviceCode);
    text += ',';
    text += Decimal(code.FunctionCode);
    text += ')';

    auto expand = [&] {
        const ProtocolDef& p = x.Protocol;
        if (!p.Domains.empty()) {
            RefreshCodeLabels(x.Protocol.Defines, x.Codes);
            const std::string problem = DomainProblem(p, x.Codes, host);
            if (!problem.empty()) throw CapacityError(problem);
        }
        const std::string& form = !repeat ? p.OnceForm : (p.RepeatForm.empty() ? p.OnceForm : p.RepeatForm);
        BurstSequence& work = x.Work;
        const int16_t length = ExpandInto(x, host, form, work, code.Count);
        BurstSequence& sequence = result.Sequence;
        if (!repeat) {
            AppendDurations(sequence, sequence.OnceLength, work, length);
            sequence.OnceLength = static_cast<int16_t>(sequence.OnceLength + length);
        } else {
            AppendDurations(sequence, sequence.OnceLength + sequence.RepeatLength, work, length);
            sequence.RepeatLength = static_cast<int16_t>(sequence.RepeatLength + length);
        }
    };

    if (EqualsUpperCase(code.Protocol, x.Protocol.ProtocolName))
        expand();
    else if (!WithProtocol(x.Protocol, x.Library, host, code.Protocol, expand))
        host.MsgBox("Protocol " + code.Protocol + " Not in Device Library");
}

}  // namespace

std::string DomainProblem(const ProtocolDef& protocol, const CurrentCodes& codes, Host& host, bool codesOnly) {
    for (const ParameterDomain& domain : protocol.Domains) {
        const int at = FindDefine(protocol.Defines, domain.Label);
        if (at == 0) continue;
        const DefineEntry& entry = protocol.Defines[at];
        std::string what = "value of " + domain.Label;
        int64_t value;
        if (entry.Type == Variable && EqualsUpperCase(entry.Text, "DEVICE")) {
            what = "device code";
            value = codes.CurrentDevice;
        } else if (entry.Type == Variable && EqualsUpperCase(entry.Text, "FUNCTION")) {
            what = "function code";
            value = codes.CurrentFunction;
        } else if (entry.Type == Variable && EqualsUpperCase(entry.Text, "EXTENSION")) {
            what = "extension code";
            value = codes.CurrentExtension;
        } else if (entry.Type == Variable && EqualsUpperCase(entry.Text, "TOGGLE")) {
            continue;  // 0 or 1, whatever the domain
        } else {
            if (codesOnly) continue;
            value = EvaluateWideLabel(protocol.Defines, codes, host, domain.Label);
        }
        if (value < domain.First || value > domain.Last)
            return "The " + what + " " + std::to_string(value) + " is outside the domain " + DomainText(domain) +
                   " of " + protocol.ProtocolName;
    }
    return {};
}

std::string CodeLabel(const ProtocolDef& protocol, const std::string& word) {
    for (size_t i = 1; i < protocol.Defines.size(); ++i) {
        const DefineEntry& entry = protocol.Defines[i];
        if (entry.Type == Variable && EqualsUpperCase(entry.Text, word)) return entry.Label;
    }
    return {};
}

void RefreshCodeLabels(DefinesTable& table, const CurrentCodes& codes) {
    for (size_t i = 1; i < table.size(); ++i) {
        DefineEntry& entry = table[i];
        if (entry.Type != Variable) continue;
        // Any case, as a label is found to be a code label.
        if (EqualsUpperCase(entry.Text, "DEVICE"))
            entry.Value = codes.CurrentDevice;
        else if (EqualsUpperCase(entry.Text, "FUNCTION"))
            entry.Value = codes.CurrentFunction;
        else if (EqualsUpperCase(entry.Text, "EXTENSION"))
            entry.Value = codes.CurrentExtension;
        else if (EqualsUpperCase(entry.Text, "TOGGLE"))
            entry.Value = codes.CurrentToggle;
    }
}

void ApplyKeyDefines(ProtocolDef& protocol, Host& host, const KeyEntry& key) {
    // Bounded by the stored array as well as by the key's count, so a count larger than the array
    // reads nothing beyond it.
    for (int d = 0; d < key.DefineCount && d < static_cast<int>(key.KeyDefines.size()); ++d)
        AddDefine(protocol.Defines, protocol.TimeBase, key.KeyDefines[d], true, host);
}

bool WithProtocol(ProtocolDef& inForce, const ProtocolLibrary& library, Host& host, const std::string& name,
                  const std::function<void()>& body) {
    // Read before anything is swapped, so an unknown name leaves the protocol in force untouched.
    std::optional<ProtocolDef> other = library.Read(name, host);
    if (!other) return false;
    // The destructor puts the saved protocol back even when `body` throws. The swap replaces the
    // contents of the same object, so references to it stay valid, and changes `body` makes to the
    // borrowed protocol are dropped.
    struct Restore {
        ProtocolDef& inForce;
        ProtocolDef saved;
        ~Restore() { inForce = std::move(saved); }
    } restore{inForce, std::exchange(inForce, std::move(*other))};
    body();
    return true;
}

Code ExpandKey(Expansion& x, KeyEntry& key, Host& host) {
    Code result;
    BurstSequence& sequence = result.Sequence;
    result.Label = key.Label;

    ApplyKeyDefines(x.Protocol, host, key);

    const bool onePass = x.Options.OnePass;
    const std::span<KeyCode> once = key.OnceCodes(), repeat = key.RepeatCodes();
    // Each once code is a press of its own; what a held key adds repeats the last press.
    for (size_t i = 0; i < once.size(); ++i) {
        if (onePass) once[i].Count = 1;
        x.Codes.CurrentToggle = static_cast<int32_t>(i % 2);
        if (once[i].Count > 0) ExpandCode(x, host, result, once[i], i == 0, false);
    }
    x.Codes.CurrentToggle = once.empty() ? 0 : static_cast<int32_t>((once.size() - 1) % 2);
    if (!repeat.empty()) {
        for (size_t i = 0; i < repeat.size(); ++i) {
            if (onePass) repeat[i].Count = 1;
            if (repeat[i].Count > 0) ExpandCode(x, host, result, repeat[i], i == 0, true);
        }
    } else if (!x.Protocol.RepeatForm.empty()) {
        BurstSequence& work = x.Work;
        const int16_t length = ExpandInto(x, host, x.Protocol.RepeatForm, work, 1);
        AppendDurations(sequence, sequence.OnceLength, work, length);
        sequence.RepeatLength = length;
    }
    sequence.Length = static_cast<int16_t>(sequence.OnceLength + sequence.RepeatLength);
    return result;
}

int16_t ExpandForm(Expansion& x, Host& host, const std::string& form, BurstSequence& target, int16_t passes) {
    // Clears the whole target, so places beyond the returned length read as 0 whatever it held
    // before.
    target.Durations.fill(0);
    return ExpandInto(x, host, form, target, passes);
}

}  // namespace corvale
