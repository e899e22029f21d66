#pragma once
// Menu bars and their menus. The application object makes a menu bar (its
// default one) and hands the frame's menu messages to the one in use: the
// menu-opening message updates every menu, a command goes to the item that
// has its number. Items are numbered when the menu bar is installed
// (OMApp::setMenuBar): 0, 1, 2 ... over all its menus in order, submenus'
// items where they stand, separators left out.
#include <cstdint>

#include "host/ui/menu.h"
#include "omlink.h"
#include "omlist.h"

class OMMenu;

// A menu item. Kinds: -2 a submenu, -1 a separator, 0 a text item, other
// values further command items.
struct OMMenuItem {
    static constexpr int32_t kSubmenu = -2;
    static constexpr int32_t kSeparator = -1;
    static constexpr int32_t kText = 0;
    // The command number of an item not numbered yet.
    static constexpr uint32_t kNoCommand = 0xFFFFFFFFu;

    int32_t kind = kText;
    uint32_t command = kNoCommand;
    // Owned; fired without a value when the item is chosen.
    OMLink* link = nullptr;
    // Owned, for a submenu item.
    OMMenu* submenu = nullptr;
};

class OMMenu {
public:
    OMMenu();
    // Leaves the menu bar that holds it, frees its links, deletes its items
    // (with their links and submenus) and its system menu.
    virtual ~OMMenu();
    OMMenu(const OMMenu&) = delete;
    OMMenu& operator=(const OMMenu&) = delete;

    // Fires the update link (the menu bar is about to open).
    virtual void update();

    void setUpdateLink(const OMLink* link) { OMInstallLink(updateLink_, link); }
    OMLink* getUpdateLink() const { return updateLink_; }
    host::HMENU getHandle() const { return handle_; }

    // Items are added at the end; the menu keeps a clone of the link and
    // takes the submenu. Their numbers come with the menu bar's install.
    void addItem(const char* text, const OMLink* link);
    void addSeparator();
    void addSubmenu(const char* text, OMMenu* submenu);
    int32_t getItemCount() const { return items_.count(); }
    // Null for a position outside the items.
    OMMenuItem* getItem(int32_t position) const;

    // By position; each is ignored for a position outside the items.
    // Checking works on text items only; enabling on every item but
    // separators (a disabled item is also greyed).
    void check(int32_t position, int checked);
    void enable(int32_t position, int enabled);
    // 0 for other kinds of items and positions outside the items.
    int isChecked(int32_t position) const;
    int isEnabled(int32_t position) const;

    // Numbers this menu's command items from the counter on (submenus at
    // their place), rewriting each in the system menu as a text item.
    void number(uint32_t& counter);
    // Gives the command to the item with its number (searching submenus):
    // the item's position in its menu becomes the last chosen one and its
    // link fires. 1 when an item took it, else 0.
    int dispatchCommand(uint32_t command);

    // The position, within its menu, of the item chosen last (-1 before any).
    static int32_t getLastChosen() { return sLastChosen_; }

private:
    friend class OMMenuBar;

    // The menu's update, then its submenus'.
    static void updateTree(OMMenu* menu);
    static void updateSubmenu(OMMenuItem* item);
    // The item with the command number, here or in a submenu, and its
    // position in the menu that holds it.
    OMMenuItem* findCommand(uint32_t command, int32_t& position) const;
    const OMMenuItem* itemAt(int32_t position) const;

    OMList<OMMenuItem> items_;
    OMLink* updateLink_ = nullptr;
    OMLink* secondLink_ = nullptr;
    host::HMENU handle_;

    inline static int32_t sLastChosen_ = -1;
};

class OMMenuBar {
public:
    OMMenuBar();
    // Deletes its menus; the application goes back to its default menu bar
    // when this one was in use.
    virtual ~OMMenuBar();
    OMMenuBar(const OMMenuBar&) = delete;
    OMMenuBar& operator=(const OMMenuBar&) = delete;

    // Adds a menu at the end under the title; the menu bar owns it. A menu
    // bar in use is numbered again.
    void addMenu(OMMenu* menu, const char* title);
    // The menu bar becomes the application's: its commands are numbered.
    void install();
    // Each menu's update, and its submenus', before the menu bar opens.
    void updateMenus();
    // 1 when a menu's item took the command, else 0.
    int dispatchCommand(uint32_t command);
    // Takes a menu out (not deleted); null for a position outside the list.
    OMMenu* removeMenu(int32_t position);

    OMList<OMMenu>& getMenus() { return menus_; }
    host::HMENU getHandle() const { return handle_; }

    // Every menu bar that exists.
    static OMList<OMMenuBar>& allMenuBars() { return sAll_; }
    static bool findMenu(OMMenu* menu, OMMenuBar** bar, int32_t* position);

private:
    // Whether this is the application's menu bar now.
    bool isCurrent() const;

    OMList<OMMenu> menus_;
    host::HMENU handle_;

    inline static OMList<OMMenuBar> sAll_;
};
