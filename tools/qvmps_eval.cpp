// qvmps eval: evaluates expressions the way a script operand is compiled
// and read, in one variable table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "qvmps_commands.h"
#include "rexpr.h"
#include "rvar.h"

namespace {

const char* kindName(int32_t kind)
{
    switch (kind) {
    case kRVarTrinket: return "trinket";
    case kRVarText: return "text";
    case kRVarInteger: return "integer";
    case kRVarReal: return "real";
    default: return "empty";
    }
}

void printOne(const std::string& word)
{
    RVar result;
    // A nonzero code selects the error line, which shows the word as given. It goes to stdout like
    // a result, and the caller carries on with the next expression.
    int32_t error = RExpression::readOperand(word.data(), word.size(), result);
    if (error)
        std::printf("error %d %s\n", int(error), word.c_str());
    else
        std::printf("%s %s\n", kindName(result.kind()), result.storedText().c_str());
}

} // namespace

int qvmpsEval(int argc, char** argv)
{
    std::srand(unsigned(std::time(nullptr)));
    RVarTable& table = RVarTable::instance();
    // Must come before the options are read, because each --set writes straight into this table.
    table.init();
    int i = 0;
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        std::string assignment;
        // Both "--set NAME=TEXT" and "--set=NAME=TEXT" are taken. The first argument that is
        // neither ends the options, so a --set after an expression is itself evaluated as one.
        if (std::strcmp(arg, "--set") == 0 && i + 1 < argc)
            assignment = argv[++i];
        else if (std::strncmp(arg, "--set=", 6) == 0)
            assignment = arg + 6;
        else
            break;
        // Splits at the first "=": "a=b=c" gives a the text "b=c", and "a=" gives it empty text,
        // while "=x" has no name and is refused.
        size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "qvmps eval: --set needs NAME=TEXT\n");
            return 2;
        }
        std::string name = assignment.substr(0, equals);
        int32_t index = table.findOrAdd(name.data(), int32_t(name.size()), kRVarOrdinary);
        if (RVar* v = table.at(index))
            v->setText(assignment.substr(equals + 1));
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: qvmps eval [--set NAME=TEXT]... EXPRESSION...\n");
        return 2;
    }
    for (; i < argc; ++i)
        printOne(argv[i]);
    return 0;
}
