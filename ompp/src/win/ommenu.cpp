// Menu bars and menus over the system's menus: the engine keeps the items'
// kinds, numbers and links; the system menus keep texts and states.
#include "ommenu.h"

#include <string>

#include "omapp.h"
#include "omdebug.h"

namespace {

// Keeps a list of items beside each system menu in the same order, so one position addresses both.
// OMMenuBar::install() walks the menus of a bar and hands out the command numbers by which
// dispatchCommand() later finds the chosen item and fires its link. A list of all bars lets a menu
// find the bar it sits on, which both destructors depend on. Menus own their items, links and
// submenus, and a bar owns its menus. kMaxItemText is the limit passed when number() reads an
// item's text back.
constexpr size_t kMaxItemText = 64;

} // namespace

OMMenu::OMMenu() : handle_(nullptr)
{
    if (!OMApp::isInitialized())
        OMDebugFatal("OMMenu::OMMenu - global instances of OMMenu are not allowed!");
    handle_ = host::createPopupMenu();
}

OMMenu::~OMMenu()
{
    OMMenuBar* bar = nullptr;
    int32_t position = 0;
    // A menu still on a bar must leave it before it is destroyed, or the bar would keep a dangling
    // pointer. A submenu is not found here, since findMenu() looks only at the bars' own menus.
    if (OMMenuBar::findMenu(this, &bar, &position))
        bar->removeMenu(position);
    delete updateLink_;
    delete secondLink_;
    // Items leave the system menu before their submenus go, so that each
    // system menu is destroyed once.
    while (OMMenuItem* item = items_.lastItem()) {
        items_.remove(item);
        // Items go from the end, and the count after the removal is the index of the item just
        // taken out: with three items, count 2 is position 2.
        host::removeMenu(handle_, uint32_t(items_.count()), host::MF_BYPOSITION);
        delete item->link;
        delete item->submenu;
        delete item;
    }
    host::destroyMenu(handle_);
}

void OMMenu::update()
{
    OMFireLink(updateLink_);
}

void OMMenu::addItem(const char* text, const OMLink* link)
{
    auto* item = new OMMenuItem();
    // The link is cloned, so the caller keeps its own.
    OMInstallLink(item->link, link);
    items_.append(item);
    host::appendMenu(handle_, host::MF_STRING, 0xFFFF, text ? text : "");
}

void OMMenu::addSeparator()
{
    auto* item = new OMMenuItem();
    item->kind = OMMenuItem::kSeparator;
    items_.append(item);
    host::appendMenu(handle_, host::MF_SEPARATOR, 0, "");
}

void OMMenu::addSubmenu(const char* text, OMMenu* submenu)
{
    // The submenu becomes owned by its item and is deleted with it, so it must not be added in two
    // places. Adding a menu to itself would make number(), findCommand() and updateTree() recurse
    // without end.
    if (!submenu || submenu == this)
        return;
    auto* item = new OMMenuItem();
    item->kind = OMMenuItem::kSubmenu;
    item->submenu = submenu;
    items_.append(item);
    host::appendMenu(handle_, host::MF_POPUP, reinterpret_cast<uintptr_t>(submenu->getHandle()), text ? text : "");
}

OMMenuItem* OMMenu::getItem(int32_t position) const
{
    return const_cast<OMMenuItem*>(itemAt(position));
}

const OMMenuItem* OMMenu::itemAt(int32_t position) const
{
    if (position < 0 || position >= items_.count())
        return nullptr;
    OMListIterator<OMMenuItem> it(const_cast<OMList<OMMenuItem>&>(items_));
    it.advance(position);
    return it.item();
}

void OMMenu::check(int32_t position, int checked)
{
    const OMMenuItem* item = itemAt(position);
    // Only kText items can be ticked, the kind number() gives to plain items.
    if (!item || item->kind != OMMenuItem::kText)
        return;
    host::checkMenuItem(handle_, uint32_t(position),
                        host::MF_BYPOSITION | (checked ? host::MF_CHECKED : host::MF_UNCHECKED));
}

