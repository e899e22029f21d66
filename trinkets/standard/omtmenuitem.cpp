// Menu items: their fields, measuring and drawing (text, separator, check
// mark and submenu arrow). Their mouse handling is in omtmenu_track.cpp.
#include <cstring>

#include "omcanvs.h"
#include "omcolor.h"
#include "omfont.h"
#include "omtmenu.h"

namespace {

const OMColor kWhite(65535, 65535, 65535);
const OMColor kDarkGrey(32767, 32767, 32767);
const OMColor kBlack(0, 0, 0);

// Room a menu-style item keeps for the check mark and the arrow.
constexpr int32_t kMenuStyleExtra = 61;
constexpr int32_t kMenuStyleTextIndent = 16;
constexpr int32_t kSeparatorWidth = 5;
constexpr int32_t kSeparatorHeight = 8;

// Replaces an owned text by a copy of another.
void replaceText(char*& slot, const char* text)
{
    const size_t length = std::strlen(text);
    // Copying before the delete lets text point into the slot's own string.
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    delete[] slot;
    slot = copy;
}

} // namespace

// An item starts hidden with empty bounds, and OMTMenu::open() shows it. Its tag is the one
// beginModal() passes as the open tag, so the modal state clears this item's flags.
OMTMenuItem::OMTMenuItem(int32_t kind, const OMLink* link, OMTMenu* owner)
    : kind_(kind), owner_(owner), font_(getCanvas()->getFont())
{
    OMInstallLink(link_, link);
    setVisible(0);
    setTouchy(1);
    setBounds(OMRect());
    setTopLayer(0);
    setTag(OMTMenuTag);
}

OMTMenuItem::~OMTMenuItem()
{
    OMInstallLink(link_, nullptr);
    delete[] text_;
    delete[] text2_;
    // Tracking that still names the item forgets it.
    if (sTracking_ == this)
        sTracking_ = nullptr;
    if (sFirstPressed_ == this)
        sFirstPressed_ = nullptr;
}

void OMTMenuItem::setText(const char* text)
{
    if (!text)
        return;
    // The address is compared, not the characters: OMTMenuSeparatorText itself makes a separator,
    // while an equal string at another address is ordinary text. The separator's size comes with
    // the next measure().
    if (text == OMTMenuSeparatorText) {
        kind_ = kSeparator;
        delete[] text_;
        text_ = nullptr;
        return;
    }
    replaceText(text_, text);
    measure();
    erase();
}

void OMTMenuItem::setText2(const char* text)
{
    if (!text)
        return;
    replaceText(text2_, text);
    measure();
    erase();
}

void OMTMenuItem::setFont(OMFont* font)
{
    font_ = font;
    measure();
    erase();
}

void OMTMenuItem::setHighlighted(int32_t flag)
{
    highlighted_ = flag;
    erase();
}

void OMTMenuItem::setChecked(int32_t flag)
{
    erase();
    checked_ = flag;
}

void OMTMenuItem::setEnabled(int32_t flag)
{
    enabled_ = flag;
    erase();
}

// The extra width is added in measure(), which this does not call, so set the style before the
// text or font.
void OMTMenuItem::setMenuStyle(int32_t flag)
{
    menuStyle_ = flag;
    erase();
}

// The link runs both ways: the item opens the menu, and the menu's closeAll() climbs back through
// its parent item. The item's destructor does not delete the submenu.
void OMTMenuItem::setSubmenu(OMTMenu* menu)
{
    submenu_ = menu;
    if (menu)
        menu->setParentItem(this);
}

// Without an owner n comes back unchanged, so getLevel(0) gives 0, which the mouse code treats
// neither as level 1 nor as deeper.
int32_t OMTMenuItem::getLevel(int32_t n)
{
    return owner_ ? owner_->getLevel(n) : n;
}

void OMTMenuItem::setEdges(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    setBounds(left, top, right, bottom);
}

// One edge moves and the other three stay, so the item is resized, not shifted: left 10 and right
// 50 become 20 and 50 after setLeft(20).
void OMTMenuItem::setLeft(int32_t x)
{
    const OMRect& b = getBounds();
    setEdges(x, b.top(), b.right(), b.bottom());
}

void OMTMenuItem::setTop(int32_t y)
{
    const OMRect& b = getBounds();
    setEdges(b.left(), y, b.right(), b.bottom());
}

