#pragma once
// MENU resources read: the plain menu template (version 0). A header of two
// 16-bit words (the version, then the number of bytes to skip after the
// header), then the items: a 16-bit option word (MF_POPUP, MF_GRAYED,
// MF_CHECKED, menu breaks, MF_END on the last item of each level), the
// 16-bit command number of a plain item (a popup has none), the UTF-16 text
// ending in a zero, and after a popup its own items. A plain item with no
// number and no text is a separator. Every field is checked against the
// bytes held; a template that does not fit gives nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/system/program.h"
#include "host/ui/menu.h"

namespace host {

struct MenuTemplateItem {
    uint16_t options = 0;
    // Plain items only.
    uint16_t id = 0;
    // In code page 1252; a character it lacks becomes "?".
    std::string text;
    // A popup's items.
    std::vector<MenuTemplateItem> items;
};

// Popups nest at most this deep; a deeper template gives nothing.
inline constexpr int kMaxMenuTemplateDepth = 32;

std::optional<std::vector<MenuTemplateItem>> parseMenuTemplate(const uint8_t* data, size_t size);

// LoadMenuIndirect: a new menu bar holding the template's items, its popups
// as popup menus; null when the template does not parse.
HMENU loadMenuIndirect(const uint8_t* data, size_t size);

// LoadMenuA: MENU resource id of the instance's resource container (null:
// the running program's); null when there is none or it does not parse.
HMENU loadMenu(const Instance* instance, uint16_t id);

} // namespace host
