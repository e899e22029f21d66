// Compiling and evaluating script expressions.
#include "rexpr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rvar.h"

namespace {

// Operator classes from the lowest precedence up; class 3 is a
// parenthesised part or an operand.
const char* const kClasses[] = {"+-<>=#", "*/\\%@^", "~$"};
// Index in kClasses of '~' and '$', which take one operand, on their right. part() accepts nothing
// before them, where a binary operator needs an operand or a 0.
constexpr int kPrefixClass = 2;
// One past the last index of kClasses, so part() has to branch off for this class before it looks
// up an operator set.
constexpr int kOperandClass = 3;
// Must hold the same characters as the kClasses strings together: hasOperator() searches this set
// to decide whether a text is an expression or a plain word.
constexpr char kAllOperators[] = "+-<>=#*/\\%@^~$";

// The compile of one text. Code is gathered reversed (it is written from
// the end of the buffer towards its start) and turned round at the end.
struct Compiler {
    // Holds left operand, right operand, operator, 's' in that order. For 1+2*3 this is ttt*s+s,
    // which turned round is s+s*ttt: prefix code with the right operand first.
    std::string reversed;
    // The caller's vector, filled in source order. The code is turned round but this is not, so
    // Evaluator takes operands from the back.
    std::vector<int16_t>& operands;

    // leading: the part starts the expression or a parenthesised group,
    // where an empty first part before a binary operator stands for 0;
    // trailing: it ends one, where an empty last part is the empty text.
    // An empty part between two operators is an error.
    int32_t operand(const char* text, size_t length)
    {
        int32_t index = RVarTable::instance().add(text, int32_t(length));
        if (index < 0)
            return kRExprTableFull;
        reversed.push_back('t');
        operands.push_back(int16_t(index));
        return 0;
    }

    // Splits at the weakest operators first and recurses one class up for each part, so stronger
    // operators end up deeper and are applied earlier. The length must be above 0, since an
    // operand reads text[0]; compile() refuses an empty text, and empty parts and groups are
    // handled before each recursive call.
    int32_t part(const char* text, size_t length, int cls, bool leading, bool trailing)
    {
        if (cls == kOperandClass) {
            if (text[0] == '(') {
                if (length < 2 || text[length - 1] != ')')
                    return kRExprUnbalanced;
                if (length == 2)
                    return kRExprMissingOperand;
                // A group starts again at the lowest class with both flags set, so (-3) compiles
                // as 0-3 wherever the group stands.
                return part(text + 1, length - 2, 0, true, true);
            }
            return operand(text, length);
        }
        const char* ops = kClasses[cls];
        // Split at this class's operators outside parentheses and quotes.
        size_t start = 0;
        // The operator in front of the current part, written once that part is compiled. In 1-2-3
        // the first '-' is written after 2 and the second after 3, which gives (1-2)-3.
        char carried = 0;
        int depth = 0;
        char quote = 0;
        bool split = false;
        // The extra pass at i == length, with c at 0, closes the last part.
        for (size_t i = 0; i <= length; ++i) {
            char c = i < length ? text[i] : 0;
            if (i < length) {
                if (quote) {
                    if (c == quote)
                        quote = 0;
                    continue;
                }
                if (c == '"' || c == '\'') {
                    quote = c;
                    continue;
                }
                if (c == '(') { ++depth; continue; }
                if (c == ')') { --depth; continue; }
                if (depth != 0 || !std::strchr(ops, c))
                    continue;
                split = true;
            } else if (!split) {
                // With no operator of this class the whole text moves up a class. Its ends are
                // unchanged, so both flags are passed on as they are.
                return part(text, length, cls + 1, leading, trailing);
            }
            size_t len = i - start;
            bool last = i == length;
            // In 2*-3 the split at '-' hands down 2* without trailing, so the empty part after '*'
            // is an error. In 5- the empty part ends the expression and becomes an empty text
            // operand.
            if (len == 0 && carried) {
                if (!last || !trailing)
                    return kRExprMissingOperand;
                if (int32_t error = operand(text + start, 0))
                    return error;
            } else if (len == 0) {
                // An empty first part: nothing before a prefix operator, 0
                // before a binary one at the start of the expression.
                if (cls != kPrefixClass && !leading)
                    return kRExprMissingOperand;
                // A 'z' takes no entry in operands: -5 gathers as zt-s with one operand and
                // evaluates as 0-5.
                if (cls != kPrefixClass)
                    reversed.push_back('z');
            } else if (int32_t error = part(text + start, len, cls + 1, leading && !carried, trailing && last)) {
                return error;
            }
            if (carried) {
                reversed.push_back(carried);
                reversed.push_back('s');
            }
            carried = c;
            start = i + 1;
        }
        return 0;
    }
};

// One evaluation: its own cursor into the code and the operands, so that
// nested evaluations never disturb it.
struct Evaluator {
    // Both are references, so the code and the operands must outlive the evaluator.
    const std::string& code;
    const std::vector<int16_t>& operands;
    size_t pc = 0;
    // Counts down from the last operand; -1 means that none are left.
    int32_t nextOperand;

