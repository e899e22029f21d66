/*
 * Turns the bytes of a MENU resource into a live menu in two steps. The bytes are first parsed
 * into a tree of template items, one recursive call per level, and any failed read rejects the
 * whole template. Only a complete tree is then walked to create the menus, so a bad resource
 * leaves no half-built menu behind.
 */
#include "host/ui/menu_resource.h"

#include "host/system/program_resources.h"
#include "host/ui/template_reader.h"

namespace host {

namespace {

constexpr uint16_t kMenuResourceType = 4;   // RT_MENU

// One level of items, up to the one marked MF_END.
bool readItems(TemplateReader& r, std::vector<MenuTemplateItem>& out, int depth)
{
    // Bounds the recursion, since the nesting comes from the data.
    if (depth > kMaxMenuTemplateDepth)
        return false;
    for (;;) {
        MenuTemplateItem item;
        if (!r.u16(item.options))
            return false;
        // A popup item stores no command number: its text follows the options directly, and then
        // its own items.
        if (!(item.options & MF_POPUP) && !r.u16(item.id))
            return false;
        if (!r.text(item.text))
            return false;
        if ((item.options & MF_POPUP) && !readItems(r, item.items, depth + 1))
            return false;
        // Tested after the nested level is read, as a popup that ends its level still has its
        // items stored behind it.
        const bool last = item.options & MF_END;
        out.push_back(std::move(item));
        if (last)
            return true;
    }
}

// Fills a menu with the items of one level.
void fill(HMENU menu, const std::vector<MenuTemplateItem>& items)
{
    for (const MenuTemplateItem& item : items) {
        // MF_END and MF_POPUP are left out: the first only marks the template's layout, the second
        // is added below with the submenu's handle.
        const uint32_t kept = item.options & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK);
        if (item.options & MF_POPUP) {
            HMENU popup = createPopupMenu();
            fill(popup, item.items);
            appendMenu(menu, MF_POPUP | kept, reinterpret_cast<uintptr_t>(popup), item.text);
        } else if ((item.options & MF_SEPARATOR) || (item.id == 0 && item.text.empty())) {
            // An item with number 0 and no text also becomes a separator.
            appendMenu(menu, MF_SEPARATOR | kept, 0, "");
        } else {
            appendMenu(menu, MF_STRING | kept, item.id, item.text);
        }
    }
}

} // namespace

std::optional<std::vector<MenuTemplateItem>> parseMenuTemplate(const uint8_t* data, size_t size)
{
    TemplateReader reader(data, size);
    // The header is a version, which must be 0, and a count of bytes to skip before the first
    // item.
    uint16_t version = 0;
    uint16_t offset = 0;
    std::vector<MenuTemplateItem> items;
    if (!reader.u16(version) || version != 0 || !reader.u16(offset) || !reader.skip(offset) ||
        !readItems(reader, items, 0))
        return std::nullopt;
    return items;
}

HMENU loadMenuIndirect(const uint8_t* data, size_t size)
{
    const auto items = parseMenuTemplate(data, size);
    if (!items)
        return nullptr;
    HMENU menu = createMenu();
    fill(menu, *items);
    return menu;
}

HMENU loadMenu(const Instance* instance, uint16_t id)
{
    // A null instance means the running program's own file.
    const std::string programFile = instance ? instance->programFile : runningProgramFile();
    const std::vector<uint8_t> bytes = readProgramResource(programFile, kMenuResourceType, id);
    return bytes.empty() ? nullptr : loadMenuIndirect(bytes.data(), bytes.size());
}

} // namespace host
