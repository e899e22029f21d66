#pragma once
// Menus as the system keeps them: menu bars, popup menus and each window's
// system menu, with their items (text, command number or submenu, checked
// and enabled states). Nothing draws them; the programs read and change
// them, and the frame receives their commands as WM_COMMAND and
// WM_SYSCOMMAND. Items are addressed by position or by command number.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ui/window.h"

namespace host {

// Item flags (appendMenu, modifyMenu, getMenuState, enableMenuItem,
// checkMenuItem).
enum : uint32_t {
    MF_STRING = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_MENUBARBREAK = 0x0020,
    MF_MENUBREAK = 0x0040,
    MF_END = 0x0080,   // the last item of a level in a MENU resource
    MF_SEPARATOR = 0x0800,
    MF_BYPOSITION = 0x0400,
};

HMENU createMenu();
HMENU createPopupMenu();
// Destroys the menu and its submenus. False for a handle that is not a menu.
bool destroyMenu(HMENU menu);
bool isMenu(HMENU menu);

// id is the command number, or the submenu's handle with MF_POPUP.
bool appendMenu(HMENU menu, uint32_t flags, uintptr_t id, std::string_view text);
// Rewrites an item in place (MF_BYPOSITION or by command).
bool modifyMenu(HMENU menu, uint32_t item, uint32_t flags, uintptr_t id, std::string_view text);
// Removes an item; deleteMenu also destroys its submenu.
bool removeMenu(HMENU menu, uint32_t item, uint32_t flags);
bool deleteMenu(HMENU menu, uint32_t item, uint32_t flags);

int getMenuItemCount(HMENU menu);
// The command number of the item at a position; -1 for separators,
// submenus and positions outside the menu.
int32_t getMenuItemId(HMENU menu, int position);
HMENU getSubMenu(HMENU menu, int position);
// The item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP,
// MF_SEPARATOR, the menu breaks); a popup's item count in bits 8 to 15 in
// place of its flags' high byte; 0xFFFFFFFF when there is no such item.
uint32_t getMenuState(HMENU menu, uint32_t item, uint32_t flags);
// The item's text, cut to maxLength characters.
std::string getMenuString(HMENU menu, uint32_t item, size_t maxLength, uint32_t flags);
// Return the previous state, or 0xFFFFFFFF when there is no such item.
uint32_t enableMenuItem(HMENU menu, uint32_t item, uint32_t flags);
uint32_t checkMenuItem(HMENU menu, uint32_t item, uint32_t flags);

// The window's system menu: with revert the default one is restored (and
// null returned); otherwise the menu, made from the default on first use.
// The default has Restore, Move, Size, Minimize, Maximize, a separator and
// Close.
HMENU getSystemMenu(HWND hwnd, bool revert);
// Nothing is drawn; kept for the programs' calls.
inline bool drawMenuBar(HWND) { return true; }

// The user opens the menu bar of the program's active window and chooses
// the item with that command number: WM_INITMENU (the menu bar) is sent at
// once; then, when an enabled item of the menu bar or of its submenus has
// the number (after the opening, which may change the items), WM_COMMAND
// with it is posted. False, and logged, when nothing was chosen: no active
// window, no menu bar, no such item, or a disabled one.
bool inputMenuCommand(uint32_t command);
// The same with the active window's system menu and WM_SYSCOMMAND.
bool inputSystemMenuCommand(uint32_t command);

} // namespace host