    // Reads one complete value at pc and recurses for the operands of an operator. The right
    // operand comes first because the code was turned round. Returns 0 or an error code, and
    // running out of code or operands is an error.
    int32_t one(RVar& out)
    {
        if (pc >= code.size())
            return kRExprMissingOperand;
        char c = code[pc++];
        if (c == 't') {
            if (nextOperand < 0)
                return kRExprMissingOperand;
            copyOperand(operands[size_t(nextOperand--)], out);
            return 0;
        }
        if (c == 'z') {
            out.setInteger(0);
            return 0;
        }
        if (c != 's' || pc >= code.size())
            return kRExprMissingOperand;
        char op = code[pc++];
        RVar right;
        if (int32_t error = one(right))
            return error;
        // A prefix operator has a single operand in the code, and reading a second would take one
        // that belongs to an enclosing operator. The value is passed twice, and apply() looks at
        // the right one.
        if (op == '~' || op == '$')
            return RExpression::apply(op, right, right, out);
        RVar left;
        if (int32_t error = one(left))
            return error;
        return RExpression::apply(op, left, right, out);
    }

    // An operand is read into a marked temporary: an empty variable gives
    // its name as text, and an object is shared, never cloned.
    static void copyOperand(int16_t index, RVar& out)
    {
        const RVar* v = RVarTable::instance().at(index);
        if (!v) {
            out.kind_ = kRVarText;
            out.hasText_ = true;
            return;
        }
        RVar scratch;
        const RVar* value = v->resolve(scratch);
        out.mark_ = kRVarMarked;
        switch (value->kind_) {
        case kRVarEmpty:
            out.kind_ = kRVarText;
            out.text_ = value->name_;
            break;
        case kRVarTrinket:
            out.kind_ = kRVarTrinket;
            out.trinket_ = value->trinket_;
            out.text_.assign(1, kRVarTrinketChar);
            break;
        default:
            out.kind_ = value->kind_;
            out.integer_ = value->integer_;
            out.real_ = value->real_;
            out.text_ = value->text_;
            break;
        }
        out.hasText_ = true;
    }
};

bool isNumber(const RVar& v) { return v.kind_ == kRVarInteger || v.kind_ == kRVarReal; }

// Call it after isNumber(): for any kind but an integer it returns real_.
double numberOf(const RVar& v) { return v.kind_ == kRVarInteger ? double(v.integer_) : v.real_; }

} // namespace

// Parentheses are not operators, so (a) counts as a plain word, and operators inside quotes are
// passed over. The test for a zero character is needed because strchr() finds the terminator when
// asked for 0.
bool RExpression::hasOperator(const char* text, size_t length)
{
    char quote = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c && std::strchr(kAllOperators, c)) {
            return true;
        }
    }
    return false;
}

