/*
 * Evaluates the text of a label in the defines table to a 32-bit number. EvaluateLabel answers the
 * texts DEVICE, FUNCTION and EXTENSION from the current codes, reads plain numbers directly and
 * hands the rest in upper case to Evaluate. That walks the text once with a stack of values and
 * one of operators, and calls ApplyTopOperator when a waiting operator ranks at least as high as
 * the next. Evaluation errors travel as exceptions up to EvaluateLabel, which shows a message and
 * returns 0.
 */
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

// The callers work in 32 bits on 16-bit operands, which cannot overflow there: even -32768 *
// -32768 fits, and is refused here.
int16_t Checked16(int32_t value) {
    if (value < -32768 || value > 32767) throw EvaluationError("Arithmetic overflow");
    return static_cast<int16_t>(value);
}

int16_t Operand(double value) {
    try {
        return ToInteger(value);
    } catch (const OverflowError&) {
        throw EvaluationError("Arithmetic overflow: an operand does not fit 16 bits");
    }
}

bool IsOperator(char c) { return std::string_view("~@*/+-&^|").find(c) != std::string_view::npos; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

double Evaluate(const DefinesTable& table, std::string text) {
    // Each stack starts with a bottom marker, so the first real value is values[1] and an operator
    // stack of one counts as empty.
    std::vector<double> values{0.0};
    std::vector<std::string> operators{""};
    auto operatorsEmpty = [&] { return operators.size() <= 1; };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (IsOperator(c)) {
            const std::string op(1, c);
            if (!operatorsEmpty() && operators.back() != "(") {
                // Operators of the same rank apply from left to right: 8-3-2 gives 3. In 2+3*4 the
                // "+" waits, as "*" ranks higher. The loop also stops at a "(", whose rank is 0.
                while (!operatorsEmpty() && OperatorPrecedence(op) <= OperatorPrecedence(operators.back()))
                    ApplyTopOperator(operators, values);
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
                ApplyTopOperator(operators, values);
            }
            operators.pop_back();
        } else if (c >= '0' && c <= '9') {
            int32_t accumulator = 0;
            // The text arrives in upper case, so "0x1f" is matched as "0X1F". 0X7FFF passes, while
            // 0X8000 is an overflow and not a negative number.
            if (c == '0' && i < text.size() && text[i] == 'X') {
                ++i;
                while (i < text.size() && IsHex(text[i]))
                    accumulator = Checked16(Checked16(accumulator * 16) + HexDigitValue(std::string(1, text[i++])));
            } else {
                accumulator = c - '0';
                while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                    accumulator = Checked16(Checked16(accumulator * 10) + (text[i++] - '0'));
            }
            values.push_back(accumulator);
        } else if (c >= 'A' && c <= 'Z') {
            const int index = FindDefine(table, std::string(1, c));
            values.push_back(index != 0 ? table[index].Value : 0.0);
        }
    }
    while (!operatorsEmpty()) ApplyTopOperator(operators, values);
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
    if (operators.empty()) throw EvaluationError("An operator is missing");
    const std::string op = operators.back();
    if (values.empty()) throw EvaluationError("An operand is missing");
    if (op == "~") {
        int32_t v;
        try {
            v = ToLong(values.back());
        } catch (const OverflowError&) {
            throw EvaluationError("Arithmetic overflow: an operand does not fit 32 bits");
        }
        // The result is a magnitude: ~5 is -6 and gives 6. It is taken in double because that of
        // the least 32-bit number does not fit 32 bits. ~32767 gives 32768, which then fails as an
        // operand of a 16-bit operator.
        values.back() = std::abs(static_cast<double>(~v));
    } else {
        // The bottom marker counts as a value; popping it fails.
        if (values.size() < 2) throw EvaluationError("An operand is missing");
        const int32_t right = Operand(values.back());
        values.pop_back();
        const int32_t left = Operand(values.back());
        double& result = values.back();
        if (op == "+")
            result = Checked16(left + right);
        else if (op == "-")
            result = Checked16(left - right);
        else if (op == "*")
            result = Checked16(left * right);
        else if (op == "/") {
            if (right == 0) throw EvaluationError("Division by zero");
            result = Checked16(left / right);
        } else if (op == "@") {
            const double power = std::nearbyint(std::pow(static_cast<double>(left), static_cast<double>(right)));
            // 2@10 gives 1024; 0 to a negative power is infinite and is refused here.
            if (!(power >= -32768.0 && power <= 32767.0)) throw EvaluationError("Arithmetic overflow");
            result = power;
        } else if (op == "^")
            result = static_cast<int16_t>(left ^ right);
        else if (op == "&")
            result = static_cast<int16_t>(left & right);
        else if (op == "|")
            result = static_cast<int16_t>(left | right);
        // Anything else ("(" of an unclosed group) drops the right value.
    }
    operators.pop_back();
}

int32_t EvaluateLabel(const DefinesTable& table, const CurrentCodes& codes, Host& host, const std::string& name) {
    const int index = FindDefine(table, name);
    if (index == 0) return 0;
    const std::string& text = table[index].Text;
    if (EqualsUpperCase(text, "DEVICE")) return codes.CurrentDevice;
    if (EqualsUpperCase(text, "FUNCTION")) return codes.CurrentFunction;
    if (EqualsUpperCase(text, "EXTENSION")) return codes.CurrentExtension;
    try {
        // A plain number skips the 16-bit arithmetic and only has to fit 32 bits.
        if (IsNumberText(text)) return ToLong(LeadingValue(text));
        return ToLong(Evaluate(table, UpperCase(text)));
    } catch (const CorvaleError& e) {
        host.MsgBox(std::string(e.what()) + " in the label " + table[index].Label + " = " + text);
        // The caller cannot tell this from a label whose value is 0; an unknown label gives 0 too,
        // but without a message.
        return 0;
    }
}

}  // namespace corvale
