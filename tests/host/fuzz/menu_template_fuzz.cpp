// libFuzzer target: arbitrary bytes as a MENU template, read into a menu
// that is then walked as the stage menus walk it and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/ui/menu.h"
#include "host/ui/menu_resource.h"

namespace {

size_t walk(host::HMENU menu)
{
    size_t sink = 0;
    for (uint32_t position = 0;; ++position) {
        const uint32_t state = host::getMenuState(menu, position, host::MF_BYPOSITION);
        if (state == 0xFFFFFFFFu)
            return sink;
        sink += host::getMenuString(menu, position, 63, host::MF_BYPOSITION).size() + state;
        if (host::HMENU sub = host::getSubMenu(menu, int(position)))
            sink += walk(sub);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::HMENU menu = host::loadMenuIndirect(data, size);
    if (!menu)
        return 0;
    volatile size_t sink = walk(menu);
    (void)sink;
    host::destroyMenu(menu);
    return 0;
}