// Checks the length and the nesting, compiles, then turns the code round. After an error both
// outputs are empty: code is assigned on success alone, and the operands gathered so far are
// dropped.
int32_t RExpression::compile(const char* text, size_t length, std::string& code, std::vector<int16_t>& operands)
{
    code.clear();
    operands.clear();
    if (length > kMaxText)
        return kRExprTooLong;
    if (length == 0)
        return kRExprMissingOperand;
    // Parentheses must balance and quotes close.
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            // The depth is tested at each ')', so )( is refused although its counts match.
            return kRExprUnbalanced;
        }
    }
    if (depth != 0 || quote)
        return kRExprUnbalanced;
    Compiler compiler{std::string(), operands};
    // Saves regrowth and is not a limit. A lone '-' gives z, t, '-' and s: 4 characters, exactly
    // 2*1+2.
    compiler.reversed.reserve(2 * length + 2);
    if (int32_t error = compiler.part(text, length, 0, true, true)) {
        operands.clear();
        return error;
    }
    code.assign(compiler.reversed.rbegin(), compiler.reversed.rend());
    return 0;
}

// Gives the table index for a word: an expression entry if it has an operator outside quotes,
// otherwise a variable. On failure it returns -1 and, if error is not null, stores the code there;
// on success it stores 0.
int32_t RExpression::operandIndex(const char* word, size_t length, int32_t* error)
{
    RVarTable& table = RVarTable::instance();
    int32_t failure = 0;
    int32_t index = -1;
    if (length > kMaxText) {
        failure = kRExprTooLong;
    } else if (hasOperator(word, length)) {
        index = table.findOrAdd(word, int32_t(length), kRVarExpression);
        RVar* v = table.at(index);
        if (!v) {
            failure = kRExprTableFull;
        } else if (!v->hasText_) {
            // For an expression entry hasText_ says that compiled code is stored. Without it the
            // text is compiled again just to learn the error; if that succeeds, the failure is
            // reported as a full table.
            std::string code;
            std::vector<int16_t> operands;
            failure = compile(word, length, code, operands);
            if (!failure)
                failure = kRExprTableFull;
            index = -1;
        }
    } else {
        // A plain word is still checked as an expression: unbalanced
        // quotes or parentheses are errors.
        std::string code;
        std::vector<int16_t> operands;
        failure = compile(word, length, code, operands);
        if (!failure) {
            index = table.add(word, int32_t(length));
            if (index < 0)
                failure = kRExprTableFull;
        }
    }
    if (error)
        *error = failure;
    return failure ? -1 : index;
}

// Evaluates an expression and copies a variable. An empty variable gives its name as text, but
// unlike in copyOperand() the kind stays kRVarEmpty, so the caller can still tell.
int32_t RExpression::readOperand(const char* word, size_t length, RVar& result)
{
    int32_t error = 0;
    int32_t index = operandIndex(word, length, &error);
    if (error)
        return error;
    const RVar& v = *RVarTable::instance().at(index);
    if (v.form() == kRVarExpression)
        return evaluate(v, result);
    RVar scratch;
    const RVar* value = v.resolve(scratch);
    result.kind_ = value->kind_;
    result.integer_ = value->integer_;
    result.real_ = value->real_;
    result.trinket_ = value->trinket_;
    result.mark_ = kRVarMarked;
    result.text_ = value->kind_ == kRVarEmpty ? value->name_ : value->text_;
    result.hasText_ = true;
    return 0;
}

// In an expression entry name_ is the source text, text_ the compiled code and operands_ the table
// indexes that the code uses.
int32_t RExpression::evaluate(const RVar& expression, RVar& result)
{
    // An expression read inside its own evaluation, or past the bounds of
    // nested reads, reads as the empty text: no failure that would make it
    // read as its source text and be evaluated again.
    RVarReadGuard guard(&expression);
    if (guard.refused()) {
        result.setText("", 0);
        return 0;
    }
    if (!expression.hasText_) {
        // A failed compile leaves no code: compile again for its error.
        std::string code;
        std::vector<int16_t> operands;
        int32_t error = compile(expression.name_.data(), expression.name_.size(), code, operands);
        if (error)
            return error;
        Evaluator again{code, operands, 0, int32_t(operands.size()) - 1};
        return again.one(result);
    }
    Evaluator evaluator{expression.text_, expression.operands_, 0, int32_t(expression.operands_.size()) - 1};
    return evaluator.one(result);
}

