#include "generate/RawText.h"

#include <algorithm>
#include <set>
#include <vector>

#include "defs/Protocol.h"
#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "host/Host.h"

namespace corvale {

namespace {

// Labels in a raw text stand for their own texts, which may name labels
// again. A label met inside its own expansion, or nested too deep, is left
// out; the characters of label text expanded are capped, so that labels
// naming each other several times cannot multiply without end.
constexpr size_t kMaxRawDepth = 16;
constexpr size_t kMaxRawWork = 100000;

struct RawExpansion {
    const ProtocolDef& protocol;
    Host& host;
    std::vector<int> open = {};  // the labels being expanded, outermost first
    int outermost = 0;
    size_t work = 0;
    std::set<std::string> shown = {};
    void Tell(const std::string& message) {
        if (shown.insert(message).second) host.MsgBox(message);
    }
};

struct RawWorkExceeded {};

std::string ExpandRaw(RawExpansion& x, std::string_view text);

std::string ExpandRawLabel(RawExpansion& x, int index) {
    const DefineEntry& entry = x.protocol.Defines[index];
    if (x.open.empty()) x.outermost = index;
    if (std::find(x.open.begin(), x.open.end(), index) != x.open.end()) {
        x.Tell("Label " + entry.Label + " refers to itself; it is left out of the raw text");
        return {};
    }
    if (x.open.size() >= kMaxRawDepth) {
        x.Tell("Label " + x.protocol.Defines[x.outermost].Label + " nests more than " + std::to_string(kMaxRawDepth) +
               " labels; the deepest are left out of the raw text");
        return {};
    }
    x.work += entry.Text.size() + 1;
    if (x.work > kMaxRawWork) throw RawWorkExceeded{};
    x.open.push_back(index);
    std::string result = ExpandRaw(x, entry.Text);
    x.open.pop_back();
    return result;
}

std::string ExpandRaw(RawExpansion& x, std::string_view text) {
    std::string result;
    while (true) {
        std::string token = GetToken(text, " ");
        if (token.empty()) break;
        if (token[0] == '^') {
            result += token;
        } else if (IsNumberText(token)) {
            double value = LeadingValue(token);
            value = ScaleRawTime(value, x.protocol.TimeBase);
            result += ShortestDecimal(value);
        } else {
            const int index = FindDefine(x.protocol.Defines, token);
            if (index != 0) result += ExpandRawLabel(x, index);
        }
        result += ' ';
    }
    return Trim(result);
}

}  // namespace

std::string ExpandRawText(const ProtocolDef& protocol, Host& host, const std::string& text) {
    RawExpansion x{protocol, host};
    try {
        return ExpandRaw(x, text);
    } catch (const RawWorkExceeded&) {
        host.MsgBox("Label " + protocol.Defines[x.outermost].Label + " expands to more than " +
                    std::to_string(kMaxRawWork) + " characters; the raw text is left empty");
        return {};
    }
}

}  // namespace corvale
