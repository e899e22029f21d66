/*
 * Keeps menus as heap objects in one process-wide list, and treats a handle as valid only while it
 * is on that list. The public functions first pass their handle through that check, then find the
 * item by position or by a search for its command number, and read or change it in place. A popup
 * item points to its submenu, and destroying a menu takes its submenus along. A simulated user
 * choice sends the opening message to the active window, looks the item up afterwards, and posts
 * the command.
 */
#include "host/ui/menu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/system/eventlog.h"
#include "host/ui/queue.h"
#include "host/ui/window_tree.h"

namespace host {

struct Menu {
    struct Item {
        uint32_t flags = 0;
        uintptr_t id = 0;
        std::string text;
        // Set for popup items only, whose id then stays 0. Removing the item leaves the submenu
        // alive; deleting it or destroying the menu destroys the submenu.
        Menu* submenu = nullptr;
    };
    bool popup = false;
    std::vector<Item> items;
};

namespace {

std::vector<Menu*>& menus()
{
    // Allocated once and never freed, so that code running at exit can still use the list.
    static std::vector<Menu*>& all = *new std::vector<Menu*>();
    return all;
}

// Compares the pointer with the list before anything reads through it, so a null or destroyed
// handle gives null instead of a read of freed memory.
Menu* live(HMENU menu)
{
    auto& all = menus();
    return menu && std::find(all.begin(), all.end(), menu) != all.end() ? menu : nullptr;
}

Menu* make(bool popup)
{
    auto* m = new Menu();
    m->popup = popup;
    menus().push_back(m);
    return m;
}

Menu::Item makeItem(uint32_t flags, uintptr_t id, std::string_view text)
{
    Menu::Item item;
    // Addressing and template bits such as MF_BYPOSITION and MF_END are dropped here, so stored
    // flags describe the item alone.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK);
    if (flags & MF_POPUP)
        item.submenu = live(reinterpret_cast<HMENU>(id));
    else
        item.id = id;
    if (!(flags & MF_SEPARATOR))
        item.text = std::string(text);
    return item;
}

// The item an operation names: by position or by command number (searched
// through the submenus too). Null when there is none.
Menu::Item* findItem(Menu* m, uint32_t item, uint32_t flags, Menu** owner = nullptr, std::size_t* index = nullptr)
{
    if (!m)
        return nullptr;
    // A position counts within this menu only; submenus are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = item;
        return &m->items[item];
    }
    // Depth first, in item order: the first match wins when a number occurs twice. A popup item
    // with a submenu is never matched itself, only the items below it.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        Menu::Item& it = m->items[i];
        if (it.submenu) {
            if (Menu::Item* found = findItem(it.submenu, item, flags, owner, index))
                return found;
            continue;
        }
        if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            // The owner may be a submenu rather than the menu asked about; a caller that erases
            // the item needs that menu and the index in it.
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &it;
        }
    }
    return nullptr;
}

void fillSystemMenu(Menu* m)
{
    // Refilling the same object keeps handles already given out valid.
    m->items.clear();
    m->items.push_back(makeItem(MF_STRING, SC_RESTORE, "&Restore"));
    m->items.push_back(makeItem(MF_STRING, SC_MOVE, "&Move"));
    m->items.push_back(makeItem(MF_STRING, SC_SIZE, "&Size"));
    m->items.push_back(makeItem(MF_STRING, SC_MINIMIZE, "Mi&nimize"));
    m->items.push_back(makeItem(MF_STRING, SC_MAXIMIZE, "Ma&ximize"));
    m->items.push_back(makeItem(MF_SEPARATOR, 0, ""));
    m->items.push_back(makeItem(MF_STRING, SC_CLOSE, "&Close\tAlt+F4"));
}

// Opens a menu of the active window and chooses an item of it.
bool chooseCommand(bool system, uint32_t command)
{
    const char* what = system ? "system menu" : "menu";
    const std::string detail = std::string(what) + " command " + std::to_string(command);
    HWND window = getActiveWindow();
    HMENU menu = window ? (system ? getSystemMenu(window, false) : getMenu(window)) : nullptr;
    if (!menu) {
        logEvent("menu", detail + " not chosen: no " + (window ? what : "active window"));
        return false;
    }
    sendMessage(window, WM_INITMENU, WPARAM(reinterpret_cast<uintptr_t>(menu)), 0);
    // The opening may have closed the window or changed its menu.
    menu = isWindow(window) ? (system ? getSystemMenu(window, false) : getMenu(window)) : nullptr;
    // A menu that vanished during the opening counts as an item not found. That value has the
    // grayed and disabled bits set as well, so the log text below tests for it first.
    const uint32_t state = menu ? getMenuState(menu, command, MF_BYCOMMAND) : 0xFFFFFFFFu;
    if (state == 0xFFFFFFFFu || (state & (MF_GRAYED | MF_DISABLED))) {
        logEvent("menu", detail + (state == 0xFFFFFFFFu ? " not chosen: no such item" : " not chosen: disabled"));
        return false;
    }
    // Posted, not sent: the window handles the command when it later takes it from its queue.
    return postMessage(window, system ? WM_SYSCOMMAND : WM_COMMAND, WPARAM(command & 0xFFFF), 0);
}

} // namespace

