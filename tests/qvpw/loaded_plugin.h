#pragma once
// A plug-in loaded by absolute path through host/'s loader for one test, and
// unloaded (its state with it) at the end of the test's scope.
#include "host/system/plugin_library.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qvpwtest {

using ZNTPlugFunction = int32_t (*)(uint32_t code, int32_t index, char* buf, uint32_t buflen);

struct LoadedPlugin {
    explicit LoadedPlugin(const std::string& path) : library(host::PluginLibrary::open(path, &error))
    {
        if (library)
            plug = reinterpret_cast<ZNTPlugFunction>(library->symbol("ZNTPlug", &error));
    }

    std::string error;
    std::unique_ptr<host::PluginLibrary> library;
    ZNTPlugFunction plug = nullptr;
};

} // namespace qvpwtest
