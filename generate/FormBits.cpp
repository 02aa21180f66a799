#include "generate/FormBits.h"

#include <cmath>

#include "generate/Expand.h"

namespace corvale {

namespace {

// The sink of the walk that makes bit strings. The value carries over from
// one field to the next.
struct BitRun {
    bool msbFirst;
    const std::function<void(const std::string&)>& field;
    int32_t value = 0;
    BitFormEnd end = BitFormEnd::Whole;

    // A blank item is looked up as the label with no name.
    static constexpr bool BlankIsLabel = true;
    void StartPass() {}
    bool Stopped() const { return end != BitFormEnd::Whole; }
    void Raw(const std::vector<RawWord>&, ItemPlace place) {
        if (!place.First && !place.Last) end = BitFormEnd::RawDataInside;
    }
    void Field(int32_t v, const FormItem& item) {
        value = v;
        Emit(item);
    }
    void RawLabel(const std::vector<RawWord>&, const FormItem& item, ItemPlace place) {
        if (!place.Last)
            end = BitFormEnd::RawDataInside;
        else
            Emit(item);
    }
    void ExtentLabel(double, const FormItem& item, ItemPlace place) {
        if (!place.Last)
            end = BitFormEnd::TimingInside;
        else
            Emit(item);
    }
    void Unresolved(const FormItem& item, ItemPlace) { Emit(item); }

    void Emit(const FormItem& item) {
        const int16_t count = item.CountIsNumber ? ToInteger(item.Count) : int16_t{0};
        const bool order = msbFirst != item.Reversed;
        if (item.Sliced) {
            // The bits cut from the value as the signal cuts them; the value
            // carried over stays whole.
            const uint64_t mask = count >= 31 ? uint64_t{0x7FFFFFFF} : (uint64_t{1} << count) - 1;
            uint64_t bits = static_cast<uint64_t>(ShiftedField(value, item.Shift)) & mask;
            if (item.Complement) bits = mask - bits;
            field(FieldBits(static_cast<int32_t>(bits), count, order));
            return;
        }
        if (item.Complement) value = ToLong(std::pow(2.0, item.Count) - 1 - value);
        field(FieldBits(value, count, order));
    }
};

}  // namespace

std::string FieldBits(int32_t value, int16_t count, bool msbFirst) {
    std::string s;
    double v = value;
    for (int i = count; i >= 1; --i) {
        const double weight = std::pow(2.0, i - 1);
        char bit = '0';
        if (weight <= v) {
            bit = '1';
            v -= weight;
        }
        if (msbFirst)
            s += bit;
        else
            s.insert(s.begin(), bit);
    }
    return s;
}

BitFormEnd FormBitFields(Expansion& x, Host& host, const std::string& form,
                         const std::function<void(const std::string&)>& field) {
    ProtocolDef& protocol = x.Protocol;
    // The form states the timing of a one and a zero only.
    if (!protocol.Symbols.empty())
        throw CapacityError("The CDJ form has two bit symbols; " + protocol.ProtocolName + " has " +
                            std::to_string(protocol.Symbols.size() / 2));
    RefreshCodeLabels(protocol.Defines, x.Codes);
    BitRun run{protocol.BitOrder == "MSB", field};
    const std::vector<FormItem>& items = ParsedOnce(x.Parsed.Forms, form, ParseForm);
    WalkForm(FormWalk{protocol.Defines, x.Codes, x.Parsed, host}, items, 1, run);
    return run.end;
}

}  // namespace corvale
