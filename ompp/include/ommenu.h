#pragma once
// Menu bars and their menus. The application object makes a menu bar (its
// default one) and hands the frame's menu messages to the one in use.
#include <cstdint>

#include "host/ui/menu.h"
#include "omlink.h"
#include "omlist.h"

class OMMenu {
public:
    OMMenu();
    // Leaves the menu bar that holds it, frees its links and its system menu.
    virtual ~OMMenu();
    OMMenu(const OMMenu&) = delete;
    OMMenu& operator=(const OMMenu&) = delete;

    // Fires the update link (the menu bar is about to open).
    virtual void update();

    void setUpdateLink(const OMLink* link) { OMInstallLink(updateLink_, link); }
    OMLink* getUpdateLink() const { return updateLink_; }
    host::HMENU getHandle() const { return handle_; }

    // Offers a command to the menu's items; true when one took it.
    virtual bool dispatchCommand(uint32_t command) { return false; }

private:
    OMLink* updateLink_ = nullptr;
    OMLink* secondLink_ = nullptr;
    host::HMENU handle_;
};

class OMMenuBar {
public:
    OMMenuBar();
    // Deletes its menus; the application goes back to its default menu bar
    // when this one was in use.
    virtual ~OMMenuBar();
    OMMenuBar(const OMMenuBar&) = delete;
    OMMenuBar& operator=(const OMMenuBar&) = delete;

    // The menu bar becomes the application's.
    void install();
    // Each menu's update, before the menu bar opens.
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
    OMList<OMMenu> menus_;
    host::HMENU handle_;

    inline static OMList<OMMenuBar> sAll_;
};
