// The files that hold many IRP texts: lines of "NAME: IRP", and the XML
// shape of the community's database, <protocol name="..."> elements (in any
// namespace) each holding an <irp> element, its text in CDATA or escaped.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "formats/irp/Irp.h"

namespace corvale {

namespace {

bool IsXml(const std::string& text) {
    return text.find("<irp:protocol") != std::string::npos || text.find("<protocols") != std::string::npos;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A list line "NAME: {...}<...>(...)[...]"; comment lines start with "#".
bool ListLine(const std::string& line, IrpProtocol& protocol) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::string irp = Trimmed(line.substr(colon + 1));
    // A protocol's own text opens with its general part, one naming another
    // protocol holds one ("RECS80: RECS80-0045{}[...]").
    if (irp.find('{') == std::string::npos) return false;
    protocol.Name = Trimmed(line.substr(0, colon));
    protocol.Irp = irp;
    return !protocol.Name.empty();
}

std::string Unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t end = s.find(';', i);
        if (end == std::string::npos || end - i > 10) {
            out += s[i];
            continue;
        }
        const std::string entity = s.substr(i + 1, end - i - 1);
        long code = -1;
        if (entity == "amp") code = '&';
        if (entity == "lt") code = '<';
        if (entity == "gt") code = '>';
        if (entity == "quot") code = '"';
        if (entity == "apos") code = '\'';
        if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string digits = entity.substr(hex ? 2 : 1);
            if (!digits.empty() &&
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos &&
                digits.size() < 7)
                code = std::stol(digits, nullptr, hex ? 16 : 10);
            if (code > 127) code = '?';  // names and IRP texts are ASCII
        }
        if (code < 1) {
            out += s[i];
            continue;
        }
        out += static_cast<char>(code);
        i = end;
    }
    return out;
}

// The value of attribute `name` in a start tag.
std::string Attribute(const std::string& tag, const std::string& name) {
    for (size_t at = tag.find(name + "="); at != std::string::npos; at = tag.find(name + "=", at + 1)) {
        if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        const size_t open = at + name.size() + 1;
        if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) continue;
        const size_t close = tag.find(tag[open], open + 1);
        if (close == std::string::npos) return {};
        return Unescaped(tag.substr(open + 1, close - open - 1));
    }
    return {};
}

// Whether `text` at `at` opens an element of that local name ("<irp:irp",
// "<irp", not "<irp:irpx").
size_t StartTag(const std::string& text, const std::string& local, size_t from, size_t end) {
    for (size_t at = text.find('<', from); at != std::string::npos && at < end; at = text.find('<', at + 1)) {
        size_t name = at + 1;
        size_t stop = name;
        while (stop < text.size() && (std::isalnum(static_cast<unsigned char>(text[stop])) || text[stop] == ':' ||
                                      text[stop] == '-' || text[stop] == '_'))
            ++stop;
        const std::string full = text.substr(name, stop - name);
        const size_t colon = full.rfind(':');
        if ((colon == std::string::npos ? full : full.substr(colon + 1)) == local) return at;
    }
    return std::string::npos;
}

std::vector<IrpProtocol> ReadXml(std::string text, IrpProblems& problems) {
    // Comments out, their lines kept.
    for (size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--", at)) {
        size_t end = text.find("-->", at + 4);
        end = end == std::string::npos ? text.size() : end + 3;
        for (size_t i = at; i < end; ++i)
            if (text[i] != '\n') text[i] = ' ';
        at = end;
    }
    std::vector<IrpProtocol> out;
    size_t lastLine = 0;
    int line = 1;
    for (size_t at = StartTag(text, "protocol", 0, text.size()); at != std::string::npos;) {
        line += static_cast<int>(std::count(text.begin() + lastLine, text.begin() + at, '\n'));
        lastLine = at;
        const size_t tagEnd = text.find('>', at);
        if (tagEnd == std::string::npos) break;
        IrpProtocol protocol;
        protocol.Line = line;
        protocol.Name = Trimmed(Attribute(text.substr(at, tagEnd - at), "name"));
        const size_t next = StartTag(text, "protocol", tagEnd, text.size());
        const size_t end = next == std::string::npos ? text.size() : next;
        const size_t irp = StartTag(text, "irp", tagEnd, end);
        if (irp == std::string::npos) {
            problems.emplace_back(line, "the protocol " + (protocol.Name.empty() ? "without a name" : protocol.Name) +
                                            " has no irp element");
        } else {
            const size_t open = text.find('>', irp);
            const size_t close = text.find("</", open == std::string::npos ? end : open);
            if (open != std::string::npos && close != std::string::npos && close <= end) {
                std::string body = text.substr(open + 1, close - open - 1);
                // CDATA's "]]>" holds a "</" only after its end.
                const size_t cdata = body.find("<![CDATA[");
                if (cdata != std::string::npos) {
                    const size_t cdataEnd = text.find("]]>", open + 1 + cdata);
                    body = cdataEnd == std::string::npos
                               ? std::string()
                               : text.substr(open + 1 + cdata + 9, cdataEnd - open - 1 - cdata - 9);
                } else {
                    body = Unescaped(body);
                }
                protocol.Irp = Trimmed(body);
            }
            if (protocol.Name.empty())
                problems.emplace_back(line, "a protocol without a name");
            else
                out.push_back(protocol);
        }
        at = next;
    }
    return out;
}

}  // namespace

bool IsIrpFile(const std::string& text) {
    if (IsXml(text)) return true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        IrpProtocol protocol;
        return ListLine(line, protocol);
    }
    return false;
}

std::vector<IrpProtocol> ReadIrpFile(const std::string& text, IrpProblems& problems) {
    if (IsXml(text)) return ReadXml(text, problems);
    std::vector<IrpProtocol> out;
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        IrpProtocol protocol;
        protocol.Line = number;
        if (ListLine(line, protocol))
            out.push_back(protocol);
        else
            problems.emplace_back(number, "not a line of NAME: IRP");
    }
    return out;
}

}  // namespace corvale
