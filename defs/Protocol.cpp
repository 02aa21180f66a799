#include "defs/Protocol.h"

#include <filesystem>

#include "defs/ProtocolIndex.h"
#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "host/Files.h"
#include "host/Host.h"

namespace corvale {

std::string SplitKeyword(std::string& line, const char* separator) { return Normalize(GetToken(line, separator)); }

std::string DomainText(const ParameterDomain& domain) {
    return domain.Label + "=" + std::to_string(domain.First) + ".." + std::to_string(domain.Last);
}

namespace {

// A bound of a domain: a whole decimal number, a sign allowed.
bool ReadBound(std::string text, int64_t& bound) {
    text = Trim(text);
    size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size() || text.size() - start > 18) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    bound = std::stoll(text);
    return true;
}

// "F=0..127"; a second line for a label replaces the first.
void ReadDomain(ProtocolDef& protocol, std::string value) {
    const size_t equals = value.find('=');
    const size_t dots = value.find("..");
    ParameterDomain domain;
    if (equals != std::string::npos) domain.Label = UpperCase(Trim(value.substr(0, equals)));
    if (equals == std::string::npos || dots == std::string::npos || dots < equals || domain.Label.empty() ||
        !ReadBound(value.substr(equals + 1, dots - equals - 1), domain.First) ||
        !ReadBound(value.substr(dots + 2), domain.Last))
        throw DefinitionError("A domain is written DOMAIN label=first..last, as DOMAIN F=0..127");
    if (domain.Last < domain.First) throw DefinitionError("The domain " + DomainText(domain) + " ends below its start");
    for (ParameterDomain& d : protocol.Domains)
        if (d.Label == domain.Label) {
            d = domain;
            return;
        }
    protocol.Domains.push_back(domain);
}

// "1,-1|1,-3|2,-1|2,-3": pairs of durations, a power of two of them.
void ReadSymbols(PulseFactors& factors, const std::string& value) {
    std::vector<float> symbols;
    std::string_view rest = value;
    bool good = true;
    while (good && !rest.empty()) {
        std::string pair = GetToken(rest, "|");
        const std::string first = Trim(GetToken(pair, ","));
        const std::string second = Trim(pair);
        good = IsNumberText(first) && IsNumberText(second) && second.find(',') == std::string::npos;
        if (good) {
            symbols.push_back(static_cast<float>(LeadingValue(first)));
            symbols.push_back(static_cast<float>(LeadingValue(second)));
        }
    }
    const size_t count = symbols.size() / 2;
    if (!good || count < 2 || count > 256 || (count & (count - 1)) != 0)
        throw DefinitionError(
            "SYMBOLS is written as 2, 4, 8 ... up to 256 pairs of durations between \"|\", as "
            "SYMBOLS=1,-1|1,-3|1,-5|1,-7");
    factors.Symbols = std::move(symbols);
}

// The keywords only a protocol file has; false for any other.
bool ParseProtocolLine(ProtocolDef& protocol, Host& host, const std::string& keyword, std::string& value,
                       PulseFactors& factors) {
    if (keyword == "DEVICE" || keyword == "FUNCTION" || keyword == "TOLERANCE" || keyword == "INTERMESSAGE" ||
        keyword == "NAME")
        return true;
    if (keyword == "PROTOCOL") {
        protocol.ProtocolName = UpperCase(value);
        return true;
    }
    if (keyword == "PREFERENCE") {
        protocol.Preference = ToInteger(LeadingValue(value));
        return true;
    }
    if (keyword == "DOMAIN") {
        ReadDomain(protocol, value);
        return true;
    }
    if (keyword == "SYMBOLS") {
        ReadSymbols(factors, value);
        return true;
    }
    return ParseProtocolKeyword(protocol, host, keyword, value, factors, false);
}

}  // namespace

