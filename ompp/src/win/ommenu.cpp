// Menu bars and menus: the part the application object relies on.
#include "ommenu.h"

#include "omapp.h"

OMMenu::OMMenu() : handle_(host::createPopupMenu()) {}

OMMenu::~OMMenu()
{
    OMMenuBar* bar = nullptr;
    int32_t position = 0;
    if (OMMenuBar::findMenu(this, &bar, &position))
        bar->removeMenu(position);
    delete updateLink_;
    delete secondLink_;
    host::destroyMenu(handle_);
}

void OMMenu::update()
{
    OMFireLink(updateLink_);
}

OMMenuBar::OMMenuBar() : handle_(host::createMenu())
{
    sAll_.append(this);
}

OMMenuBar::~OMMenuBar()
{
    // A menu's destructor takes it out of this list.
    while (OMMenu* menu = menus_.firstItem())
        delete menu;
    sAll_.remove(this);
    host::destroyMenu(handle_);
    if (OMApp* app = OMApp::getApp()) {
        if (app->getMenuBar() == this)
            app->resetMenuBar();
    }
}

void OMMenuBar::install() {}

void OMMenuBar::updateMenus()
{
    menus_.apply(&OMMenu::update);
}

int OMMenuBar::dispatchCommand(uint32_t command)
{
    OMListIterator<OMMenu> it(menus_);
    for (; it.item(); it.next()) {
        if (it.item()->dispatchCommand(command))
            return 1;
    }
    return 0;
}

OMMenu* OMMenuBar::removeMenu(int32_t position)
{
    if (position < 0 || position >= menus_.count())
        return nullptr;
    OMListIterator<OMMenu> it(menus_);
    it.advance(position);
    OMMenu* menu = it.remove();
    host::removeMenu(handle_, uint32_t(position), host::MF_BYPOSITION);
    if (OMApp* app = OMApp::getApp()) {
        if (app->getMenuBar() == this && app->getFrame())
            host::drawMenuBar(app->getFrame());
    }
    return menu;
}

bool OMMenuBar::findMenu(OMMenu* menu, OMMenuBar** bar, int32_t* position)
{
    for (OMListIterator<OMMenuBar> bars(sAll_); bars.item(); bars.next()) {
        int32_t index = 0;
        for (OMListIterator<OMMenu> it(bars.item()->menus_); it.item(); it.next(), ++index) {
            if (it.item() != menu)
                continue;
            if (bar)
                *bar = bars.item();
            if (position)
                *position = index;
            return true;
        }
    }
    return false;
}
