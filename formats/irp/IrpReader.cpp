// IRP notation read by recursive descent into a small tree, then said in the
// library's protocol language: durations in microseconds, two bit symbols
// as ONE and ZERO and more as SYMBOLS, fields as form items, expressions as
// labels the evaluator computes, definitions and defaults written into them,
// parameter ranges as DOMAIN lines and a turned-over toggle as TOGGLE.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "defs/DeviceText.h"
#include "formats/irp/Irp.h"

namespace corvale {

namespace {

// A reason the text is not read or not said, in the import's words.
struct IrpRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kMaxDepth = 40;      // nesting of streams and expressions
constexpr int kMaxFieldBits = 64;  // the language's widest field

struct Expr {
    enum Kind { Number, Name, Unary, Binary, Field } kind = Number;
    int64_t value = 0;
    std::string name, op;
    std::vector<Expr> args;  // Field: value, width (or none), shift (or none)
    bool complement = false, infinite = false, reversed = false;
};

struct Duration {
    double amount = 0;  // as written, negative for a gap
    char unit = 0;      // 0 (units), 'u', 'm' or 'p'
};

struct Stream;

struct Item {
    enum Kind { Flash, Extent, Field, Group, Assignment, Variation } kind = Flash;
    Duration duration;
    Expr expr;  // Field; Assignment's value
    std::string name;
    std::shared_ptr<Stream> group;
    std::shared_ptr<std::vector<std::vector<Item>>> variants;  // [first][repeats][last]
};

struct Stream {
    std::vector<Item> items;
    std::vector<std::vector<Duration>> bitTable;  // an inner bit table, when the group has one
    char repeat = 0;                              // 0, '*', '+' or 'n'
    int count = 1;                                // for 'n', and '+' after a count
};

struct Parameter {
    std::string name;
    bool memory = false;  // T@: a toggle, kept between presses
    int64_t min = 0, max = 0;
    std::optional<Expr> initial;
};

struct Irp {
    double frequency = 38000, unit = 1;
    char unitSuffix = 0;
    bool msb = false;
    std::vector<std::vector<Duration>> bitTable;
    Stream stream;
    std::map<std::string, Expr> definitions;
    std::vector<Parameter> parameters;
};

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    Irp Protocol() {
        Irp irp;
        Blank();
        if (pos_ == s_.size()) throw IrpRefusal("no IRP text");
        if (!Peek('{')) throw IrpRefusal("it names another protocol instead of giving its own");
        GeneralPart(irp);
        Blank();
        if (!Peek('<')) throw IrpRefusal("the bit table <...|...> is missing");
        irp.bitTable = BitTable();
        Blank();
        if (!Peek('(')) throw IrpRefusal("the stream (...) is missing");
        irp.stream = StreamOf(0);
        Blank();
        while (Peek('{')) {
            Definitions(irp);
            Blank();
        }
        if (Peek('[')) Parameters(irp);
        Blank();
        if (pos_ < s_.size()) Fail("unexpected text after the protocol");
        return irp;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw IrpRefusal(what + " at character " + std::to_string(pos_ + 1));
    }
    void Blank() {
        for (;;) {
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            if (s_.compare(pos_, 2, "/*") != 0) return;
            const size_t end = s_.find("*/", pos_ + 2);
            pos_ = end == std::string::npos ? s_.size() : end + 2;
        }
    }
    bool Peek(char c) {
        Blank();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool PeekText(const char* t) {
        Blank();
        return s_.compare(pos_, std::char_traits<char>::length(t), t) == 0;
    }
    bool Take(char c) {
        if (!Peek(c)) return false;
        ++pos_;
        return true;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("\"") + c + "\" expected");
    }
    bool AtName() {
        Blank();
        return pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_');
    }
    bool AtNumber() {
        Blank();
        return pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.');
    }
    std::string Name() {
        Blank();
        const size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
        if (pos_ == start) Fail("a name expected");
        return s_.substr(start, pos_ - start);
    }
    // A number as written: decimal with a fraction, 0x hexadecimal, 0b binary.
    double Number() {
        Blank();
        const size_t start = pos_;
        int base = 10;
        if (s_.compare(pos_, 2, "0x") == 0 || s_.compare(pos_, 2, "0X") == 0) base = 16;
        if (s_.compare(pos_, 2, "0b") == 0 || s_.compare(pos_, 2, "0B") == 0) base = 2;
        if (base != 10) {
            pos_ += 2;
            uint64_t v = 0;
            size_t digits = 0;
            while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_])));
                const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
                if (d >= base) break;
                if (++digits > 16) Fail("a number too large");
                v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
                ++pos_;
            }
            if (digits == 0) Fail("a number expected");
            whole_ = v;
            return static_cast<double>(v);
        }
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) ||
                                    (s_[pos_] == '.' && s_.compare(pos_, 2, "..") != 0)))
            ++pos_;
        if (pos_ - start > 20) Fail("a number too long");
        const std::string text = s_.substr(start, pos_ - start);
        if (text.empty() || text == "." || std::count(text.begin(), text.end(), '.') > 1) Fail("a number expected");
        // Whole numbers exactly, beyond the 53 bits of a double.
        whole_.reset();
        if (text.find('.') == std::string::npos && text.size() <= 19) whole_ = std::stoull(text);
        if (text.find('.') == std::string::npos && text.size() == 20 && text <= "18446744073709551615")
            whole_ = std::stoull(text);
        return std::stod(text);
    }
    char UnitSuffix() {
        if (pos_ < s_.size() && (s_[pos_] == 'u' || s_[pos_] == 'm' || s_[pos_] == 'p')) {
            // Not the start of a name ("msb").
            if (pos_ + 1 < s_.size() && std::isalnum(static_cast<unsigned char>(s_[pos_ + 1]))) return 0;
            return s_[pos_++];
        }
        return 0;
    }

    void GeneralPart(Irp& irp) {
        Expect('{');
        bool unitGiven = false;
        while (!Peek('}')) {
            if (AtName()) {
                const std::string word = Name();
                if (word == "msb")
                    irp.msb = true;
                else if (word != "lsb")
                    Fail("\"" + word + "\" in the general part");
            } else {
                const double n = Number();
                if (pos_ < s_.size() && s_[pos_] == 'k') {
                    ++pos_;
                    irp.frequency = n * 1000;
                } else if (pos_ < s_.size() && s_[pos_] == '%') {
                    ++pos_;  // the duty cycle: the library's outputs take their own
                } else {
                    if (unitGiven) Fail("a second unit in the general part");
                    unitGiven = true;
                    irp.unit = n;
                    irp.unitSuffix = UnitSuffix();
                    if (irp.unitSuffix == 'm') Fail("a unit in milliseconds");
                }
            }
            if (!Take(',')) break;
        }
        Expect('}');
    }

    std::vector<std::vector<Duration>> BitTable() {
        Expect('<');
        std::vector<std::vector<Duration>> symbols(1);
        for (;;) {
            if (Peek('|')) {
                ++pos_;
                symbols.emplace_back();
                continue;
            }
            if (Take('>')) break;
            if (pos_ >= s_.size()) Fail("the bit table is not closed");
            const bool gap = Take('-');
            if (!AtNumber()) Fail("a bit symbol of more than durations");
            Duration d{Number(), 0};
            d.unit = UnitSuffix();
            if (gap) d.amount = -d.amount;
            symbols.back().push_back(d);
            if (Peek(',')) ++pos_;
        }
        return symbols;
    }

    Stream StreamOf(int depth) {
        if (depth > kMaxDepth) Fail("streams nested too deeply");
        Stream stream;
        Expect('(');
        if (!Peek(')'))
            for (;;) {
                stream.items.push_back(ItemOf(depth));
                if (!Take(',')) break;
            }
        Expect(')');
        Blank();
        if (Take('*')) {
            stream.repeat = '*';
        } else if (Take('+')) {
            stream.repeat = '+';
        } else if (AtNumber()) {
            const double n = Number();
            if (n < 1 || n > 16 || n != std::floor(n)) Fail("a repeat count other than 1 to 16");
            stream.count = static_cast<int>(n);
            stream.repeat = Take('+') ? '+' : 'n';
        }
        return stream;
    }

    Item ItemOf(int depth) {
        Item item;
        if (Peek('[')) {
            item.kind = Item::Variation;
            item.variants = std::make_shared<std::vector<std::vector<Item>>>();
            while (Take('[')) {
                if (item.variants->size() == 3) Fail("a variation of more than three parts");
                auto& part = item.variants->emplace_back();
                if (!Peek(']'))
                    for (;;) {
                        part.push_back(ItemOf(depth + 1));
                        if (!Take(',')) break;
                    }
                Expect(']');
            }
            return item;
        }
        if (Peek('<')) {
            item.kind = Item::Group;
            auto inner = BitTable();
            Blank();
            item.group = std::make_shared<Stream>(StreamOf(depth + 1));
            item.group->bitTable = std::move(inner);
            return item;
        }
        if (Take('^')) {
            item.kind = Item::Extent;
            if (!AtNumber()) Fail("an extent of a duration named by a variable");
            item.duration = {Number(), 0};
            item.duration.unit = UnitSuffix();
            return item;
        }
        if (Peek('(')) {
            // A field of an expression "(D^S^F):8", else a group.
            const size_t start = pos_;
            try {
                Expr e = FieldOf(depth);
                if (e.kind == Expr::Field) {
                    item.kind = Item::Field;
                    item.expr = std::move(e);
                    return item;
                }
            } catch (const IrpRefusal&) {
            }
            pos_ = start;
            item.kind = Item::Group;
            item.group = std::make_shared<Stream>(StreamOf(depth + 1));
            return item;
        }
        if (Peek('-') || AtNumber()) {
            const size_t start = pos_;
            const bool gap = Take('-');
            if (AtNumber()) {
                const double n = Number();
                if (!Peek(':')) {
                    item.kind = Item::Flash;
                    item.duration = {gap ? -n : n, UnitSuffix()};
                    return item;
                }
            } else if (gap && AtName()) {
                Fail("a duration named by a variable");
            }
            pos_ = start;
        }
        if (AtName()) {
            const size_t start = pos_;
            const std::string name = Name();
            if (Peek('=') && s_.compare(pos_, 2, "==") != 0) {
                ++pos_;
                item.kind = Item::Assignment;
                item.name = name;
                item.expr = Expression(depth + 1);
                return item;
            }
            if (!Peek(':')) Fail("a duration named by a variable (" + name + ")");
            pos_ = start;
        }
        item.kind = Item::Field;
        item.expr = FieldOf(depth);
        if (item.expr.kind != Expr::Field) Fail("a field expected");
        return item;
    }

    // [~] primary [: [-]width [: shift]] | [~] primary :: shift
    Expr FieldOf(int depth) {
        if (depth > kMaxDepth) Fail("expressions nested too deeply");
        const bool complement = Take('~');
        Expr primary = Primary(depth + 1);
        if (!Peek(':')) {
            if (complement) Fail("\"~\" before a value that is not a field");
            return primary;
        }
        Expr field;
        field.kind = Expr::Field;
        field.complement = complement;
        ++pos_;
        field.args.push_back(std::move(primary));
        if (Take(':')) {
            field.infinite = true;
            field.args.emplace_back();
            field.args.push_back(Primary(depth + 1));
            return field;
        }
        field.reversed = Take('-');
        field.args.push_back(Primary(depth + 1));
        if (Take(':')) field.args.push_back(Primary(depth + 1));
        return field;
    }

    Expr Primary(int depth) {
        if (depth > kMaxDepth) Fail("expressions nested too deeply");
        Expr e;
        if (Take('(')) {
            e = Expression(depth + 1);
            Expect(')');
            return e;
        }
        if (AtNumber()) {
            const double n = Number();
            if (n != std::floor(n)) Fail("a number that is not a whole one");
            if (!whole_ || *whole_ > static_cast<uint64_t>(INT64_MAX)) Fail("a number beyond the 64 bits of values");
            e.value = static_cast<int64_t>(*whole_);
            return e;
        }
        if (AtName()) {
            e.kind = Expr::Name;
            e.name = Name();
            return e;
        }
        Fail("a value expected");
    }

    // Operators by binding strength, weakest first.
    Expr Expression(int depth, int level = 0) {
        static const std::vector<std::vector<std::string>> kLevels = {
            {"?"},        {"||"},     {"&&"},         {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (depth > kMaxDepth) Fail("expressions nested too deeply");
        if (level == static_cast<int>(kLevels.size())) return Power(depth);
        Expr left = Expression(depth, level + 1);
        for (;;) {
            std::string op;
            for (const std::string& candidate : kLevels[static_cast<size_t>(level)])
                if (PeekText(candidate.c_str()) && !(candidate == "|" && PeekText("||")) &&
                    !(candidate == "&" && PeekText("&&")) && !(candidate == "*" && PeekText("**")) &&
                    !(candidate == "<" && PeekText("<<")) && !(candidate == ">" && PeekText(">>")))
                    op = candidate;
            if (op.empty()) return left;
            pos_ += op.size();
            if (op == "?") Fail("the operator ?:");
            Expr node;
            node.kind = Expr::Binary;
            node.op = op;
            node.args.push_back(std::move(left));
            node.args.push_back(Expression(depth, level + 1));
            left = std::move(node);
        }
    }
    Expr Power(int depth) {
        Expr base = UnaryOf(depth);
        if (!PeekText("**")) return base;
        pos_ += 2;
        Expr node;
        node.kind = Expr::Binary;
        node.op = "**";
        node.args.push_back(std::move(base));
        node.args.push_back(Power(depth + 1));
        return node;
    }
    Expr UnaryOf(int depth) {
        if (depth > kMaxDepth) Fail("expressions nested too deeply");
        for (const char op : {'-', '!', '#'}) {
            if (Take(op)) {
                Expr node;
                node.kind = Expr::Unary;
                node.op = std::string(1, op);
                node.args.push_back(UnaryOf(depth + 1));
                return node;
            }
        }
        if (Peek('~')) {
            // A complemented field, or the complement of a value.
            Expr e = FieldOf(depth);
            if (e.kind == Expr::Field) return e;
            Fail("\"~\" before a value that is not a field");
        }
        return FieldOf(depth);
    }

    void Definitions(Irp& irp) {
        Expect('{');
        if (!Peek('}'))
            for (;;) {
                const std::string name = Name();
                Expect('=');
                irp.definitions[name] = Expression(1);
                if (!Take(',')) break;
            }
        Expect('}');
    }

    void Parameters(Irp& irp) {
        Expect('[');
        if (!Peek(']'))
            for (;;) {
                Parameter p;
                p.name = Name();
                p.memory = Take('@');
                Expect(':');
                p.min = ParameterBound();
                Expect('.');
                Expect('.');
                p.max = ParameterBound();
                if (Take('=')) p.initial = Expression(1);
                irp.parameters.push_back(std::move(p));
                if (!Take(',')) break;
            }
        Expect(']');
    }
    int64_t ParameterBound() {
        if (AtName()) {
            const std::string word = Name();
            static const std::map<std::string, int64_t> kWords = {
                {"UINT8_MAX", 255}, {"UINT16_MAX", 65535}, {"UINT24_MAX", 16777215}, {"UINT32_MAX", 4294967295}};
            const auto it = kWords.find(word);
            if (it == kWords.end()) Fail("a bound \"" + word + "\"");
            return it->second;
        }
        Number();
        if (!whole_ || *whole_ > static_cast<uint64_t>(INT64_MAX))
            Fail("a bound that is not a whole number of 63 bits");
        return static_cast<int64_t>(*whole_);
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::optional<uint64_t> whole_;  // the last number, when it is a whole one
};

// ---- the library's language -------------------------------------------------

class Writer {
public:
    Writer(const Irp& irp, std::string name) : irp_(irp), name_(std::move(name)) {}

    std::string Text() {
        if (irp_.frequency < 0 || irp_.frequency > 1e7) throw IrpRefusal("a carrier out of range");
        unitUs_ = irp_.unit;
        if (irp_.unitSuffix == 'p') {
            if (irp_.frequency <= 0) throw IrpRefusal("a unit in carrier periods without a carrier");
            unitUs_ = irp_.unit * 1e6 / irp_.frequency;
        }
        if (!(unitUs_ > 0) || unitUs_ > 1e6) throw IrpRefusal("a unit out of range");
        for (const Parameter& p : irp_.parameters) {
            parameters_[p.name] = &p;
            used_.insert(p.name);
        }
        for (const auto& [n, e] : irp_.definitions) used_.insert(n);
        // A parameter of a longer name is a one-letter label of the language.
        std::vector<std::string> comments = {"Read from IRP notation: " + Flat(irpText_)};
        for (const Parameter& p : irp_.parameters)
            if (p.name.size() != 1 || !std::isupper(static_cast<unsigned char>(p.name[0]))) {
                aliases_[p.name] = NewLabel();
                comments.push_back("The parameter " + p.name + " is the label " + aliases_[p.name] + ".");
            }
        FindToggles();
        Symbols();
        timeBase_ = 1;
        Form();
        for (const Parameter& p : irp_.parameters)
            if (p.memory && toggles_.count(p.name) == 0)
                comments.push_back("The toggle " + p.name + " stays " + std::to_string(Default(p)) +
                                   ": it is sent inside a bit table of its own, which a toggle cannot vary.");
        ProtocolLines lines;
        lines.Comments = comments;
        lines.Settings = {{"FREQUENCY", std::to_string(std::llround(irp_.frequency))},
                          {"MODULATION", merge_ ? "PPM" : "PWM"},
                          {"BITORDER", irp_.msb ? "MSB" : "LSB"},
                          {"TIMEBASE", std::to_string(timeBase_)}};
        if (symbols_.size() == 2) {
            const auto &zero = symbols_[0], &one = symbols_[1];
            lines.Settings.push_back({"ONE", Factor(one[0]) + "," + Factor(-one[1])});
            lines.Settings.push_back({"ZERO", Factor(zero[0]) + "," + Factor(-zero[1])});
        } else {
            lines.Settings.push_back({"SYMBOLS", SymbolsText()});
        }
        lines.Settings.push_back({"REPEAT", std::to_string(repeatCount_)});
        lines.Defines = defines_;
        lines.Form = once_ + (repeat_.empty() ? "" : ";" + repeat_);
        // The parameters' domains, which the codes are checked against.
        std::string body = ProtocolBodyText(lines), domains;
        for (const Parameter& p : irp_.parameters)
            if (!p.memory)
                domains +=
                    "DOMAIN " + Alias(p.name) + "=" + std::to_string(p.min) + ".." + std::to_string(p.max) + "\r\n";
        body.insert(body.rfind("FORM="), domains);
        return ProtocolFileText(MendName(name_), body);
    }

    std::string irpText_;

private:
    static std::string Flat(const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else if (c != '\'') {
                out += c;
            }
        }
        return out;
    }
    static std::string Factor(double us) {
        const long long whole = std::llround(us);
        return std::to_string(whole);
    }

    double Microseconds(const Duration& d) const {
        double us = d.amount;
        if (d.unit == 0) us *= unitUs_;
        if (d.unit == 'm') us *= 1000;
        if (d.unit == 'p') {
            if (irp_.frequency <= 0) throw IrpRefusal("a duration in carrier periods without a carrier");
            us *= 1e6 / irp_.frequency;
        }
        if (std::abs(us) > 1e7) throw IrpRefusal("a duration longer than 10 seconds");
        return us;
    }

    // The symbols: each one flash and one gap, in microseconds; two are
    // ONE and ZERO, more (4, 8 ... 256) a table of symbols of several bits.
    void Symbols() {
        const auto& table = irp_.bitTable;
        const size_t count = table.size();
        if (count < 2 || count > 256 || (count & (count - 1)) != 0)
            throw IrpRefusal(std::to_string(count) + " bit symbols: the language has 2, 4, 8 ... up to 256");
        while ((size_t{1} << symbolBits_) < count) ++symbolBits_;
        symbols_.assign(count, {});
        for (size_t i = 0; i < count; ++i) {
            for (const Duration& d : table[i]) symbols_[i].push_back(Microseconds(d));
            const auto& pair = symbols_[i];
            if (pair.size() != 2 || (pair[0] > 0) == (pair[1] > 0) || pair[0] == 0 || pair[1] == 0)
                throw IrpRefusal("a bit symbol that is not one flash and one gap");
            if (std::abs(pair[0]) < 1 || std::abs(pair[1]) < 1)
                throw IrpRefusal("a bit symbol shorter than a microsecond");
        }
        // Symbols that start with a flash and with a gap (bi-phase) meet
        // their neighbours' durations of one sign: the PPM merge joins them.
        auto same = [&](size_t at) {
            for (const auto& pair : symbols_)
                if ((pair[at] > 0) != (symbols_[0][at] > 0)) return false;
            return true;
        };
        if (!same(0)) merge_ = true;
        symbolFirst_ = same(0) ? (symbols_[0][0] > 0 ? 1 : -1) : 0;
        symbolLast_ = same(1) ? (symbols_[0][1] > 0 ? 1 : -1) : 0;
        symbolGap_ = 0;
        if (symbolLast_ < 0) {
            symbolGap_ = -std::llround(symbols_[0][1]);
            for (const auto& pair : symbols_)
                if (std::llround(pair[1]) != std::llround(symbols_[0][1])) symbolGap_ = 0;
        }
    }
    std::string SymbolsText() const {
        std::string text;
        for (const auto& pair : symbols_) text += (text.empty() ? "" : "|") + Factor(pair[0]) + "," + Factor(pair[1]);
        return text;
    }

    // A toggle the language varies: a remembered label of 0 and 1 that the
    // stream turns over (T=1-T) and sends in the protocol's own symbols.
    void FindToggles() {
        for (const Parameter& p : irp_.parameters)
            if (p.memory && p.min == 0 && p.max == 1 && Default(p) == 0 && TurnsOver(irp_.stream, p.name, 0) &&
                !InInnerTable(irp_.stream, p.name, false, 0))
                toggles_.insert(p.name);
    }
    // Whether every assignment to the name is name=1-name, and there is one.
    static bool TurnsOver(const Stream& s, const std::string& name, int depth) {
        if (depth > kMaxDepth) return false;
        bool found = false;
        for (const Item& item : s.items) {
            if (item.kind == Item::Group && item.group) {
                if (TurnsOver(*item.group, name, depth + 1)) found = true;
                for (const Item& i : item.group->items)
                    if (i.kind == Item::Assignment && i.name == name && !IsTurnOver(i.expr, name)) return false;
            }
            if (item.kind != Item::Assignment || item.name != name) continue;
            if (!IsTurnOver(item.expr, name)) return false;
            found = true;
        }
        return found;
    }
    static bool IsTurnOver(const Expr& e, const std::string& name) {
        return e.kind == Expr::Binary && e.op == "-" && e.args[0].kind == Expr::Number && e.args[0].value == 1 &&
               e.args[1].kind == Expr::Name && e.args[1].name == name;
    }
    static bool Mentions(const Expr& e, const std::string& name, int depth) {
        if (depth > kMaxDepth) return true;
        if (e.kind == Expr::Name && e.name == name) return true;
        for (const Expr& a : e.args)
            if (Mentions(a, name, depth + 1)) return true;
        return false;
    }
    static bool InInnerTable(const Stream& s, const std::string& name, bool inner, int depth) {
        if (depth > kMaxDepth) return true;
        for (const Item& item : s.items) {
            if (item.kind == Item::Field && inner && Mentions(item.expr, name, 0)) return true;
            if (item.kind == Item::Group && item.group &&
                InInnerTable(*item.group, name, inner || !item.group->bitTable.empty(), depth + 1))
                return true;
        }
        return false;
    }

    std::string Alias(const std::string& name) const {
        const auto a = aliases_.find(name);
        return a == aliases_.end() ? name : a->second;
    }

    // `depth` carries on the count of the definitions followed: a default
    // that names its own parameter, or a circle of them, is refused.
    int64_t Default(const Parameter& p, int depth = 0) const {
        if (!p.initial) return 0;
        const auto v = Constant(*p.initial, depth + 1);
        return v ? *v : 0;
    }

    // The value of an expression that does not change with the codes.
    std::optional<int64_t> Constant(const Expr& e, int depth) const {
        if (depth > kMaxDepth) throw IrpRefusal("definitions that refer to each other");
        switch (e.kind) {
            case Expr::Number:
                return e.value;
            case Expr::Name: {
                if (const auto a = assigned_.find(e.name); a != assigned_.end()) return a->second;
                if (const auto d = irp_.definitions.find(e.name); d != irp_.definitions.end())
                    return Constant(d->second, depth + 1);
                if (const auto p = parameters_.find(e.name);
                    p != parameters_.end() && p->second->memory && toggles_.count(e.name) == 0)
                    return Default(*p->second, depth + 1);
                return std::nullopt;
            }
            case Expr::Unary: {
                const auto a = Constant(e.args[0], depth + 1);
                if (!a) return std::nullopt;
                if (e.op == "-") return *a == INT64_MIN ? std::nullopt : std::optional<int64_t>(-*a);
                if (e.op == "!") return *a == 0 ? 1 : 0;
                return static_cast<int64_t>(__builtin_popcountll(static_cast<uint64_t>(*a)));
            }
            case Expr::Binary: {
                const auto a = Constant(e.args[0], depth + 1), b = Constant(e.args[1], depth + 1);
                if (!a || !b) return std::nullopt;
                const int64_t x = *a, y = *b;
                // A step that leaves the 64 bits is worked out by nothing.
                int64_t r = 0;
                if (e.op == "+") return __builtin_add_overflow(x, y, &r) ? std::nullopt : std::optional<int64_t>(r);
                if (e.op == "-") return __builtin_sub_overflow(x, y, &r) ? std::nullopt : std::optional<int64_t>(r);
                if (e.op == "*") return __builtin_mul_overflow(x, y, &r) ? std::nullopt : std::optional<int64_t>(r);
                if ((e.op == "/" || e.op == "%") && (y == 0 || (x == INT64_MIN && y == -1))) return std::nullopt;
                if (e.op == "/") return x / y;
                if (e.op == "%") return x % y;
                if (e.op == "**") {
                    const long double v = std::pow(static_cast<long double>(x), static_cast<long double>(y));
                    if (y < 0 || std::abs(v) > 4e18L) return std::nullopt;
                    return static_cast<int64_t>(v);
                }
                if (e.op == "<<")
                    return y < 0 || y > 62 || __builtin_mul_overflow(x, int64_t{1} << y, &r)
                               ? std::nullopt
                               : std::optional<int64_t>(r);
                if (e.op == ">>") return y < 0 || y > 62 ? std::nullopt : std::optional<int64_t>(x >> y);
                if (e.op == "&") return x & y;
                if (e.op == "|") return x | y;
                if (e.op == "^") return x ^ y;
                if (e.op == "&&") return x != 0 && y != 0;
                if (e.op == "||") return x != 0 || y != 0;
                if (e.op == "==") return x == y;
                if (e.op == "!=") return x != y;
                if (e.op == "<") return x < y;
                if (e.op == ">") return x > y;
                if (e.op == "<=") return x <= y;
                return x >= y;
            }
            case Expr::Field: {
                const auto v = Constant(e.args[0], depth + 1);
                if (!v || e.reversed) return std::nullopt;
                int64_t shift = 0;
                if (e.args.size() > 2) {
                    const auto s = Constant(e.args[2], depth + 1);
                    if (!s || *s < 0 || *s > 62) return std::nullopt;
                    shift = *s;
                }
                int64_t x = e.complement ? ~*v : *v;
                x >>= shift;
                if (e.infinite) return x;
                const auto w = Constant(e.args[1], depth + 1);
                if (!w || *w < 0) return std::nullopt;
                return *w >= 64 ? x : x & static_cast<int64_t>((uint64_t{1} << *w) - 1);
            }
        }
        return std::nullopt;
    }

    // An expression as the evaluator reads it: one-letter labels, its
    // operators, every step in parentheses.
    std::string ExprText(const Expr& e, int depth) const {
        if (depth > kMaxDepth) throw IrpRefusal("definitions that refer to each other");
        if (const auto c = Constant(e, depth)) {
            if (*c == INT64_MIN) throw IrpRefusal("the number " + std::to_string(*c) + " in an expression");
            return *c < 0 ? "(0-" + std::to_string(-*c) + ")" : std::to_string(*c);
        }
        CheckSpan(e, depth);
        switch (e.kind) {
            case Expr::Number:
                break;
            case Expr::Name: {
                if (const auto d = irp_.definitions.find(e.name); d != irp_.definitions.end())
                    return "(" + ExprText(d->second, depth + 1) + ")";
                const auto p = parameters_.find(e.name);
                if (p == parameters_.end())
                    throw IrpRefusal("the name " + e.name + " is neither a parameter nor defined");
                if (e.name != "D" && e.name != "F" && p->second->initial && !Constant(*p->second->initial, depth + 1))
                    return "(" + ExprText(*p->second->initial, depth + 1) + ")";
                return Alias(e.name);
            }
            case Expr::Unary:
                if (e.op == "-") return "(0-" + ExprText(e.args[0], depth + 1) + ")";
                throw IrpRefusal(e.op == "#" ? "the operator # (count of one bits)" : "the operator !");
            case Expr::Binary: {
                const std::string a = ExprText(e.args[0], depth + 1), b = ExprText(e.args[1], depth + 1);
                if (e.op == "+" || e.op == "-" || e.op == "*" || e.op == "/" || e.op == "&" || e.op == "|" ||
                    e.op == "^")
                    return "(" + a + e.op + b + ")";
                if (e.op == "%") return "(" + a + "-(" + a + "/" + b + ")*" + b + ")";
                if (e.op == "**") return "(" + a + "@" + b + ")";
                if (e.op == "<<") return "(" + a + "*(2@" + b + "))";
                if (e.op == ">>") return "(" + a + "/(2@" + b + "))";
                throw IrpRefusal("the operator " + e.op);
            }
            case Expr::Field: {
                if (e.reversed) throw IrpRefusal("a field in reversed bit order");
                std::string v = ExprText(e.args[0], depth + 1);
                if (e.complement) v = "((0-1)-" + v + ")";
                if (e.args.size() > 2) {
                    const auto s = Constant(e.args[2], depth + 1);
                    if (!s || *s < 0 || *s > 62) throw IrpRefusal("a field's shift that is not 0 to 62");
                    if (*s > 0) v = "(" + v + "/" + std::to_string(int64_t{1} << *s) + ")";
                }
                if (e.infinite) return v;
                const auto w = Constant(e.args[1], depth + 1);
                if (!w || *w < 1 || *w > 63)
                    throw IrpRefusal("a field inside an expression of other than 1 to 63 bits");
                return "(" + v + "&" + std::to_string((int64_t{1} << *w) - 1) + ")";
            }
        }
        throw IrpRefusal("an expression");
    }

    // The label of a definition text; one text, one label, however often
    // the forms use it.
    std::string LabelFor(const std::string& text) {
        const auto known = labels_.find(text);
        if (known != labels_.end()) return known->second;
        const std::string label = NewLabel();
        labels_[text] = label;
        defines_.push_back(label + " = " + text);
        return label;
    }

    // The values an expression may take for the codes the parameters allow.
    using Span = std::pair<int64_t, int64_t>;
    static int64_t Clamp(long double v) {
        constexpr long double kBig = 9.2e18L;
        return static_cast<int64_t>(v > kBig ? kBig : v < -kBig ? -kBig : v);
    }
    static Span Bits(const Span& a, const Span& b) {
        const int64_t top = std::max({std::abs(a.first), std::abs(a.second), std::abs(b.first), std::abs(b.second)});
        int64_t mask = 1;
        while (mask <= top && mask < (int64_t{1} << 61)) mask <<= 1;
        if (a.first >= 0 && b.first >= 0) return {0, mask - 1};
        return {-mask, mask - 1};
    }
    Span Range(const Expr& e, int depth) const {
        if (depth > kMaxDepth) throw IrpRefusal("definitions that refer to each other");
        if (const auto c = Constant(e, depth)) return {*c, *c};
        switch (e.kind) {
            case Expr::Number:
                return {e.value, e.value};
            case Expr::Name: {
                if (const auto d = irp_.definitions.find(e.name); d != irp_.definitions.end())
                    return Range(d->second, depth + 1);
                const auto p = parameters_.find(e.name);
                if (p == parameters_.end())
                    throw IrpRefusal("the name " + e.name + " is neither a parameter nor defined");
                return {p->second->min, p->second->max};
            }
            case Expr::Unary: {
                const Span a = Range(e.args[0], depth + 1);
                if (e.op == "-") return {-a.second, -a.first};
                return e.op == "!" ? Span{0, 1} : Span{0, 64};
            }
            case Expr::Binary: {
                const Span a = Range(e.args[0], depth + 1), b = Range(e.args[1], depth + 1);
                const long double al = static_cast<long double>(a.first), ah = static_cast<long double>(a.second);
                const long double bl = static_cast<long double>(b.first), bh = static_cast<long double>(b.second);
                if (e.op == "+") return {Clamp(al + bl), Clamp(ah + bh)};
                if (e.op == "-") return {Clamp(al - bh), Clamp(ah - bl)};
                if (e.op == "*" || e.op == "**" || e.op == "<<") {
                    long double lo = 0, hi = 0;
                    bool first = true;
                    for (const long double x : {al, ah})
                        for (long double y : {bl, bh}) {
                            if (e.op != "*") y = std::pow(2.0L, std::min<long double>(y, 60));
                            const long double v = e.op == "**" ? std::pow(x, std::log2(y)) : x * y;
                            lo = first ? v : std::min(lo, v);
                            hi = first ? v : std::max(hi, v);
                            first = false;
                        }
                    return {Clamp(lo), Clamp(hi)};
                }
                if (e.op == "/" || e.op == ">>" || e.op == "%") {
                    const int64_t top = std::max(std::abs(a.first), std::abs(a.second));
                    return {a.first < 0 ? -top : 0, top};
                }
                if (e.op == "&" || e.op == "|" || e.op == "^") return Bits(a, b);
                return {0, 1};
            }
            case Expr::Field: {
                const auto w = e.infinite ? std::nullopt : Constant(e.args[1], depth + 1);
                if (w && *w >= 0 && *w < 62) return {0, (int64_t{1} << *w) - 1};
                const Span a = Range(e.args[0], depth + 1);
                const int64_t top = std::max(std::abs(a.first), std::abs(a.second));
                return {-top - 1, top};
            }
        }
        return {0, 0};
    }
    // The evaluator computes in 64 bits and stops at a step beyond them.
    void CheckSpan(const Expr& e, int depth) const {
        constexpr int64_t kTop = int64_t{1} << 62;
        const Span span = Range(e, depth);
        if (span.first < -kTop || span.second > kTop)
            throw IrpRefusal("arithmetic whose values may leave the 64 bits of the language's values");
    }

    std::string NewLabel() {
        for (char c = 'A'; c <= 'Z'; ++c) {
            const std::string label(1, c);
            if (label == "D" || label == "F" || used_.count(label) != 0) continue;
            used_.insert(label);
            return label;
        }
        throw IrpRefusal("more labels than the 26 letters");
    }

    // ---- the form ---------------------------------------------------------

    struct FormText {
        std::vector<std::string> items;
        std::vector<long long> raw;  // durations waiting to be written
        std::string rawExtent;       // "^108000" after them
        int last = 0;                // sign of the last duration, 0: either
        bool started = false;
    };

    void Flush(FormText& f) {
        if (f.raw.empty() && f.rawExtent.empty()) return;
        std::string text = "[";
        for (const long long d : f.raw) text += (text.size() > 1 ? " " : "") + std::to_string(d);
        if (!f.rawExtent.empty()) text += (text.size() > 1 ? " " : "") + f.rawExtent;
        f.items.push_back(text + "]");
        f.raw.clear();
        f.rawExtent.clear();
    }
    void Meet(FormText& f, int first) {
        if (f.started && (first == 0 || f.last == 0 || first == f.last)) merge_ = true;
        f.started = true;
    }
    void AddDuration(FormText& f, double us) {
        const long long d = std::llround(us);
        if (d == 0) return;
        if (!f.rawExtent.empty()) Flush(f);
        const int sign = d > 0 ? 1 : -1;
        if (!f.raw.empty() && (f.raw.back() > 0) == (d > 0)) {
            f.raw.back() += d;
            if (std::abs(f.raw.back()) > 10000000) throw IrpRefusal("a duration longer than 10 seconds");
        } else {
            if (f.raw.empty()) Meet(f, sign);
            f.raw.push_back(d);
        }
        f.last = sign;
    }
    void AddExtent(FormText& f, double us) {
        const long long e = std::llround(us);
        if (e <= 0) throw IrpRefusal("an extent that is not positive");
        // A gap before an extent is part of the gap the extent makes.
        while (!f.raw.empty() && f.raw.back() < 0) f.raw.pop_back();
        if (!f.rawExtent.empty()) Flush(f);
        if (!f.raw.empty()) {
            f.rawExtent = "^" + std::to_string(e);
        } else if (f.started && f.last < 0 && symbolGap_ != 0 && lastWasField_) {
            // After a field whose bits all end in the same gap the form's
            // extent takes that gap's place: it lasts the extent plus the gap.
            Flush(f);
            f.items.push_back(LabelFor("^" + std::to_string(e + symbolGap_)));
        } else {
            // An empty duration the extent replaces: the frame's length
            // whatever came last.
            if (f.started && f.last <= 0) merge_ = true;
            f.raw.push_back(0);
            f.rawExtent = "^" + std::to_string(e);
            f.started = true;
        }
        f.last = -1;
        lastWasField_ = false;
    }

    void AddField(FormText& f, const Expr& e) {
        if (e.infinite) throw IrpRefusal("a field without a width in the stream");
        const auto w = Constant(e.args[1], 0);
        if (!w || *w < 0) throw IrpRefusal("a field whose width changes with the codes");
        if (*w == 0) return;
        if (*w > kMaxFieldBits)
            throw IrpRefusal("a field of " + std::to_string(*w) + " bits: the language's fields hold " +
                             std::to_string(kMaxFieldBits));
        int64_t shift = 0;
        if (e.args.size() > 2) {
            const auto s = Constant(e.args[2], 0);
            if (!s || *s < 0 || *s > 63) throw IrpRefusal("a field's shift that is not 0 to 63");
            shift = *s;
        }
        // Symbols of n bits take the bits of the fields in turn, n at a time;
        // a field of a width no multiple of n joins the fields after it in a
        // label of their bits together.
        if (!pending_.empty() || *w % symbolBits_ != 0) {
            if (e.reversed) throw IrpRefusal("a field in reversed bit order that splits a symbol");
            Expr plain = e;
            plain.args.resize(2);
            Expr value = e.args[0];
            if (shift > 0) {
                value = Expr{};
                value.kind = Expr::Binary;
                value.op = ">>";
                value.args = {e.args[0], Expr{}};
                value.args[1].value = shift;
            }
            plain.args[0] = value;
            pending_.push_back({plain, *w});
            pendingBits_ += *w;
            if (pendingBits_ % symbolBits_ != 0) return;
            JoinPending(f);
            return;
        }
        PlaceField(f);
        const std::string sign = e.complement ? "~" : "";
        const std::string bits = ":" + std::string(e.reversed ? "-" : "") + std::to_string(*w) +
                                 (shift > 0 ? ":" + std::to_string(shift) : "");
        Expr plain = e;
        plain.complement = false;
        if (const auto c = Constant(plain, 0)) {
            // The field's own bits of a value that does not change; a form's
            // number holds 32 bits, a label's 64.
            std::string value = std::to_string(*c);
            if (*c < INT32_MIN || *c > INT32_MAX)
                value = LabelFor(*c >= 0 ? value : "((0-" + std::to_string(-(*c + 1)) + ")-1)");
            f.items.push_back(sign + value + ":" + std::to_string(*w));
            return;
        }
        const Expr& v = e.args[0];
        // A parameter is a label of its own (its default written in it);
        // anything else is computed by a label of its own.
        const bool label = v.kind == Expr::Name && parameters_.count(v.name) != 0;
        f.items.push_back(sign + (label ? Alias(v.name) : LabelFor(ExprText(v, 0))) + bits);
    }
    void PlaceField(FormText& f) {
        Flush(f);
        Meet(f, symbolFirst_);
        f.last = symbolLast_;
        lastWasField_ = true;
    }
    // The fields that share symbols as one value, the first field's bits
    // sent first.
    void JoinPending(FormText& f) {
        std::string text;
        int64_t before = 0;
        for (size_t i = 0; i < pending_.size(); ++i) {
            // Most significant first: the earlier fields are the high bits.
            const size_t k = irp_.msb ? pending_.size() - 1 - i : i;
            const std::string part = ExprText(pending_[k].first, 0);
            const std::string scaled =
                before == 0 ? part : "(" + part + "*" + std::to_string(int64_t{1} << before) + ")";
            text = text.empty() ? scaled : "(" + text + "+" + scaled + ")";
            before += pending_[k].second;
            if (before > 63) throw IrpRefusal("fields sharing symbols of more than 63 bits together");
        }
        PlaceField(f);
        f.items.push_back(LabelFor(text) + ":" + std::to_string(pendingBits_));
        pending_.clear();
        pendingBits_ = 0;
    }
    void CheckNoPending() const {
        if (!pending_.empty())
            throw IrpRefusal("fields of " + std::to_string(pendingBits_) + " bits in symbols of " +
                             std::to_string(symbolBits_) + " bits each");
    }

    // The items of a stream, in order, into the form.
    void AddItems(FormText& f, const std::vector<Item>& items, int depth, int& budget) {
        if (depth > kMaxDepth) throw IrpRefusal("streams nested too deeply");
        for (const Item& item : items) {
            if (--budget < 0) throw IrpRefusal("a frame too long to write out");
            if (item.kind != Item::Field && item.kind != Item::Assignment) CheckNoPending();
            switch (item.kind) {
                case Item::Flash:
                    AddDuration(f, Microseconds(item.duration));
                    lastWasField_ = false;
                    break;
                case Item::Extent:
                    AddExtent(f, Microseconds(item.duration));
                    break;
                case Item::Field:
                    AddField(f, item.expr);
                    break;
                case Item::Variation: {
                    if (variant_ < 0 || depth > 0)
                        throw IrpRefusal(
                            "variations [..][..] (frames that differ between the first, the repeats and the last) "
                            "inside a part of the frame");
                    if (static_cast<size_t>(variant_) >= item.variants->size()) break;
                    inVariation_ = true;
                    AddItems(f, (*item.variants)[static_cast<size_t>(variant_)], depth, budget);
                    inVariation_ = false;
                    break;
                }
                case Item::Assignment: {
                    const auto p = parameters_.find(item.name);
                    if (p != parameters_.end() && p->second->memory) break;  // the toggle stays
                    // A name a variation gives a value: that value in this form.
                    if (inVariation_ && p == parameters_.end() && irp_.definitions.count(item.name) == 0) {
                        const auto v = Constant(item.expr, 0);
                        if (!v) throw IrpRefusal("a variation's assignment of a value that changes with the codes");
                        assigned_[item.name] = *v;
                        break;
                    }
                    throw IrpRefusal("an assignment in the stream (" + item.name + "=...)");
                }
                case Item::Group: {
                    const Stream& g = *item.group;
                    if (g.repeat == '*' || g.repeat == '+')
                        throw IrpRefusal("a repeated part that is not the frame's end");
                    if (!g.bitTable.empty()) {
                        InnerBits(f, g, depth);
                        break;
                    }
                    for (int n = 0; n < g.count; ++n) AddItems(f, g.items, depth + 1, budget);
                    break;
                }
            }
        }
    }

    // A group with a bit table of its own: its fields must not change with
    // the codes, and are written as the durations of their bits.
    void InnerBits(FormText& f, const Stream& g, int depth) {
        if (g.bitTable.size() != 2) throw IrpRefusal("an inner bit table of other than two symbols");
        for (const Item& item : g.items) {
            if (item.kind != Item::Field) throw IrpRefusal("an inner bit table over more than fields");
            const auto v = Constant(item.expr, depth);
            const auto w = Constant(item.expr.args[1], depth);
            if (!v || !w || *w < 0 || *w > kMaxFieldBits)
                throw IrpRefusal("an inner bit table over a field that changes with the codes");
            for (int64_t i = 0; i < *w; ++i) {
                const int64_t bit = irp_.msb ? (*v >> (*w - 1 - i)) & 1 : (*v >> i) & 1;
                for (const Duration& d : g.bitTable[static_cast<size_t>(bit)]) AddDuration(f, Microseconds(d));
            }
        }
        lastWasField_ = false;
    }

    std::string FormOf(const std::vector<Item>& items) {
        FormText f;
        int budget = 1000;
        lastWasField_ = false;
        pending_.clear();
        pendingBits_ = 0;
        assigned_.clear();
        AddItems(f, items, 0, budget);
        CheckNoPending();
        Flush(f);
        if (f.items.empty()) throw IrpRefusal("a frame of nothing");
        std::string text;
        for (const std::string& item : f.items) text += (text.empty() ? "" : ",") + item;
        return text;
    }

    void Form() {
        for (const Parameter& p : irp_.parameters) {
            if (p.name == "D") defines_.push_back("D AS DEVICE");
            if (p.name == "F") defines_.push_back("F AS FUNCTION");
        }
        for (const Parameter& p : irp_.parameters)
            if (toggles_.count(p.name) != 0) defines_.push_back(Alias(p.name) + " AS TOGGLE");
        for (const Parameter& p : irp_.parameters) {
            if (p.name == "D" || p.name == "F" || toggles_.count(p.name) != 0) continue;
            if (p.initial && !Constant(*p.initial, 0))
                defines_.push_back(Alias(p.name) + " = " + ExprText(*p.initial, 0));
            else
                defines_.push_back(Alias(p.name) + " = " + std::to_string(Default(p)));
        }
        const Stream& top = irp_.stream;
        std::vector<Item> items;
        for (const Item& item : top.items) {
            const auto p = item.kind == Item::Assignment ? parameters_.find(item.name) : parameters_.end();
            if (p != parameters_.end() && p->second->memory) continue;
            items.push_back(item);
        }
        auto repeated = [](const Item& i) {
            return i.kind == Item::Group && i.group->bitTable.empty() &&
                   (i.group->repeat == '*' || i.group->repeat == '+');
        };
        const auto variation =
            std::find_if(items.begin(), items.end(), [](const Item& i) { return i.kind == Item::Variation; });
        if (variation != items.end()) {
            // The first frame, then the frame of the repeats, sent while held.
            const auto& parts = *variation->variants;
            if (top.repeat == 'n') throw IrpRefusal("variations [..][..] in a frame sent a counted number of times");
            if (parts.size() == 3 && !parts[2].empty())
                throw IrpRefusal("variations [..][..][..] whose last part (the frame after the repeats) is not empty");
            for (const Item& i : items)
                if (repeated(i)) throw IrpRefusal("variations [..][..] and a repeated part");
            variant_ = 0;
            once_ = FormOf(items);
            variant_ = 1;
            repeat_ = FormOf(items);
            variant_ = -1;
        } else if (top.repeat == '*' || top.repeat == '+') {
            once_ = FormOf(items);
            repeat_ = once_;
            repeatCount_ = top.count;
        } else if (top.repeat == 'n' && top.count > 1) {
            once_ = FormOf(items);
            repeatCount_ = top.count;
        } else if (!items.empty() && repeated(items.back())) {
            const Stream& b = *items.back().group;
            std::vector<Item> prefix(items.begin(), items.end() - 1);
            if (b.repeat == '+' || prefix.empty()) prefix.insert(prefix.end(), b.items.begin(), b.items.end());
            once_ = FormOf(prefix);
            repeat_ = FormOf(b.items);
        } else {
            for (const Item& i : items)
                if (repeated(i)) throw IrpRefusal("a part sent after the repeats end");
            once_ = FormOf(items);
        }
    }

    const Irp& irp_;
    std::string name_;
    double unitUs_ = 1;
    int timeBase_ = 1;
    int symbolFirst_ = 0, symbolLast_ = 0;
    long long symbolGap_ = 0;
    bool merge_ = false, lastWasField_ = false;
    int symbolBits_ = 1;                             // bits a symbol sends
    std::vector<std::vector<double>> symbols_;       // each a flash and a gap
    std::vector<std::pair<Expr, int64_t>> pending_;  // fields that share symbols
    int64_t pendingBits_ = 0;
    std::set<std::string> toggles_;               // labels AS TOGGLE
    std::map<std::string, std::string> aliases_;  // a parameter's one-letter label
    int variant_ = -1;                            // the variation's part of this form
    bool inVariation_ = false;
    std::map<std::string, int64_t> assigned_;  // names a variation's part sets
    std::map<std::string, const Parameter*> parameters_;
    std::set<std::string> used_;
    std::vector<std::string> defines_;
    std::map<std::string, std::string> labels_;
    std::string once_, repeat_;
    int repeatCount_ = 1;
};

}  // namespace

IrpTranslation ProtocolFromIrp(const std::string& name, const std::string& irp) {
    IrpTranslation out;
    try {
        if (MendName(name).empty()) throw IrpRefusal("it has no name");
        Parser parser(irp);
        const Irp parsed = parser.Protocol();
        Writer writer(parsed, name);
        writer.irpText_ = irp;
        out.Text = writer.Text();
    } catch (const IrpRefusal& e) {
        out.Problem = e.what();
    } catch (const std::exception&) {
        out.Problem = "a number out of range";
    }
    return out;
}

}  // namespace corvale
