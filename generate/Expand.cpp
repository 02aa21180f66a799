/*
 * Builds a key's signal by walking the items of the protocol's forms and writing marks and spaces
 * for each. ExpandKey applies the key's own labels, then expands its once codes and after them its
 * repeat codes. Each code is expanded into the shared work buffer of the Expansion and appended to
 * the result, so the once part must be complete before the repeat part begins. The protocol in
 * force, the current codes and the parsed texts also live in the Expansion and carry over from key
 * to key.
 */
#include "generate/Expand.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "equation/Equation.h"
#include "host/Host.h"

namespace corvale {

namespace {

constexpr int kMaxFieldBits = 31;  // the mask of a 32nd bit does not fit a Long

// One form's expansion into one target.
struct FormRun {
    Expansion& x;
    Host& host;
    BurstSequence& target;
    int16_t index = 0;
    int32_t elapsed = 0;  // since the pass or the last extent began
};

// Closes a frame to `extent` microseconds counted since the pass or the last
// extent began. The form rule overwrites a trailing space.
void CloseFrame(FormRun& run, int32_t extent) {
    if (run.index == 0 || run.target.Durations[run.index] > 0) ++run.index;
    // The difference is taken as a double, so it cannot overflow 32 bits before ToLong converts
    // it.
    PutDuration(run.target, run.index, ToLong(static_cast<double>(run.elapsed) - extent));
    run.elapsed = 0;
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
void EmitBits(FormRun& run, int32_t value, double count, bool complement) {
    // A count may come with a fraction. `n` is the number of pairs written, while `count` itself
    // is kept for the masks of the MSB path below.
    const int16_t n = ToInteger(count);
    if (n < 1) return;
    if (n > kMaxFieldBits)
        throw CapacityError("A field of " + std::to_string(n) + " bits is more than " + std::to_string(kMaxFieldBits));
    const ProtocolDef& p = run.x.Protocol;
    const BurstPair one = BitBurst(p.OneOn, p.OneOff);
    const BurstPair zero = BitBurst(p.ZeroOn, p.ZeroOff);
    const bool msbFirst = p.BitOrder == "MSB";
    const bool whole = count == n;
    if (whole && run.index + 2 * n <= kMaxDurations && one.Mark != INT32_MIN && one.Space != INT32_MIN &&
        zero.Mark != INT32_MIN && zero.Space != INT32_MIN) {
        // The field fits: its pairs are written straight, and as every time
        // added is positive, the sum overflows at the end if it does at all.
        int32_t* d = &run.target.Durations[run.index + 1];
        // 64 bits easily hold the sum of 31 pairs, so one check after the loop is enough. Index
        // and elapsed time are stored only once that check has passed.
        int64_t elapsed = run.elapsed;
        for (int i = 1; i <= n; ++i) {
            const int32_t mask = int32_t{1} << (msbFirst ? n - i : i - 1);
            const BurstPair& pair = ((value & mask) != 0) != complement ? one : zero;
            *d++ = pair.Mark;
            *d++ = pair.Space;
            elapsed += Magnitude(pair.Mark) + Magnitude(pair.Space);
        }
        if (elapsed > INT32_MAX) throw OverflowError();
        run.index = static_cast<int16_t>(run.index + 2 * n);
        run.elapsed = static_cast<int32_t>(elapsed);
        return;
    }
    // The slower path checks each write and each sum, so a field that does not fit fails at the
    // exact duration that passes the limit. It also serves counts with a fraction.
    for (int i = 1; i <= n; ++i) {
        // Powers of two of whole exponents are exact shifts.
        const int exponent = msbFirst ? n - i : i - 1;
        // Only an MSB field with a fractional count needs the power: its exponents, `count - i`,
        // are not whole, so a shift cannot express them.
        const int32_t mask = whole || !msbFirst ? int32_t{1} << exponent : ToLong(std::pow(2.0, count - i));
        const bool bit = (value & mask) != 0;
        AppendBurstPair(run.target, run.index, bit != complement ? one : zero, run.elapsed);
    }
}

// Sorts words by their first sign or by being a number: "^108000 560 LEAD" gives an extent of
// 108000, the number 560 and the name LEAD. Names are kept as text because what they stand for may
// change between keys. Repeated blanks give empty words, which are skipped.
std::vector<RawWord> ParseRawText(std::string_view rest) {
    std::vector<RawWord> words;
    while (!rest.empty()) {
        std::string word = GetToken(rest, " ");
        if (word.empty()) continue;
        if (word[0] == '^')
            words.push_back({RawWord::ExtentWord, LeadingValue(std::string_view(word).substr(1)), {}});
        else if (IsNumberText(word))
            words.push_back({RawWord::NumberWord, LeadingValue(word), {}});
        else
            words.push_back({RawWord::NameWord, 0, std::move(word)});
    }
    return words;
}

// Splits a form at its commas. "-F:8" becomes the label F with count 8 and its bits complemented,
// and "~5:8" the number 5 complemented, which sends the bits of 250. Nothing is evaluated here, so
// the result depends on the text alone and can be kept for later keys.
std::vector<FormItem> ParseForm(std::string_view items) {
    std::vector<FormItem> parsed;
    while (!items.empty()) {
        std::string item = GetToken(items, ",");
        if (item.empty()) continue;
        FormItem result;
        if (item[0] == '[') {
            // The first and last characters are cut off as the brackets. A lone "[" yields no
            // words, and the size test keeps the length from wrapping below zero. The item keeps
            // its default kind, RawItem.
            result.Raw = ParseRawText(std::string_view(item).substr(1, item.size() >= 2 ? item.size() - 2 : 0));
            parsed.push_back(std::move(result));
            continue;
        }
        result.Complement = item[0] == '-' || item[0] == '~';
        if (result.Complement) item.erase(0, 1);
        std::string name = GetToken(item, ":");
        result.Count = LeadingValue(item);
        if (IsNumberText(name)) {
            result.Kind = FormItem::NumberItem;
            result.Number = LeadingValue(name);
        } else {
            result.Kind = FormItem::LabelItem;
            result.Name = std::move(name);
        }
        parsed.push_back(std::move(result));
    }
    return parsed;
}

// The items of a text, split the first time it is met. A run whose keys
// give many texts of their own starts again rather than keep them all.
template <typename Items, typename Parse>
const Items& ParsedOnce(std::unordered_map<std::string, Items>& cache, const std::string& text, Parse parse) {
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();
    return cache.emplace(text, parse(text)).first->second;
}

// Numbers written in the text are scaled by the protocol's time base, whereas the values of labels
// are appended as the table holds them. An extent closes the frame by the raw-data rule, even when
// it comes from a label.
void EmitRawData(FormRun& run, const std::vector<RawWord>& words) {
    const ProtocolDef& p = run.x.Protocol;
    Host& host = run.host;
    for (const RawWord& word : words) {
        if (word.Kind == RawWord::ExtentWord) {
            CloseRawFrame(run, word.Value);
        } else if (word.Kind == RawWord::NumberWord) {
            AppendRaw(run, ScaleRawTime(ToLong(word.Value), p.TimeBase));
        } else {
            const int at = FindDefine(p.Defines, word.Name);
            if (at == 0) {
                // An undefined name is reported and adds no duration; the labels below that cannot
                // be used here add a 0 instead.
                host.MsgBox("Name " + word.Name + " Is not defined in the Defines Tables");
                continue;
            }
            const DefineEntry& entry = p.Defines[at];
            switch (entry.Type) {
                case Number:
                case Variable:
                    AppendRaw(run, ToLong(entry.Value));
                    break;
                case Extent:
                    CloseRawFrame(run, entry.Value);
                    break;
                case RawData:
                    host.MsgBox("Raw data may not be embedded in raw data");
                    AppendRaw(run, 0);
                    break;
                default:
                    host.MsgBox("Name " + word.Name + " type=" + std::to_string(entry.Type) +
                                " has no defined meaning");
                    AppendRaw(run, 0);
                    break;
            }
        }
    }
}

// The label's type in the defines table decides what is written: bits for values and expressions,
// durations for raw data, a closing space for an extent. Only bits use `count` and `complement`.
// An undefined name writes nothing and gives no message.
void EmitLabel(FormRun& run, const std::string& name, double count, bool complement) {
    const DefinesTable& table = run.x.Protocol.Defines;
    const int at = FindDefine(table, name);
    if (at == 0) return;
    const DefineEntry& entry = table[at];
    switch (entry.Type) {
        case Variable:
            // What the evaluator gives such a label, without finding it again.
            if (EqualsUpperCase(entry.Text, "DEVICE"))
                EmitBits(run, run.x.Codes.CurrentDevice, count, complement);
            else if (EqualsUpperCase(entry.Text, "FUNCTION"))
                EmitBits(run, run.x.Codes.CurrentFunction, count, complement);
            else if (EqualsUpperCase(entry.Text, "EXTENSION"))
                EmitBits(run, run.x.Codes.CurrentExtension, count, complement);
            else
                EmitBits(run, EvaluateLabel(table, run.x.Codes, run.host, name), count, complement);
            break;
        case Number:
        case Expression:
        case VariableExpression:
            // Evaluated each time the item is met, since the result can depend on the current
            // device and function codes.
            EmitBits(run, EvaluateLabel(table, run.x.Codes, run.host, name), count, complement);
            break;
        case RawData:
            EmitRawData(run, ParsedOnce(run.x.Parsed.Raw, entry.Text, ParseRawText));
            break;
        case Extent:
            CloseFrame(run, ToLong(entry.Value));
            break;
        default:
            break;
    }
}

// ExpandForm without clearing the target first: only the durations up to
// the length it returns are written, and only those are read.
int16_t ExpandInto(Expansion& x, Host& host, const std::string& form, BurstSequence& target, int16_t passes) {
    ProtocolDef& protocol = x.Protocol;
    protocol.TimeBase = ExpansionTimeBase(protocol.TimeBase);
    // Must come before the items are walked: raw data reads a label's stored value directly and
    // would otherwise send the codes of the code before.
    RefreshCodeLabels(protocol.Defines, x.Codes);
    target.Durations[0] = 0;
    FormRun run{x, host, target};
    const std::vector<FormItem>& items = ParsedOnce(x.Parsed.Forms, form, ParseForm);
    for (int pass = 1; pass <= passes; ++pass) {
        // Each pass times its own frame, so an extent never counts the pass before it. The index
        // is not reset, and the passes follow one another in the target.
        run.elapsed = 0;
        for (const FormItem& item : items) {
            if (item.Kind == FormItem::RawItem)
                EmitRawData(run, item.Raw);
            else if (item.Kind == FormItem::NumberItem)
                EmitBits(run, ToLong(item.Number), item.Count, item.Complement);
            else
                EmitLabel(run, item.Name, item.Count, item.Complement);
        }
    }
    // Merging waits until all passes are written, because frames are closed by the last duration
    // at `index`. It also joins durations of one sign where two passes meet, but not where
    // separate codes are appended later.
    if (protocol.Modulation == "PPM" && x.Options.MergePpm) MergeAdjacentDurations(target, run.index);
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

    // Looks up the protocol when called, not when made, so the same body works on whichever
    // protocol WithProtocol has put in force. A repeat code falls back to the once form when the
    // protocol has no repeat form.
    auto expand = [&] {
        const ProtocolDef& p = x.Protocol;
        const std::string& form = !repeat ? p.OnceForm : (p.RepeatForm.empty() ? p.OnceForm : p.RepeatForm);
        BurstSequence& work = x.Work;
        const int16_t length = ExpandInto(x, host, form, work, code.Count);
        BurstSequence& sequence = result.Sequence;
        if (!repeat) {
            AppendDurations(sequence, sequence.OnceLength, work, length);
            sequence.OnceLength = static_cast<int16_t>(sequence.OnceLength + length);
        } else {
            // Repeat durations follow the whole once part: after 68 once durations, a first repeat
            // code of 4 fills 69 to 72 and the next starts at 73.
            AppendDurations(sequence, sequence.OnceLength + sequence.RepeatLength, work, length);
            sequence.RepeatLength = static_cast<int16_t>(sequence.RepeatLength + length);
        }
    };

    // A code naming the protocol already in force skips the library and keeps the key's own
    // labels. Another protocol is read anew from the library, without those labels.
    if (EqualsUpperCase(code.Protocol, x.Protocol.ProtocolName))
        expand();
    else if (!WithProtocol(x.Protocol, x.Library, host, code.Protocol, expand))
        host.MsgBox("Protocol " + code.Protocol + " Not in Device Library");
}

}  // namespace

void RefreshCodeLabels(DefinesTable& table, const CurrentCodes& codes) {
    // Entry 0 is passed over, as labels are numbered from 1 and a lookup result of 0 means not
    // found.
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

    // Comes first, since the forms of every code below may use labels the key assigns itself.
    ApplyKeyDefines(x.Protocol, host, key);

    const bool onePass = x.Options.OnePass;
    const std::span<KeyCode> once = key.OnceCodes(), repeat = key.RepeatCodes();
    for (size_t i = 0; i < once.size(); ++i) {
        // Set before the test below, so in a one-pass run a code with count 0 is sent once too.
        if (onePass) once[i].Count = 1;
        if (once[i].Count > 0) ExpandCode(x, host, result, once[i], i == 0, false);
    }
    // Repeat codes of the key take the place of the protocol's plain repeat form, even if their
    // counts are all 0. Without them that form is sent for one pass, using the codes left by the
    // last code expanded; with neither, the repeat part stays empty.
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
