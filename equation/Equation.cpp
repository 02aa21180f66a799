#include "equation/Equation.h"

#include <cmath>
#include <stdexcept>

#include "defs/Subroutines.h"
#include "host/Host.h"

namespace corvale {

namespace {

class EvaluationError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

// Values are 64-bit: an operation whose result leaves that range fails.
[[noreturn]] void Overflow() { throw EvaluationError("Arithmetic overflow"); }
int64_t Add(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) Overflow();
    return r;
}
int64_t Subtract(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) Overflow();
    return r;
}
int64_t Multiply(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) Overflow();
    return r;
}

// left@right as the nearest whole number, ties to even, as a power of
// doubles rounded would give where a double holds it exactly.
int64_t Power(int64_t left, int64_t right) {
    if (right < 0) {
        if (left == 0) Overflow();
        if (left == 1) return 1;
        if (left == -1) return right % 2 == 0 ? 1 : -1;
        return 0;  // a half or less, which rounds to 0
    }
    if (left == 0 || left == 1) return right == 0 ? 1 : left;
    if (left == -1) return right % 2 == 0 ? 1 : -1;
    int64_t result = 1;
    for (int64_t i = 0; i < right; ++i) result = Multiply(result, left);  // |left| >= 2: at most 63 turns
    return result;
}

int64_t Operand(double value) {
    try {
        return WideValue(value);
    } catch (const OverflowError&) {
        throw EvaluationError("Arithmetic overflow: an operand does not fit 64 bits");
    }
}

// A number written with digits alone, read exactly: a double holds only 53 bits.
bool ExactDigits(const std::string& text, int64_t& value) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 19) return false;
    for (const char c : t)
        if (c < '0' || c > '9') return false;
    value = 0;
    for (const char c : t) value = Add(Multiply(value, 10), c - '0');
    return true;
}

// A label's value as an operand: a number label's digits exactly.
int64_t LabelOperand(const DefineEntry& entry) {
    int64_t value = 0;
    if (entry.Type == Number && ExactDigits(entry.Text, value)) return value;
    return Operand(entry.Value);
}

bool IsOperator(char c) { return std::string_view("~@*/+-&^|").find(c) != std::string_view::npos; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

void ApplyTop(std::vector<std::string>& operators, std::vector<int64_t>& values) {
    if (operators.empty()) throw EvaluationError("An operator is missing");
    const std::string op = operators.back();
    if (values.empty()) throw EvaluationError("An operand is missing");
    if (op == "~") {
        // The magnitude of the complement, as the 16-bit files have it (~5 = 6).
        const int64_t v = ~values.back();
        if (v == INT64_MIN) Overflow();
        values.back() = v < 0 ? -v : v;
    } else {
        // The bottom marker counts as a value; popping it fails.
        if (values.size() < 2) throw EvaluationError("An operand is missing");
        const int64_t right = values.back();
        values.pop_back();
        const int64_t left = values.back();
        int64_t& result = values.back();
        if (op == "+")
            result = Add(left, right);
        else if (op == "-")
            result = Subtract(left, right);
        else if (op == "*")
            result = Multiply(left, right);
        else if (op == "/") {
            if (right == 0) throw EvaluationError("Division by zero");
            if (left == INT64_MIN && right == -1) Overflow();
            result = left / right;
        } else if (op == "@")
            result = Power(left, right);
        else if (op == "^")
            result = left ^ right;
        else if (op == "&")
            result = left & right;
        else if (op == "|")
            result = left | right;
        // Anything else ("(" of an unclosed group) drops the right value.
    }
    operators.pop_back();
}

int64_t Evaluate(const DefinesTable& table, std::string text) {
    std::vector<int64_t> values{0};
    std::vector<std::string> operators{""};
    auto operatorsEmpty = [&] { return operators.size() <= 1; };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (IsOperator(c)) {
            const std::string op(1, c);
            if (!operatorsEmpty() && operators.back() != "(") {
                while (!operatorsEmpty() && OperatorPrecedence(op) <= OperatorPrecedence(operators.back()))
                    ApplyTop(operators, values);
            }
            operators.push_back(op);
        } else if (c == '(') {
            operators.push_back("(");
        } else if (c == ')') {
            // Without a matching "(" the bottom marker is applied too, and then
            // there is nothing left to close.
            while (true) {
                if (operators.empty()) throw EvaluationError("A \")\" has no matching \"(\"");
                if (operators.back() == "(") break;
                ApplyTop(operators, values);
            }
            operators.pop_back();
        } else if (c >= '0' && c <= '9') {
            int64_t accumulator = 0;
            if (c == '0' && i < text.size() && text[i] == 'X') {
                ++i;
                while (i < text.size() && IsHex(text[i]))
                    accumulator = Add(Multiply(accumulator, 16), HexDigitValue(std::string(1, text[i++])));
            } else {
                accumulator = c - '0';
                while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                    accumulator = Add(Multiply(accumulator, 10), text[i++] - '0');
            }
            values.push_back(accumulator);
        } else if (c >= 'A' && c <= 'Z') {
            const int index = FindDefine(table, std::string(1, c));
            values.push_back(index != 0 ? LabelOperand(table[index]) : 0);
        }
    }
    while (!operatorsEmpty()) ApplyTop(operators, values);
    if (values.size() < 2) throw EvaluationError("The expression gives no value");
    return values[1];
}

}  // namespace

// &, ^ and | share one rank, unlike in C: 6|1&1 is (6|1)&1 = 1. "(" and the bottom marker rank 0,
// below the operators.
int16_t OperatorPrecedence(const std::string& op) {
    if (op == "~") return 12;
    if (op == "@") return 10;
    if (op == "*" || op == "/") return 8;
    if (op == "+" || op == "-") return 6;
    if (op == "&" || op == "^" || op == "|") return 2;
    return 0;
}

void ApplyTopOperator(std::vector<std::string>& operators, std::vector<double>& values) {
    std::vector<int64_t> wide;
    wide.reserve(values.size());
    for (const double v : values) wide.push_back(Operand(v));
    ApplyTop(operators, wide);
    values.assign(wide.begin(), wide.end());
}

int64_t WideValue(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw OverflowError();
    return static_cast<int64_t>(r);
}

int64_t EvaluateWideLabel(const DefinesTable& table, const CurrentCodes& codes, Host& host, const std::string& name) {
    const int index = FindDefine(table, name);
    if (index == 0) return 0;
    const std::string& text = table[index].Text;
    if (EqualsUpperCase(text, "DEVICE")) return codes.CurrentDevice;
    if (EqualsUpperCase(text, "FUNCTION")) return codes.CurrentFunction;
    if (EqualsUpperCase(text, "EXTENSION")) return codes.CurrentExtension;
    if (EqualsUpperCase(text, "TOGGLE")) return codes.CurrentToggle;
    try {
        int64_t exact = 0;
        if (ExactDigits(text, exact)) return exact;
        if (IsNumberText(text)) return WideValue(LeadingValue(text));
        return Evaluate(table, UpperCase(text));
    } catch (const CorvaleError& e) {
        host.MsgBox(std::string(e.what()) + " in the label " + table[index].Label + " = " + text);
        return 0;
    }
}

int32_t EvaluateLabel(const DefinesTable& table, const CurrentCodes& codes, Host& host, const std::string& name) {
    const int64_t value = EvaluateWideLabel(table, codes, host, name);
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int32_t>(value);
    const int index = FindDefine(table, name);
    host.MsgBox(std::string(OverflowError().what()) + " in the label " + table[index].Label + " = " +
                table[index].Text);
    return 0;
}

}  // namespace corvale