void OMTMenuItem::setRight(int32_t x)
{
    const OMRect& b = getBounds();
    setEdges(b.left(), b.top(), x, b.bottom());
}

void OMTMenuItem::setBottom(int32_t y)
{
    const OMRect& b = getBounds();
    setEdges(b.left(), b.top(), b.right(), y);
}

void OMTMenuItem::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
}

// The top left corner stays; the right and bottom edges are recomputed. With side margins of 4
// each, text 50 wide and menu style, the width is 8 + 50 + 61 = 119. An item without text still
// gets its font's line height.
void OMTMenuItem::measure()
{
    const OMRect& b = getBounds();
    if (kind_ == kSeparator) {
        setBounds(b.left(), b.top(), b.left() + kSeparatorWidth, b.top() + kSeparatorHeight);
        return;
    }
    int32_t width = marginLeft_ + marginRight_;
    if (text_ && font_) {
        textWidth_ = font_->getTextWidth(text_);
        width += textWidth_;
    }
    if (menuStyle_)
        width += kMenuStyleExtra;
    const int32_t height = (font_ ? font_->getAscent() + font_->getDescent() : 0) + marginTop_ + marginBottom_;
    setBounds(b.left(), b.top(), b.left() + width, b.top() + height);
}

void OMTMenuItem::draw()
{
    if (!isVisible())
        return;
    OMCanvas* canvas = getCanvas();
    const OMRect& b = getBounds();
    const OMRect r(b.left() + 1, b.top() + 1, b.right(), b.bottom());
    canvas->setFilled(1);
    canvas->setFramed(0);
    if (kind_ == kSeparator) {
        canvas->setFillColor(kWhite);
        canvas->drawRect(b);
        const int32_t y = r.top() + r.height() / 2;
        canvas->setFrameWidth(1);
        canvas->setFrameColor(kDarkGrey);
        canvas->drawLine(r.left(), y, r.right(), y);
        return;
    }
    const OMColor& fill = highlighted_ ? kBlack : kWhite;
    // Disabled wins over highlighted, so a disabled item's text is grey on either fill.
    const OMColor& textColor = !enabled_ ? kDarkGrey : highlighted_ ? kWhite : kBlack;
    canvas->setFillColor(fill);
    canvas->drawRect(r);
    if (text_ && font_) {
        OMFont* before = canvas->getFont();
        canvas->setFont(font_);
        canvas->setTextColor(textColor);
        canvas->drawText(r.left() + marginLeft_ + (menuStyle_ ? kMenuStyleTextIndent : 0),
                         r.top() + marginTop_ + font_->getAscent(), text_);
        canvas->setFont(before);
    }
    canvas->setFramed(1);
    canvas->setFrameWidth(1);
    // The check mark and the arrow are drawn as lines, so giving them the text's colour makes them
    // follow highlighting and disabling.
    canvas->setFrameColor(textColor);
    drawCheckMark();
    if (menuStyle_ && submenu_) {
        const int32_t x0 = r.right() - marginRight_ - 10;
        const int32_t y0 = r.top() + r.height() / 2 - 4;
        // Five lines grow in length from 0 to 4 and the next five shrink from 4 to 0, which makes
        // a triangle ten rows high pointing right.
        for (int32_t k = 0; k <= 4; ++k)
            canvas->drawLine(x0, y0 + k, x0 + k, y0 + k);
        for (int32_t k = 0; k <= 4; ++k)
            canvas->drawLine(x0, y0 + 5 + k, x0 + 4 - k, y0 + 5 + k);
    }
}

void OMTMenuItem::drawCheckMark()
{
    if (!(checked_ & menuStyle_))
        return;
    OMCanvas* canvas = getCanvas();
    const OMRect& b = getBounds();
    const int32_t x = b.left() + 3;
    const int32_t y = b.bottom() + 1 - b.height() / 2;
    // Three short strokes fall to the right and two long ones rise, set a pixel apart for
    // thickness. They span b.left() + 2 to b.left() + 14, within the 16 that the text is indented.
    canvas->drawLine(x, y, x + 3, y + 3);
    canvas->drawLine(x, y + 1, x + 2, y + 3);
    canvas->drawLine(x - 1, y + 1, x + 2, y + 4);
    canvas->drawLine(x + 3, y + 3, x + 11, y - 5);
    canvas->drawLine(x + 3, y + 4, x + 11, y - 4);
}
