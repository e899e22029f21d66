#pragma once
// A plug-in loaded by absolute path through host/'s loader for one test, and
// unloaded (its state with it) at the end of the test's scope.
#include "host/system/plugin_loader.h"

#include <cstdint>
#include <string>

namespace qvpwtest {

using ZNTPlugFunction = int32_t (*)(uint32_t code, int32_t index, char* buf, uint32_t buflen);

class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::string& path)
    {
        library_ = host::loadPluginLibrary(path, error);
        if (library_)
            plug = reinterpret_cast<ZNTPlugFunction>(host::findPluginSymbol(library_, "ZNTPlug"));
    }
    ~LoadedPlugin()
    {
        if (library_)
            host::unloadPluginLibrary(library_);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    ZNTPlugFunction plug = nullptr;
    std::string error;

private:
    host::PluginLibrary* library_ = nullptr;
};

} // namespace qvpwtest
