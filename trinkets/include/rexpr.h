#pragma once
// Script expressions: a word with an operator compiles into prefix code
// over operand variables, and reading the expression variable evaluates it.
//
// Code, read forwards: 't' takes the last operand not yet taken, 'z' is the
// number 0, 's' and an operator apply it to the next operand (the right
// one) and then, unless it is '~' or '$', to the one after (the left one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RVar;

// The table could take no more variables while an expression was compiled.
enum : int32_t { kRExprTableFull = 8 };

class RExpression {
public:
    static constexpr size_t kMaxText = 127;

    // True when the text holds an operator character outside quotes.
    static bool hasOperator(const char* text, size_t length);
    // Compiles an expression text; operands are created in the variable
    // table. Answers 0 or an error code.
    static int32_t compile(const char* text, size_t length, std::string& code, std::vector<int16_t>& operands);
    // The variable index of a script operand word: an expression variable
    // for a word with an operator, else the variable or literal it names.
    // -1 with the error code on failure.
    static int32_t operandIndex(const char* word, size_t length, int32_t* error);
    // Compiles a script operand word and reads it into result (the value's
    // kind, empty included, and its text). Answers 0 or an error code.
    static int32_t readOperand(const char* word, size_t length, RVar& result);
    // Evaluates an expression variable into result (a fresh temporary).
    // Answers 0 or an error code. Nested reads are bounded (RVarReadGuard).
    static int32_t evaluate(const RVar& expression, RVar& result);
    // Applies a binary operator, or '~' and '$' to right alone.
    static int32_t apply(char op, const RVar& left, const RVar& right, RVar& result);
};
