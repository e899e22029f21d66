// An open menu chain: opening and closing, the modal menu state, the hover
// delay before a submenu opens, and the items' mouse tracking. Nothing
// blocks: the loop keeps running and a choice fires the chosen item's link
// after the chain has closed.
#include "omapp.h"
#include "omtmenu.h"
#include "omtmodal.h"
#include "omtworld.h"
#include "omutil.h"

namespace {

// A submenu opens once the pointer has rested longer than this (ticks).
constexpr uint32_t kHoverDelay = 30;

// Every menu shares this one state, so isModal() answers for whichever chain is open and a
// submenu's enter() finds it already in force.
OMTModalState& menuModal()
{
    static OMTModalState state;
    return state;
}

// Fires the menu's link, then its submenus', depth first.
void notifyChain(OMTMenu* menu)
{
    menu->notify();
    for (int32_t i = 0; i < menu->getItemCount(); ++i) {
        if (OMTMenu* submenu = menu->getItem(i)->getSubmenu())
            notifyChain(submenu);
    }
}

} // namespace

bool OMTMenu::isModal()
{
    return menuModal().isInForce();
}

void OMTMenu::open()
{
    if (shown_)
        return;
    beginModal();
    // The links run before shown_ is set and before the items appear. A submenu's link thus fires
    // when its parent menu opens and again when it opens itself.
    notifyChain(this);
    shown_ = 1;
    title_->setHighlighted(1);
    updateZOrder();
    show();
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next()) {
        item->show();
        item->updateZOrder();
    }
}

void OMTMenu::beginModal()
{
    menuModal().enter(getWorld(), OMTMenuTag);
}

// A nonzero flag also hides the menu itself; zero only hides its items and closes their submenus.
// The modal state is left to endModal().
void OMTMenu::close(int32_t flag)
{
    if (flag) {
        shown_ = 0;
        title_->setHighlighted(0);
        hide();
    }
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next()) {
        item->hide();
        item->closeSubmenu();
    }
}

void OMTMenu::endModal()
{
    menuModal().leave(getWorld());
}

// Climbs the chain: the parent item's endTracking() calls its owner's closeAll(), up to a menu
// without a parent item. Once the first endModal() has run, the later ones find nothing in force
// and return.
void OMTMenu::closeAll()
{
    endModal();
    close(1);
    if (parent_)
        parent_->endTracking();
}

void OMTMenu::deleteHoverTask()
{
    delete hoverTask_;
    hoverTask_ = nullptr;
}

void OMTMenu::hover(OMTMenuItem* item)
{
    if (current_ && item == current_ && item == pending_) {
        deleteHoverTask();
        return;
    }
    // A new target restarts the delay, and a waiting task is kept and only retargeted. Item A at
    // tick 100 and B at tick 120 leave hoverStart_ at 120, so B opens at the first check from tick
    // 151 on.
    hoverStart_ = getTicks();
    if (hoverTask_) {
        pending_ = item;
        return;
    }
    hoverTask_ = new OMIdleHook(OMMethodLink<OMTMenu>(this, &OMTMenu::checkHover), 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(hoverTask_);
    pending_ = item;
    if (current_)
        current_->setHighlighted(0);
}

void OMTMenu::checkHover()
{
    if (getTicks() - hoverStart_ <= kHoverDelay)
        return;
    // The task is running this very call; its link is not touched after.
    deleteHoverTask();
    // A menu hidden during the wait opens nothing. If the pending item is already current, its
    // submenu is not closed first, and open() returns at once when it is shown.
    if (isVisible()) {
        erase();
        if (current_ && current_ != pending_)
            current_->closeSubmenu();
        current_ = pending_;
        if (current_)
            current_->openSubmenu();
    }
    pending_ = nullptr;
}

// An item whose submenu is showing stays current and lit, so the pointer can travel into that
// submenu; otherwise the current item is dropped.
void OMTMenu::cancelHover()
{
    if (current_ && current_->getSubmenu() && current_->getSubmenu()->isVisible())
        current_->setHighlighted(1);
    else
        current_ = nullptr;
    deleteHoverTask();
    pending_ = nullptr;
}

void OMTMenuPanel::close(int32_t)
{
    active_ = 0;
    current_ = nullptr;
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next())
        item->closeSubmenu();
}