void OMMenu::enable(int32_t position, int enabled)
{
    const OMMenuItem* item = itemAt(position);
    if (!item || item->kind == OMMenuItem::kSeparator)
        return;
    host::enableMenuItem(handle_, uint32_t(position),
                         host::MF_BYPOSITION | (enabled ? host::MF_ENABLED : host::MF_DISABLED | host::MF_GRAYED));
}

int OMMenu::isChecked(int32_t position) const
{
    const OMMenuItem* item = itemAt(position);
    if (!item || item->kind != OMMenuItem::kText)
        return 0;
    return (host::getMenuState(handle_, uint32_t(position), host::MF_BYPOSITION) & host::MF_CHECKED) ? 1 : 0;
}

int OMMenu::isEnabled(int32_t position) const
{
    const OMMenuItem* item = itemAt(position);
    if (!item || item->kind == OMMenuItem::kSeparator)
        return 0;
    const uint32_t state = host::getMenuState(handle_, uint32_t(position), host::MF_BYPOSITION);
    return (state & (host::MF_DISABLED | host::MF_GRAYED)) ? 0 : 1;
}

// The counter is shared by the whole tree, so numbers are unique within a bar. For Open, a
// separator, a submenu with A and B, then Quit, counting from 0 gives Open 0, the submenu 1, A 2,
// B 3 and Quit 4. Separators take no number but still advance the position.
void OMMenu::number(uint32_t& counter)
{
    int32_t position = 0;
    for (OMListIterator<OMMenuItem> it(items_); OMMenuItem* item = it.item(); it.next(), ++position) {
        if (item->kind == OMMenuItem::kSeparator)
            continue;
        // A submenu item stays what it is (rewriting it as text would drop
        // its submenu from the system menu) but uses up a number like every
        // other item, so the commands after it keep theirs; its items are
        // numbered next.
        if (item->kind == OMMenuItem::kSubmenu) {
            item->command = counter++;
            if (item->submenu)
                item->submenu->number(counter);
            continue;
        }
        const uint32_t at = uint32_t(position);
        // State and text are read before modifyMenu() because it overwrites the item; the tick and
        // the greying are put back afterwards.
        const uint32_t state = host::getMenuState(handle_, at, host::MF_BYPOSITION);
        const std::string text = host::getMenuString(handle_, at, kMaxItemText, host::MF_BYPOSITION);
        host::modifyMenu(handle_, at, host::MF_BYPOSITION | host::MF_STRING, counter, text);
        host::checkMenuItem(handle_, at, host::MF_BYPOSITION | (state & host::MF_CHECKED));
        host::enableMenuItem(handle_, at, host::MF_BYPOSITION | (state & (host::MF_DISABLED | host::MF_GRAYED)));
        item->kind = OMMenuItem::kText;
        item->command = counter++;
    }
}

// Searches depth first. The position it reports is the index within the menu that directly holds
// the item, and it is left untouched when nothing matches. A submenu item's own number never
// matches.
OMMenuItem* OMMenu::findCommand(uint32_t command, int32_t& position) const
{
    int32_t at = 0;
    for (OMListIterator<OMMenuItem> it(const_cast<OMList<OMMenuItem>&>(items_)); OMMenuItem* item = it.item();
         it.next(), ++at) {
        if (item->kind == OMMenuItem::kSubmenu) {
            if (item->submenu) {
                if (OMMenuItem* found = item->submenu->findCommand(command, position))
                    return found;
            }
            continue;
        }
        if (item->kind == OMMenuItem::kSeparator)
            continue;
        if (item->command == command) {
            position = at;
            return item;
        }
    }
    return nullptr;
}