ProtocolDef ReadProtocol(const std::string& text, const std::string& fileName, Host& host) {
    SourceFile file(text);
    ProtocolDef protocol;
    PulseFactors factors;
    // Sets the modulation and bit order that hold when the file gives none.
    ResetProtocolDef(protocol, factors);
    while (!file.AtEnd()) {
        const std::string line = ReadSourceLine(file);
        if (line.empty()) continue;
        host.MessagePlace(fileName, file.LineNumber());
        try {
            std::string value = line;
            // "=" is tried first, since splitting "ONE = 1,-3" at the blank would leave the "=" in
            // the value. "DEFINE D=5" fails this way because its keyword part is "DEFINE D", and
            // it is recognised by the split at the blank below.
            std::string keyword = SplitKeyword(value, "=");
            if (ParseProtocolLine(protocol, host, keyword, value, factors)) continue;
            // SplitKeyword has cut the keyword off, so the second try needs the full line again.
            value = line;
            keyword = SplitKeyword(value, " ");
            if (ParseProtocolLine(protocol, host, keyword, value, factors)) continue;
            host.MsgBox("Bad Command in Protocol File " + line);
        } catch (const CorvaleError& e) {
            host.MsgBox(LineMessage(e.what(), file.LineNumber(), fileName, line));
        }
    }
    // The steps below concern the file as a whole, so their messages must not point at the last
    // line read.
    host.MessagePlace(fileName, 0);
    ApplyTimeBase(protocol, factors);
    FinishProtocol(protocol, host);
    return protocol;
}

std::optional<ProtocolDef> ProtocolLibrary::Read(const std::string& name, Host& host) const {
    const std::string path = Index->Find(Folder, name);
    std::string text;
    // A name that is not in the index and a file that cannot be read look the same to the caller.
    if (path.empty() || !ReadTextFile(path, text)) return std::nullopt;
    return ReadProtocol(text, std::filesystem::path(path).filename().string(), host);
}

// Handles the keywords that protocol and device files have in common. It may cut `value` while
// parsing, so callers that need the text again keep their own copy. A number that cannot be
// converted leaves as a CorvaleError, which the line loops report.
bool ParseProtocolKeyword(ProtocolDef& protocol, Host& host, const std::string& keyword, std::string& value,
                          PulseFactors& factors, bool override) {
    if (keyword == "MODULATION") {
        const std::string m = Normalize(value);
        // A substring test, as the names have always been checked.
        if (std::string("PWM PPM BI-PHASE RC5 RC6").find(m) != std::string::npos) {
            protocol.Modulation = m;
        } else {
            host.MsgBox("Modulation Paramaeter " + m + " is Not recognized, PWM assumed");
            protocol.Modulation = "PWM";
        }
        return true;
    }
    if (keyword == "BITORDER" || keyword == "FIRSTBIT") {
        const std::string b = Normalize(value);
        if (std::string("LSB MSB").find(b) != std::string::npos) {
            protocol.BitOrder = b;
        } else {
            host.MsgBox("Bit Order Paramaeter " + b + " is Not recognized, LSB assumed");
            protocol.BitOrder = "LSB";
        }
        return true;
    }
    if (keyword == "FORM") {
        // Without a ";" the repeat form stays empty. Upper case matters because the labels in the
        // table are upper case as well.
        protocol.OnceForm = UpperCase(GetToken(value, ";"));
        protocol.RepeatForm = UpperCase(value);
        return true;
    }
    if (keyword == "ONE" || keyword == "ZERO") {
        // Kept in time-base units: "1,-3" stores 1 and -3. The durations are worked out by the
        // caller, once the time base is known.
        const float on = static_cast<float>(LeadingValue(GetToken(value, ",")));
        const float off = static_cast<float>(LeadingValue(value));
        if (keyword == "ONE") {
            factors.OneOn = on;
            factors.OneOff = off;
        } else {
            factors.ZeroOn = on;
            factors.ZeroOff = off;
        }
        return true;
    }
    if (keyword == "FREQUENCY") {
        // Needs the wider type: 38000, for example, is beyond the 32767 of an int16_t.
        protocol.Frequency = ToLong(LeadingValue(value));
        return true;
    }
    if (keyword == "REPEAT") {
        protocol.RepeatCount = ToInteger(LeadingValue(value));
        return true;
    }
    if (keyword == "TIMEBASE") {
        protocol.TimeBase = ToInteger(LeadingValue(value));
        return true;
    }
    if (keyword == "DEFINE" || keyword == "DEFAULT") {
        // Gets the time base as read so far, so unlike for ONE and ZERO a TIMEBASE line further
        // down comes too late for this definition.
        AddDefine(protocol.Defines, protocol.TimeBase, value, override, host);
        return true;
    }
    if (keyword.empty() || keyword == "CERTIFIED") return true;
    // An unknown keyword is passed over in a device file and refused in a protocol file.
    return override;
}

