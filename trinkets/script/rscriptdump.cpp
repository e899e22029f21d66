// The listing of a compiled script.
#include <cstdio>

#include "ropcodes.h"
#include "rscript.h"
#include "rvar.h"

// Lists each instruction with its index, opcode and operand, followed by the names in its operand
// list where it has one, then the script's variables. The variables come from the shared RVarTable
// and not from the script argument, so the listing fits the script only while the table still
// holds that script's variables.
std::string RDumpScript(const RCompiledScript& script)
{
    RVarTable& table = RVarTable::instance();
    std::string out;
    char line[64];
    for (size_t i = 0; i < script.code.size(); ++i) {
        const RInstruction& in = script.code[i];
        std::snprintf(line, sizeof line, "%zu\t0x%02x\t%d", i, unsigned(in.opcode), int(in.operand));
        out += line;
        if (RHasOperandList(in.opcode)) {
            out += '\t';
            bool first = true;
            // The operand is the list's first index in words; -1 ends the list.
            for (size_t w = size_t(in.operand); w < script.words.size() && script.words[w] != -1; ++w) {
                if (!first)
                    out += ' ';
                first = false;
                const RVar* v = table.at(script.words[w]);
                out += v ? v->name() : std::string("?");
            }
        }
        out += '\n';
    }
    for (int32_t i = RVarTable::kFirstScriptVariable; i < table.count(); ++i) {
        const RVar& v = *table.at(i);
        std::snprintf(line, sizeof line, "var\t%d\t%d\t%d\t", int(i), int(v.form()), int(v.kind()));
        out += line;
        out += v.name();
        out += '\t';
        if (v.hasText())
            out += v.storedText();
        out += '\n';
    }
    return out;
}
