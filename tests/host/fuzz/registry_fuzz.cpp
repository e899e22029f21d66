// libFuzzer target: the registry file's text on any input; every key it
// gives lies under a root key and has no empty path component.
#include "host/system/registry_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto keys = host::parseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const host::RegistryKeyText& key : keys) {
        if (key.path.empty())
            std::abort();
        for (const std::string& part : key.path) {
            if (part.empty())
                std::abort();
        }
    }
    return 0;
}
