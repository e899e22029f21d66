// The menu object: construction, the item operations, layout, drawing,
// nesting levels and the chosen item.
#include "omtmenu.h"

#include <string>

#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omfont.h"
#include "ommodule.h"
#include "omprofile.h"

namespace {

// Channels run up to 65535, so the light grey is about three quarters of full and the dark grey
// about half.
const OMColor kWhite(65535, 65535, 65535);
const OMColor kLightGrey(49152, 49152, 49152);
const OMColor kDarkGrey(32767, 32767, 32767);
const OMColor kBlack(0, 0, 0);

constexpr int32_t kSharedFontSize = 14;

// The menu module: no start, its clean-up deletes the shared font.
const OMModule sMenuModule(nullptr, &OMTMenu::deleteSharedFont);

} // namespace

OMTMenu::OMTMenu() : OMTrinket(nullptr, 2)
{
    setUp(nullptr, nullptr, nullptr);
}

OMTMenu::OMTMenu(const char* title, const char* title2, const OMLink* link) : OMTrinket(nullptr, 2)
{
    setUp(title, title2, link);
}

void OMTMenu::setUp(const char* title, const char* title2, const OMLink* link)
{
    // Constructors of global objects run before main, when the application cannot be set up yet;
    // this check catches them before the font is created.
    if (!OMApp::isInitialized())
        OMReporterFatal("OMTMenu::OMTMenu - global instances of OMTMenu are not allowed!");
    if (!OMApp::getApp())
        OMReporterFatal("OMTMenu::OMTMenu - must have an OMApp instance before creating an OMTMenu!");
    // The first menu creates the font and later ones share it. The module clean-up deletes it, not
    // the menu destructor.
    if (!sSharedFont_) {
        sSharedFont_ = new OMTTFont("Arial");
        sSharedFont_->setSize(kSharedFontSize);
    }
    setTag(OMTMenuTag);
    hide();
    setMovable(0);
    setTopLayer(0);
    // The title is an item owned by this menu but never put in items_, so the destructor deletes
    // it separately.
    title_ = new OMTMenuItem(OMTMenuItem::kSubmenu, nullptr, this);
    title_->setFont(sSharedFont_);
    title_->setText(title);
    title_->setText2(title2);
    OMInstallLink(link_, link);
}

OMTMenu::~OMTMenu()
{
    // A menu deleted while open (shown, or a bar) takes the modal state of
    // its chain with it: else the rest of the stage would stay frozen.
    if (isVisible())
        endModal();
    OMInstallLink(link_, nullptr);
    deleteHoverTask();
    items_.removeAll();
    delete title_;
}

// The pointer is reset so that setUp would create a new font instead of using the deleted one.
void OMTMenu::deleteSharedFont()
{
    delete sSharedFont_;
    sSharedFont_ = nullptr;
}

void OMTMenu::notify()
{
    OMFireLink(link_);
}

void OMTMenu::draw()
{
    OMCanvas* canvas = getCanvas();
    canvas->setFilled(1);
    canvas->setFramed(0);
    canvas->setFillColor(kWhite);
    canvas->drawRect(getBounds());
    drawFrame();
}

