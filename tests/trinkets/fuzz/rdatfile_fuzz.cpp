// libFuzzer target: a variables file of any bytes, opened by the store and
// driven through its script interface with the names the file itself holds,
// then dumped and written back.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/system/settings.h"
#include "omscrptb.h"
#include "omwinmain.h"
#include "rdatfile.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile size_t gSink;

// The variables file and its dump live in memory: the store's opens and
// saves reach the two functions below in place of host's (the linker's
// --wrap, tests/fuzzers.cmake), so a run neither touches the disk nor waits
// for a sync. The store upper-cases its path.
constexpr std::string_view kStorePath = "F:\\VARS.DAT";
std::string gFile;
std::string gDump;

} // namespace

// host::openFile: the variables file, read from memory (the store only
// reads through what it opens); any other file is missing.
extern "C" std::FILE* __wrap__ZN4host8openFileESt17basic_string_viewIcSt11char_traitsIcEEPKc(std::string_view path,
                                                                                             const char*)
{
    if (path != kStorePath) {
        errno = ENOENT;
        return nullptr;
    }
    return fmemopen(gFile.data(), gFile.size(), "r");
}

// host::safeSave: the whole file at once, as host's does.
extern "C" bool __wrap__ZN4host8safeSaveESt17basic_string_viewIcSt11char_traitsIcEEPKvm(std::string_view path,
                                                                                        const void* data, size_t size)
{
    (path == kStorePath ? gFile : gDump).assign(static_cast<const char*>(data), size);
    return true;
}

namespace {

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
    // A failed write-back would show an alert box, which the headless
    // display answers at once instead of waiting for a click.
    static const bool headless = (host::useSettings(host::Settings::fromPairs({{"display", "headless"}})), true);
    (void)headless;
    gFile.assign(reinterpret_cast<const char*>(data), size);
    const int32_t capacity = size > 0 ? int32_t(data[0] % 8) : 3;
    RDatFile store(capacity, std::string(kStorePath).c_str());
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