// Puts every field back to its default except the label table, which is moved out and back in so
// that its entries survive.
void ResetProtocolDef(ProtocolDef& protocol, PulseFactors& factors) {
    DefinesTable defines = std::move(protocol.Defines);
    protocol = ProtocolDef{};
    protocol.Defines = std::move(defines);
    protocol.Modulation = "PWM";
    protocol.BitOrder = "LSB";
    factors = PulseFactors{};
}

void ApplyTimeBase(ProtocolDef& protocol, const PulseFactors& factors) {
    protocol.TimeBase = EffectiveTimeBase(protocol.TimeBase);
    protocol.OneOn = PulseDuration(factors.OneOn, protocol.TimeBase);
    protocol.OneOff = PulseDuration(factors.OneOff, protocol.TimeBase);
    protocol.ZeroOn = PulseDuration(factors.ZeroOn, protocol.TimeBase);
    protocol.ZeroOff = PulseDuration(factors.ZeroOff, protocol.TimeBase);
    protocol.Symbols.clear();
    for (const float factor : factors.Symbols) protocol.Symbols.push_back(PulseDuration(factor, protocol.TimeBase));
}

namespace {

// D and F stand for the current codes unless the protocol says otherwise.
void DefaultCodeLabel(DefinesTable& table, const std::string& word, const std::string& label) {
    // Starts at 1 because element 0 is no label. If some label already stands for the word,
    // nothing is added or changed.
    for (size_t i = 1; i < table.size(); ++i)
        if (UpperCase(table[i].Text) == word) return;
    const int index = FindDefine(table, label);
    if (index != 0) {
        table[index].Text = word;
        table[index].Type = Variable;
    } else {
        table.push_back(DefineEntry{label, word, 0, Variable});
    }
}

}  // namespace

void FinishProtocol(ProtocolDef& protocol, Host& host) {
    if (protocol.OnceForm.empty() && protocol.RepeatForm.empty()) {
        host.MsgBox("No form has beeen specified for " + protocol.ProtocolName + " Protocol");
    } else {
        if (!protocol.OnceForm.empty()) DeclareFormLabels(protocol.Defines, protocol.OnceForm);
        // An identical repeat form would declare the same labels again, so it is skipped.
        if (!protocol.RepeatForm.empty() && protocol.RepeatForm != protocol.OnceForm)
            DeclareFormLabels(protocol.Defines, protocol.RepeatForm);
    }
    // Runs after the forms: "D:8" has just declared D as a Number with the text "D", and this
    // turns it into a Variable with the text "DEVICE". It also runs for a protocol without a form.
    DefaultCodeLabel(protocol.Defines, "DEVICE", "D");
    DefaultCodeLabel(protocol.Defines, "FUNCTION", "F");
}

// Enters the labels a form uses but no definition has given. In "-F:8,1:4,*" the first item
// declares F, the second is skipped as a number and the third as a form sign.
void DeclareFormLabels(DefinesTable& table, std::string form) {
    std::string_view rest = form;
    while (!rest.empty()) {
        std::string item = GetToken(rest, ",");
        if (item.empty()) continue;
        std::string label;
        if (item.find(':') != std::string::npos) {
            label = UpperCase(GetToken(item, ":"));
            // One leading sign belongs to the form and not to the label; left in place, it would
            // hide an existing definition from FindDefine.
            if (!label.empty() && (label[0] == '-' || label[0] == '+')) label.erase(0, 1);
            if (IsNumberText(label)) continue;
        } else {
            if (item == "_" || item == "*" || item == "R*" || item == "R_") continue;
            label = item;
        }
        // The check also keeps a label used twice in a form from being entered twice.
        if (FindDefine(table, label) == 0) table.push_back(DefineEntry{label, label, 0, Number});
    }
}

}  // namespace corvale