namespace {

// The colour is held by pointer, so it must outlive the table; the tables here point at the
// constants above.
struct Line {
    const OMColor* color;
    int32_t x1, y1, x2, y2;
};

void drawLines(OMCanvas* canvas, const Line* lines, int count)
{
    canvas->setFrameWidth(1);
    for (int i = 0; i < count; ++i) {
        canvas->setFrameColor(*lines[i].color);
        canvas->drawLine(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
    }
}

} // namespace

void OMTMenu::drawFrame()
{
    const OMRect& b = getBounds();
    const int32_t L = b.left();
    const int32_t T = b.top();
    // The right and bottom bounds lie one past the last pixel, so a menu from 0 to 100 has its
    // outer right line at 99.
    const int32_t R = b.right() - 1;
    const int32_t B = b.bottom() - 1;
    // Three nested rings, listed side by side. Later lines paint over earlier ones where they
    // meet, so the black bottom and right edges win at the corners they share with the light ones.
    const Line lines[] = {
        {&kLightGrey, L, T, R, T},
        {&kWhite, L, T + 1, R, T + 1},
        {&kLightGrey, L, T + 2, R, T + 2},
        {&kLightGrey, L, T, L, B},
        {&kWhite, L + 1, T + 1, L + 1, B - 1},
        {&kLightGrey, L + 2, T + 2, L + 2, B - 2},
        {&kBlack, L, B, R, B},
        {&kDarkGrey, L + 1, B - 1, R - 1, B - 1},
        {&kLightGrey, L + 2, B - 2, R - 2, B - 2},
        {&kBlack, R, T, R, B},
        {&kDarkGrey, R - 1, T + 1, R - 1, B - 1},
        {&kLightGrey, R - 2, T + 2, R - 2, B - 2},
    };
    drawLines(getCanvas(), lines, int(sizeof(lines) / sizeof(lines[0])));
}

// Works in two passes, since the menu's size depends on the widest item and the sum of all
// heights. The second pass stacks the items: with top 20, a top margin of 3 and heights 18, 18 and
// 6, their tops are 23, 41 and 59.
void OMTMenu::layout()
{
    shown_ = 0;
    int32_t width = 0;
    int32_t height = 0;
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next()) {
        item->measure();
        const OMRect& r = item->getBounds();
        if (r.width() > width)
            width = r.width();
        height += r.height();
    }
    const int32_t left = getBounds().left();
    const int32_t top = getBounds().top();
    setRight(left + width + marginLeft_ + marginRight_);
    setBottom(top + height + marginTop_ + marginBottom_);
    int32_t y = top + marginTop_;
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next()) {
        // The height is taken before the edges are moved one at a time.
        const int32_t itemHeight = item->getBounds().height();
        item->setTop(y);
        y += itemHeight;
        item->setBottom(y);
        item->setRight(left + width);
        item->setLeft(left + marginLeft_);
        // A submenu hangs from its item's right edge, so it is moved only once that item has its
        // final bounds, and laid out after that because its own items are placed from its corner.
        if (OMTMenu* submenu = item->getSubmenu()) {
            submenu->moveTo(item->getBounds().right(), item->getBounds().top());
            submenu->layout();
        }
        item->setVisible(isVisible());
    }
    markDirty();
}

// A menu without a parent item ends the count with n + 1, so calling it there with 0 gives 1.
// Otherwise the parent item carries the count on, one higher.
int32_t OMTMenu::getLevel(int32_t n)
{
    return parent_ ? parent_->getLevel(n + 1) : n + 1;
}

// The root menu of a chain thus knows an item chosen in a nested one. The walk ends at a menu
// without a parent item.
void OMTMenu::setChosenItem(OMTMenuItem* item)
{
    // Up the chain, iteratively: each menu stores it, then its parent's
    // owner does.
    for (OMTMenu* menu = this; menu;) {
        menu->chosen_ = item;
        OMTMenuItem* parent = menu->parent_;
        menu = parent ? parent->getOwnerMenu() : nullptr;
    }
}

// This and the three setters below move one edge and keep the others, so they change the menu's
// size and not just its place.
void OMTMenu::setLeft(int32_t x)
{
    const OMRect& b = getBounds();
    setBounds(x, b.top(), b.right(), b.bottom());
}

void OMTMenu::setTop(int32_t y)
{
    const OMRect& b = getBounds();
    setBounds(b.left(), y, b.right(), b.bottom());
}

void OMTMenu::setRight(int32_t x)
{
    const OMRect& b = getBounds();
    setBounds(b.left(), b.top(), x, b.bottom());
}

void OMTMenu::setBottom(int32_t y)
{
    const OMRect& b = getBounds();
    setBounds(b.left(), b.top(), b.right(), y);
}

// Item operations.

void OMTMenu::refuse(const char* operation, const char* reason)
{
    const std::string text = std::string("OMTMenu::") + operation + " - " + reason;
    OMReporterWarning(text.c_str());
}

// Adds a warning naming the calling operation to the silent lookup in getItem. Callers need only
// return on null.
OMTMenuItem* OMTMenu::itemAt(const char* operation, int32_t position)
{
    OMTMenuItem* item = getItem(position);
    if (!item)
        refuse(operation, "position is invalid!");
    return item;
}

OMTMenuItem* OMTMenu::getItem(int32_t position)
{
    if (position < 0 || position >= items_.count())
        return nullptr;
    OMListIterator<OMTMenuItem> it(items_);
    it.advance(position);
    return it.item();
}

