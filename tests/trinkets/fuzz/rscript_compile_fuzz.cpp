// libFuzzer target: the script compiler on any text, with includes that
// name the input itself; a compiled result must read back from its file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rcompiler.h"
#include "rscript.h"
#include "rvar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RVarTable::instance().reset();
    std::string self(reinterpret_cast<const char*>(data), size);
    RScriptCompiler compiler([&self](const std::string& name) {
        RScriptText t;
        t.name = name;
        t.kind = name.size() % 2 ? RScriptText::kSource : RScriptText::kMissing;
        t.bytes.assign(self.begin(), self.end());
        t.alert = "can't find " + name;
        return t;
    });
    RCompiledScript script;
    if (compiler.compile("fuzz.mps", data, size, script)) {
        std::vector<uint8_t> file = RScriptFile::write(script);
        RVarTable::instance().reset();
        RCompiledScript again;
        if (!RScriptFile::read(file.data() + 1, file.size() - 1, false, again) || again.code.size() != script.code.size())
            std::abort();
    } else if (!script.empty() || compiler.alerts().empty()) {
        std::abort();
    }
    RVarTable::instance().clear();
    return 0;
}
