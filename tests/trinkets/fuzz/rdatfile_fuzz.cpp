// libFuzzer target: a variables file of any bytes, opened by the store and
// driven through its script interface with the names the file itself holds,
// then dumped and written back.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/system/paths.h"
#include "host/system/settings.h"
#include "omscrptb.h"
#include "omwinmain.h"
#include "rdatfile.h"
#include "tests/support/fuzz_scratch.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile size_t gSink;

// The variables file lives in a scratch folder of this run, reached as drive
// F: the store upper-cases its path, and "F:\VARS.DAT" names the fuzzed file
// whatever case the folder has. A failed dump shows an alert box, which the
// headless display answers at once instead of waiting for a click.
const std::string& storePath()
{
    static const fuzzsupport::ScratchFile scratch("VARS.DAT");
    static const std::string path = [] {
        host::paths().mapDrive('F', std::filesystem::path(scratch.path()).parent_path().string());
        host::useSettings(host::Settings::fromPairs({{"display", "headless"}}));
        return std::string("F:\\VARS.DAT");
    }();
    return path;
}

std::string get(RDatFile& store, const char* property, const std::string& name, const char* argument)
{
    OMScriptArgs::clear();
    OMScriptArgs::add(name.c_str());
    OMScriptArgs::add(argument);
    const char* text = store.getProperty(property);
    return text ? text : "";
}

void set(RDatFile& store, const char* property, const std::string& name, const char* argument, const char* value)
{
    OMScriptArgs::clear();
    OMScriptArgs::add(name.c_str());
    OMScriptArgs::add(argument);
    store.setProperty(property, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = storePath();
    if (std::FILE* file = host::openFile(path, "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const int32_t capacity = size > 0 ? int32_t(data[0] % 8) : 3;
    RDatFile store(capacity, path.c_str());
    store.declareInterface();
    for (int32_t i = 0; i < store.getCapacity(); ++i) {
        const std::string name(store.getRecord(i)->getName());
        const std::string position = std::to_string(int(data[0]) - 100);
        size_t sum = get(store, "var", name, "").size() + get(store, "hexVar", name, "").size();
        sum += get(store, "subVar", name, position.c_str()).size() + get(store, "arrayVar", name, position.c_str()).size();
        sum += get(store, "varTime", name, "").size() + get(store, "deltaTime", name, "").size();
        set(store, "subVar", name, position.c_str(), "x");
        store.invokeMethod("incSubVar", name.c_str(), position.c_str(), OMScriptArgsEnd);
        set(store, "var", name + "v", "", name.c_str());
        set(store, "newVar", name, "", "n");
        store.invokeMethod("createArray", name.c_str(), position.c_str(), "a", OMScriptArgsEnd);
        set(store, "arrayVar", name, position.c_str(), "z");
        if (i % 2)
            store.removeVariable(name.c_str());
        gSink = sum;
    }
    store.invokeMethod("dump", OMScriptArgsEnd);
    return 0;
}