// The item has this menu as owner but is not in the list yet; the caller still has to add it.
OMTMenuItem* OMTMenu::makeItem(int32_t kind, const OMLink* link)
{
    auto* item = new OMTMenuItem(kind, link, this);
    item->setFont(sSharedFont_);
    return item;
}

void OMTMenu::place(int32_t position, OMTMenuItem* item)
{
    // A list with a compare function decides the order itself, and the position is then ignored,
    // though insert has still checked its range.
    if (items_.getCompare()) {
        // Appending is a case of its own because position equals the count, and there is no item
        // there to insert before.
        items_.add(item);
    } else if (position == items_.count()) {
        items_.append(item);
    } else {
        OMListIterator<OMTMenuItem> it(items_);
        it.advance(position);
        it.insertBefore(item);
    }
    layout();
}

void OMTMenu::insert(int32_t position, const char* text, const OMLink* link, const char* text2)
{
    if (position < 0 || position > items_.count()) {
        refuse("insert", "position is invalid!");
        return;
    }
    // Compares the pointers, not the characters: a separator is made only from
    // OMTMenuSeparatorText itself. getString returns that same pointer for a separator, so its
    // result can be passed back here.
    const bool separator = text == OMTMenuSeparatorText;
    OMTMenuItem* item = makeItem(separator ? OMTMenuItem::kSeparator : OMTMenuItem::kText, link);
    if (!separator)
        item->setText(text);
    item->setText2(text2);
    place(position, item);
}

void OMTMenu::insert(int32_t position, OMTMenuItem* item)
{
    if (position < 0 || position > items_.count()) {
        refuse("insert", "position is invalid!");
        return;
    }
    // A null item is ignored without a warning, but a bad position has been reported by then.
    if (!item)
        return;
    item->setOwnerMenu(this);
    place(position, item);
}

void OMTMenu::insert(int32_t position, OMTMenu* submenu)
{
    if (position < 0 || position > items_.count()) {
        refuse("insert", "position is invalid!");
        return;
    }
    if (!submenu)
        return;
    // The submenu is wrapped in an item that carries its title, and the item overload then does
    // the placing.
    OMTMenuItem* item = makeItem(OMTMenuItem::kSubmenu, nullptr);
    item->setSubmenu(submenu);
    item->setText(submenu->getTitle());
    insert(position, item);
}

void OMTMenu::check(int32_t position, int32_t flag)
{
    OMTMenuItem* item = itemAt("check", position);
    if (!item)
        return;
    // Only separators are refused. Submenu items can be checked too, which loadPopup relies on for
    // checked popup entries.
    if (item->getKind() == OMTMenuItem::kSeparator)
        refuse("check", "menu item must be text!");
    else
        item->setChecked(flag);
}

int32_t OMTMenu::isChecked(int32_t position)
{
    OMTMenuItem* item = itemAt("isChecked", position);
    if (!item)
        return 0;
    if (item->getKind() != OMTMenuItem::kText) {
        refuse("isChecked", "menu item must be text!");
        return 0;
    }
    return item->isChecked();
}

void OMTMenu::enable(int32_t position, int32_t flag)
{
    OMTMenuItem* item = itemAt("enable", position);
    if (!item)
        return;
    if (item->getKind() == OMTMenuItem::kSeparator)
        refuse("enable", "menu item cannot be separator!");
    else
        item->setEnabled(flag);
}

int32_t OMTMenu::isEnabled(int32_t position)
{
    OMTMenuItem* item = itemAt("isEnabled", position);
    if (!item)
        return 0;
    if (item->getKind() == OMTMenuItem::kSeparator) {
        refuse("isEnabled", "menu item cannot be separator!");
        return 0;
    }
    return item->isEnabled();
}

OMLink* OMTMenu::getLink(int32_t position)
{
    OMTMenuItem* item = itemAt("getLink", position);
    if (!item)
        return nullptr;
    if (item->getKind() != OMTMenuItem::kText) {
        refuse("getLink", "menu item must be text!");
        return nullptr;
    }
    return item->getLink();
}

void OMTMenu::setLink(int32_t position, const OMLink* link)
{
    OMTMenuItem* item = itemAt("setLink", position);
    if (!item)
        return;
    if (item->getKind() != OMTMenuItem::kText)
        refuse("setLink", "menu item must be text!");
    else
        item->setLink(link);
}

// A bad position gives a warning, but an item of another kind just gives null.
OMTMenu* OMTMenu::getMenu(int32_t position)
{
    OMTMenuItem* item = itemAt("getMenu", position);
    return item && item->getKind() == OMTMenuItem::kSubmenu ? item->getSubmenu() : nullptr;
}