HMENU createMenu()
{
    return make(false);
}

HMENU createPopupMenu()
{
    return make(true);
}

bool destroyMenu(HMENU menu)
{
    Menu* m = live(menu);
    if (!m)
        return false;
    auto& all = menus();
    // Taken off the list before the submenus are visited, so a menu reached again through its own
    // submenus is no longer live and the recursion ends.
    all.erase(std::remove(all.begin(), all.end(), m), all.end());
    for (Menu::Item& item : m->items) {
        if (item.submenu)
            destroyMenu(item.submenu);
    }
    delete m;
    return true;
}

bool isMenu(HMENU menu)
{
    return live(menu) != nullptr;
}

bool appendMenu(HMENU menu, uint32_t flags, uintptr_t id, std::string_view text)
{
    Menu* m = live(menu);
    if (!m)
        return false;
    m->items.push_back(makeItem(flags, id, text));
    return true;
}

bool modifyMenu(HMENU menu, uint32_t item, uint32_t flags, uintptr_t id, std::string_view text)
{
    Menu::Item* it = findItem(live(menu), item, flags);
    if (!it)
        return false;
    *it = makeItem(flags & ~MF_BYPOSITION, id, text);
    return true;
}

bool removeMenu(HMENU menu, uint32_t item, uint32_t flags)
{
    Menu* owner = nullptr;
    std::size_t index = 0;
    if (!findItem(live(menu), item, flags, &owner, &index))
        return false;
    // The item may sit in a submenu, so it is erased from the owner found, not from the menu
    // passed in. Its submenu, if it has one, stays alive for the caller.
    owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
    return true;
}

bool deleteMenu(HMENU menu, uint32_t item, uint32_t flags)
{
    Menu* owner = nullptr;
    std::size_t index = 0;
    Menu::Item* it = findItem(live(menu), item, flags, &owner, &index);
    if (!it)
        return false;
    // Read before the erase, which destroys the item and leaves the pointer to it invalid.
    Menu* submenu = it->submenu;
    owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
    if (submenu)
        destroyMenu(submenu);
    return true;
}

int getMenuItemCount(HMENU menu)
{
    Menu* m = live(menu);
    return m ? int(m->items.size()) : -1;
}

int32_t getMenuItemId(HMENU menu, int position)
{
    Menu* m = live(menu);
    if (!m || position < 0 || std::size_t(position) >= m->items.size())
        return -1;
    const Menu::Item& item = m->items[std::size_t(position)];
    if (item.submenu || (item.flags & MF_SEPARATOR))
        return -1;
    return int32_t(item.id);
}

HMENU getSubMenu(HMENU menu, int position)
{
    Menu* m = live(menu);
    if (!m || position < 0 || std::size_t(position) >= m->items.size())
        return nullptr;
    return m->items[std::size_t(position)].submenu;
}

uint32_t getMenuState(HMENU menu, uint32_t item, uint32_t flags)
{
    Menu::Item* it = findItem(live(menu), item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    // The count is capped at 255 to stay within bits 8 to 15. A popup item with flags 0x10 and
    // three items below it gives 0x0310.
    if (it->submenu)
        return (it->flags & 0xFF) | uint32_t(std::min<size_t>(it->submenu->items.size(), 0xFF)) << 8;
    return it->flags;
}

std::string getMenuString(HMENU menu, uint32_t item, size_t maxLength, uint32_t flags)
{
    Menu::Item* it = findItem(live(menu), item, flags);
    if (!it)
        return std::string();
    return it->text.substr(0, maxLength);
}

uint32_t enableMenuItem(HMENU menu, uint32_t item, uint32_t flags)
{
    Menu::Item* it = findItem(live(menu), item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    const uint32_t old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags without either one (MF_ENABLED is 0) enable the
    // item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

uint32_t checkMenuItem(HMENU menu, uint32_t item, uint32_t flags)
{
    Menu::Item* it = findItem(live(menu), item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    const uint32_t old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

HMENU getSystemMenu(HWND hwnd, bool revert)
{
    if (!isWindow(hwnd))
        return nullptr;
    // Restores only a menu that was already made; otherwise there is nothing to reset, as first
    // use builds the default.
    if (revert) {
        if (hwnd->systemMenu)
            fillSystemMenu(hwnd->systemMenu);
        return nullptr;
    }
    if (!hwnd->systemMenu) {
        // The window keeps the handle, so later calls return the same menu with the program's
        // changes in it.
        hwnd->systemMenu = make(true);
        fillSystemMenu(hwnd->systemMenu);
    }
    return hwnd->systemMenu;
}

bool inputMenuCommand(uint32_t command)
{
    return chooseCommand(false, command);
}

bool inputSystemMenuCommand(uint32_t command)
{
    return chooseCommand(true, command);
}

} // namespace host