// The order of the tests decides the meaning. Prefix operators ignore left and go first; two
// objects give 0 for every binary operator, even '='; '@' searches text even between numbers;
// arithmetic needs a number on both sides, and the rest is treated as text.
int32_t RExpression::apply(char op, const RVar& left, const RVar& right, RVar& result)
{
    const std::string& l = left.text_;
    const std::string& r = right.text_;
    if (op == '~') {
        result.setInteger(int32_t(r.size()));
        return 0;
    }
    if (op == '$') {
        RVarTable& table = RVarTable::instance();
        // The operand's text is used as source in its turn: a text such as a+b is compiled through
        // the table and evaluated. The read guard in evaluate() stops an expression that reaches
        // itself this way.
        if (hasOperator(r.data(), r.size())) {
            int32_t error = 0;
            int32_t index = operandIndex(r.data(), r.size(), &error);
            if (error)
                return error;
            return evaluate(*table.at(index), result);
        }
        // A single word yields that variable's text.
        int32_t index = table.add(r.data(), int32_t(r.size()));
        const RVar* v = table.at(index);
        if (!v)
            return kRExprTableFull;
        std::string text;
        v->getText(text);
        result.setText(text);
        return 0;
    }
    if (left.kind_ == kRVarTrinket && right.kind_ == kRVarTrinket) {
        result.setInteger(0);
        return 0;
    }
    if (op == '@') {
        // Positions count from 1 and 0 means not found: b in abc gives 2. An empty left text is
        // found at the start and gives 1.
        size_t at = r.find(l);
        result.setInteger(at == std::string::npos ? 0 : int32_t(at) + 1);
        return 0;
    }
    if (isNumber(left) && isNumber(right)) {
        double a = numberOf(left);
        double b = numberOf(right);
        switch (op) {
        case '+': result.setReal(a + b); return 0;
        case '-': result.setReal(a - b); return 0;
        case '*': result.setReal(a * b); return 0;
        case '/':
            // Refuses divisors closer to 0 than 0.0001, not just 0 itself: 0.00005 squared is
            // 2.5e-9, below the bound.
            if (b * b < 1e-8)
                return kRExprDomain;
            result.setReal(a / b);
            return 0;
        case '\\':
        case '%': {
            // Both sides lose their fraction first: 7.9 and 2.9 become 7 and 2, giving 3 for '\'
            // and 1 for '%'. A divisor of 0.5 becomes 0 and is refused. The remainder takes the
            // sign of the left side, so -7 % 2 is -1.
            double ta = std::trunc(a);
            double tb = std::trunc(b);
            if (tb == 0)
                return kRExprIntegerDivide;
            result.setReal(op == '\\' ? std::trunc(ta / tb) : std::fmod(ta, tb));
            return 0;
        }
        case '^':
            // pow() would return NaN for a negative base with a fractional exponent.
            if (a < 0 && b != std::trunc(b))
                return kRExprDomain;
            result.setReal(std::pow(a, b));
            return 0;
        case '=': result.setInteger(a == b); return 0;
        case '#': result.setInteger(a != b); return 0;
        case '<': result.setInteger(a < b); return 0;
        case '>': result.setInteger(a > b); return 0;
        }
        return kRExprMissingOperand;
    }
    // At least one side is not a number here, so both are compared or joined as text. By text 10
    // is below 9, while as two numbers it is above.
    switch (op) {
    case '+': {
        // A joined length of 127 is accepted and 128 is refused, before anything is built.
        if (l.size() + r.size() >= 128)
            return kRExprTooLong;
        std::string joined;
        joined.reserve(l.size() + r.size());
        joined.append(l).append(r);
        result.setText(joined);
        return 0;
    }
    case '=': result.setInteger(l == r); return 0;
    case '#': result.setInteger(l != r); return 0;
    case '<': result.setInteger(l.compare(r) < 0); return 0;
    case '>': result.setInteger(l.compare(r) > 0); return 0;
    case '-': case '*': case '/': case '\\': case '%': case '^':
        return kRExprTextOperand;
    }
    return kRExprMissingOperand;
}
