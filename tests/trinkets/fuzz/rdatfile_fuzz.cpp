// libFuzzer target: a variables file of any bytes, opened by the store and
// driven through its script interface with the names the file itself holds,
// then dumped and written back.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "omscrptb.h"
#include "omwinmain.h"
#include "rdatfile.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile size_t gSink;

// A folder of this run's own, removed at exit.
struct Folder {
    Folder() : path(std::filesystem::temp_directory_path().string() + "/qvrdat-" + std::to_string(::getpid()))
    {
        std::filesystem::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& folder()
{
    static const Folder made;
    return made.path;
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
    const std::string path = folder() + "/VARS.DAT";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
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
