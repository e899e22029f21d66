// Menus from MENU resources: the resource constructor and the loading of a
// system menu's entries as items.
#include "omtmenu.h"

#include <string>

#include "host/ui/menu.h"
#include "host/ui/menu_resource.h"
#include "omprofile.h"
#include "omresource.h"

namespace {

constexpr uint16_t kLowestMenuId = 129;
// The text buffer of an entry: 64 characters with the ending zero.
constexpr size_t kEntryTextLength = 63;

// LoadMenuA over a module's container (the program's when there is none).
host::HMENU loadMenuResource(uint16_t resId, OMResourceModule* module)
{
    if (!module)
        module = OMResourceModule::defaultModule();
    const auto image = module ? module->image() : nullptr;
    if (!image)
        return nullptr;
    const OMContainer::Location where = image->container.findResource(resId, "MENU");
    if (!where.found || where.offset < 0 || size_t(where.offset) > image->bytes.size() ||
        size_t(where.length) > image->bytes.size() - size_t(where.offset))
        return nullptr;
    return host::loadMenuIndirect(image->bytes.data() + where.offset, size_t(where.length));
}

std::string entryText(host::HMENU menu, int32_t position)
{
    return host::getMenuString(menu, uint32_t(position), kEntryTextLength, host::MF_BYPOSITION);
}

} // namespace

OMTMenu::OMTMenu(uint16_t resId, OMResourceModule* module, const OMLink* link) : OMTrinket(nullptr, 2)
{
    setUp(nullptr, nullptr, link);
    if (resId < kLowestMenuId)
        OMReporterFatal("OMTMenu::OMTMenu - resource id must be greater than 128!");
    host::HMENU loaded = loadMenuResource(resId, module);
    if (!loaded) {
        OMReporterWarning("OMTMenu::OMTMenu - can't find menu!");
        return;
    }
    if (host::HMENU first = host::getSubMenu(loaded, 0)) {
        loadMenu(loaded, 0);
        // The first entry is taken out before the menu goes; its popup goes
        // too, rather than staying behind unowned.
        host::removeMenu(loaded, 0, host::MF_BYPOSITION);
        host::destroyMenu(first);
    } else {
        OMReporterWarning("OMTMenu::OMTMenu - first menu item must be a popup!");
    }
    host::destroyMenu(loaded);
}

void OMTMenu::loadMenu(host::HMENU handle, int32_t first)
{
    for (int32_t position = first;; ++position) {
        const uint32_t state = host::getMenuState(handle, uint32_t(position), host::MF_BYPOSITION);
        if (state == 0xFFFFFFFFu)
            return;
        // A separator entry reports MF_SEPARATOR, inside the byte where a
        // popup reports its item count; it has no submenu.
        const bool separator = (state & host::MF_SEPARATOR) && !host::getSubMenu(handle, position);
        if ((state & 0xFF00) && !separator) {
            loadPopup(handle, position);
        } else if (separator || (state & (host::MF_MENUBARBREAK | host::MF_MENUBREAK))) {
            appendItem(makeItem(OMTMenuItem::kSeparator, nullptr));
        } else {
            loadItem(handle, position);
        }
    }
}

void OMTMenu::loadPopup(host::HMENU handle, int32_t position)
{
    const uint32_t state = host::getMenuState(handle, uint32_t(position), host::MF_BYPOSITION);
    const std::string text = entryText(handle, position);
    auto* submenu = new OMTMenu(text.c_str(), nullptr, nullptr);
    appendMenu(submenu);
    const int32_t at = getItemCount() - 1;
    if (state & (host::MF_GRAYED | host::MF_DISABLED))
        enable(at, 0);
    if (state & host::MF_CHECKED)
        check(at, 1);
    if (host::HMENU popup = host::getSubMenu(handle, position))
        submenu->loadMenu(popup, 0);
}

void OMTMenu::loadItem(host::HMENU handle, int32_t position)
{
    const uint32_t state = host::getMenuState(handle, uint32_t(position), host::MF_BYPOSITION);
    const std::string text = entryText(handle, position);
    OMTMenuItem* item = makeItem(OMTMenuItem::kText, nullptr);
    item->setText(text.c_str());
    if (state & (host::MF_GRAYED | host::MF_DISABLED))
        item->setEnabled(0);
    if (state & host::MF_CHECKED)
        item->setChecked(1);
    appendItem(item);
}
