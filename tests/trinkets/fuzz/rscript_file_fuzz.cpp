// libFuzzer target: the compiled-script reader on any bytes, in both byte
// orders; what it installs must list and evaluate without harm.
#include <cstdint>
#include <string>

#include "rscript.h"
#include "rvar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool swap : {false, true}) {
        RVarTable::instance().reset();
        RCompiledScript script;
        if (!RScriptFile::read(data, size, swap, script))
            continue;
        std::string listing = RDumpScript(script);
        RVarTable& table = RVarTable::instance();
        std::string text;
        for (int32_t i = 0; i < table.count(); ++i)
            table.at(i)->getText(text);
    }
    RVarTable::instance().clear();
    return 0;
}