// A panel has no delay: moving to another item closes the old submenu and opens the new one at
// once.
void OMTMenuPanel::hover(OMTMenuItem* item)
{
    if (current_ && item == current_)
        return;
    erase();
    if (current_)
        current_->closeSubmenu();
    current_ = item;
    pending_ = nullptr;
    item->openSubmenu();
    active_ = 1;
}

// The items' side.

OMPoint OMTMenuItem::eventPoint()
{
    return OMTrinketWorld::getInputRecord().point;
}

bool OMTMenuItem::holds(const OMPoint& point)
{
    return getBounds().contains(point);
}

void OMTMenuItem::openSubmenu()
{
    if (submenu_ && enabled_)
        submenu_->open();
}

void OMTMenuItem::closeSubmenu()
{
    if (submenu_)
        submenu_->close(1);
    setHighlighted(0);
}

void OMTMenuItem::onMouseDown()
{
    if ((submenu_ && getLevel(0) > 1) || !enabled_)
        return;
    if (sTracking_) {
        const OMPoint point = eventPoint();
        if (!hitTest(point) && sTracking_->holds(point))
            sTracking_->onMouseDown();
    } else if (!sFirstPressed_) {
        sReleaseCount_ = 0;
        sTracking_ = this;
        setHighlighted(1);
        if (owner_)
            owner_->hover(this);
        captureMouse(true, true);
    } else {
        endTracking();
    }
    if (!sFirstPressed_)
        sFirstPressed_ = this;
}

void OMTMenuItem::onMouseUp()
{
    if (submenu_ && getLevel(0) > 1)
        return;
    const OMPoint point = eventPoint();
    if (hitTest(point)) {
        if (getLevel(0) == 1) {
            // The release after the opening press keeps the menu open.
            if (++sReleaseCount_ >= 2)
                endTracking();
        } else {
            // The chain closes first, so the modal state is left and the trinkets' flags are
            // restored before the item's link runs.
            endTracking();
            choose();
        }
    } else if (sTracking_ && sTracking_ != this && sTracking_->holds(point)) {
        sTracking_->onMouseUp();
    } else {
        endTracking();
    }
}

void OMTMenuItem::onFlyOn()
{
    if (!owner_ || !owner_->tracksHover())
        return;
    // A tracked item at the same level or deeper goes dark; a shallower one stays lit as the path
    // to the open submenu. Moving from level 2 to level 3 keeps the first item lit, moving back
    // clears the level 3 item.
    if (sTracking_ && sTracking_ != this && sTracking_->getLevel(0) >= getLevel(0))
        sTracking_->setHighlighted(0);
    if (enabled_) {
        setHighlighted(1);
        sTracking_ = this;
        owner_->hover(this);
    }
}

void OMTMenuItem::onFlyOff()
{
    if (getLevel(0) == 1)
        return;
    if (!(submenu_ && submenu_->isVisible()))
        setHighlighted(0);
    if (owner_)
        owner_->cancelHover();
}

void OMTMenuItem::endTracking()
{
    sTracking_ = nullptr;
    sFirstPressed_ = nullptr;
    sReleaseCount_ = 0;
    closeSubmenu();
    captureMouse(true, false);
    captureMouse(false, false);
    if (owner_)
        owner_->closeAll();
}

void OMTMenuItem::choose()
{
    // Set before the link fires, so its handler can ask the menu which item was chosen.
    if (owner_)
        owner_->setChosenItem(this);
    OMFireLink(link_);
}