int OMMenu::dispatchCommand(uint32_t command)
{
    int32_t position = 0;
    OMMenuItem* item = findCommand(command, position);
    if (!item)
        return 0;
    // Stored before the link fires, so the link can already read which position was chosen.
    sLastChosen_ = position;
    // The link may delete this menu; nothing is touched after it.
    OMFireLink(item->link);
    return 1;
}

void OMMenu::updateTree(OMMenu* menu)
{
    // The menu's own link runs first, so submenus it adds or changes are still visited in this
    // pass.
    menu->update();
    menu->items_.apply(&OMMenu::updateSubmenu);
}

void OMMenu::updateSubmenu(OMMenuItem* item)
{
    if (item->kind == OMMenuItem::kSubmenu && item->submenu)
        updateTree(item->submenu);
}

OMMenuBar::OMMenuBar() : handle_(nullptr)
{
    if (!OMApp::isInitialized())
        OMDebugFatal("OMMenuBar::OMMenuBar - global instances of OMMenuBar are not allowed!");
    handle_ = host::createMenu();
    sAll_.append(this);
}

OMMenuBar::~OMMenuBar()
{
    // A menu's destructor takes it out of this list.
    while (OMMenu* menu = menus_.firstItem())
        delete menu;
    // Only after the menus are gone: a menu's destructor finds this bar through sAll_, and without
    // that it would not leave menus_ and the loop above would not end.
    sAll_.remove(this);
    host::destroyMenu(handle_);
    if (OMApp* app = OMApp::getApp()) {
        // The application must not keep pointing at a deleted bar.
        if (app->getMenuBar() == this)
            app->resetMenuBar();
    }
}

bool OMMenuBar::isCurrent() const
{
    const OMApp* app = OMApp::getApp();
    return app && app->getMenuBar() == this;
}

void OMMenuBar::addMenu(OMMenu* menu, const char* title)
{
    // The search covers all bars, so a menu sits on one bar at most, and only once.
    if (!menu || findMenu(menu, nullptr, nullptr))
        return;
    menus_.append(menu);
    host::appendMenu(handle_, host::MF_POPUP, reinterpret_cast<uintptr_t>(menu->getHandle()), title ? title : "");
    if (isCurrent()) {
        install();
        if (host::HWND frame = OMApp::getApp()->getFrame())
            host::drawMenuBar(frame);
    }
}

void OMMenuBar::install()
{
    // Counting restarts at 0 on each call, so appending a menu leaves the numbers of unchanged
    // menus before it as they were.
    uint32_t counter = 0;
    for (OMListIterator<OMMenu> it(menus_); it.item(); it.next())
        it.item()->number(counter);
}

void OMMenuBar::updateMenus()
{
    menus_.apply(&OMMenu::updateTree);
}

int OMMenuBar::dispatchCommand(uint32_t command)
{
    // The search loop finishes before the link fires, so no iterator is in use if the link changes
    // the bar.
    OMMenu* taker = nullptr;
    for (OMListIterator<OMMenu> it(menus_); it.item() && !taker; it.next()) {
        int32_t position = 0;
        if (it.item()->findCommand(command, position))
            taker = it.item();
    }
    return taker ? taker->dispatchCommand(command) : 0;
}

// Detaches the menu without deleting it, so the caller takes over ownership. The remaining menus
// keep their command numbers, as nothing is renumbered here.
OMMenu* OMMenuBar::removeMenu(int32_t position)
{
    if (position < 0 || position >= menus_.count())
        return nullptr;
    OMListIterator<OMMenu> it(menus_);
    it.advance(position);
    OMMenu* menu = it.remove();
    host::removeMenu(handle_, uint32_t(position), host::MF_BYPOSITION);
    if (isCurrent()) {
        if (host::HWND frame = OMApp::getApp()->getFrame())
            host::drawMenuBar(frame);
    }
    return menu;
}

// Both out parameters may be null when only the yes or no matters, and they stay unchanged when
// the menu is on no bar.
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