const char* OMTMenu::getString(int32_t position)
{
    OMTMenuItem* item = itemAt("getString", position);
    if (!item)
        return nullptr;
    switch (item->getKind()) {
    case OMTMenuItem::kText:
        return item->getText();
    case OMTMenuItem::kSeparator:
        return OMTMenuSeparatorText;
    default:
        return nullptr;
    }
}

void OMTMenu::setString(int32_t position, const char* text, const char* text2)
{
    OMTMenuItem* item = itemAt("setString", position);
    if (!item)
        return;
    if (item->getKind() != OMTMenuItem::kText) {
        refuse("setString", "menu item must be text!");
    } else {
        item->setText(text);
        item->setText2(text2);
    }
    // A new text can change the widest item, so the whole menu is measured again.
    layout();
}

// Takes out an item and hands its submenu, if it has one, back to the caller. Null is returned for
// an invalid position as well as for an item without a submenu, so it does not tell failure from
// success.
OMTMenu* OMTMenu::remove(int32_t position)
{
    OMTMenuItem* item = itemAt("remove", position);
    if (!item)
        return nullptr;
    OMTMenu* submenu = item->getSubmenu();
    // The link is cut on both sides before the item is deleted: the submenu outlives it and must
    // not keep a parent pointer that getLevel and setChosenItem would follow.
    if (submenu) {
        submenu->setParentItem(nullptr);
        item->setSubmenu(nullptr);
    }
    items_.remove(item);
    // A hover on the item, pending or current, goes with it.
    deleteHoverTask();
    pending_ = nullptr;
    current_ = nullptr;
    deleteItem(item);
    layout();
    return submenu;
}

void OMTMenu::destroy(int32_t position)
{
    // Checked here first so that the warning names destroy, not remove.
    if (!getItem(position)) {
        refuse("destroy", "position is invalid!");
        return;
    }
    remove(position);
}

// Unlike remove, this does not delete the item or detach its submenu; the caller still holds it.
void OMTMenu::removeItem(OMTMenuItem* item)
{
    items_.remove(item);
    cancelHover();
    layout();
}

// The menu bar.

OMTMenuPanel::OMTMenuPanel()
{
    marginTop_ = 1;
    marginBottom_ = 1;
}

// Lays the items out in a row across the full canvas width, so a canvas must exist by now. All
// items are measured first because the tallest sets the height of the bar.
void OMTMenuPanel::layout()
{
    shown_ = 0;
    int32_t tallest = 0;
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next()) {
        // Style and margins are set before measure so that the measured size takes them in.
        item->setMenuStyle(0);
        item->setMargins(10, 1, 10, 4);
        item->measure();
        if (item->getBounds().height() > tallest)
            tallest = item->getBounds().height();
    }
    const int32_t top = getBounds().top();
    setRight(getCanvas()->getWidth());
    setBottom(top + tallest + marginTop_ + marginBottom_);
    int32_t x = getBounds().left() + marginLeft_;
    for (OMListIterator<OMTMenuItem> it(items_); OMTMenuItem* item = it.item(); it.next()) {
        // The width is read before setLeft moves an edge.
        const int32_t width = item->getBounds().width();
        item->setLeft(x);
        x += width;
        item->setRight(x);
        item->setTop(top + marginTop_);
        item->setBottom(top + tallest);
        if (OMTMenu* submenu = item->getSubmenu()) {
            // With top 0, a tallest item of 20 and margins of 1, the bar's bottom is 22 and the
            // submenu starts at 21, on the row of the black line from drawFrame.
            submenu->moveTo(item->getBounds().left(), getBounds().bottom() - marginBottom_);
            submenu->layout();
        }
        item->setVisible(isVisible());
    }
    markDirty();
}

void OMTMenuPanel::drawFrame()
{
    const OMRect& b = getBounds();
    const int32_t L = b.left();
    const int32_t T = b.top();
    const int32_t R = b.right() - 1;
    const int32_t B = b.bottom() - 1;
    const Line lines[] = {
        {&kLightGrey, L, T, R, T},
        {&kLightGrey, L, T + 1, R, T + 1},
        {&kBlack, L, B, R, B},
    };
    // The count is written out here, so it must be changed together with the table.
    drawLines(getCanvas(), lines, 3);
}
