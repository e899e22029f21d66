/*
 * Keeps names in a scrolling on-screen list where the user picks one by mouse, by moving the
 * highlight or by typing, and where typing can also make a new name. The mode decides what a typed
 * character does: browsing and matching look for a name that begins with typed_, while a new or
 * edited name is itself a row of names_, rewritten with each character. In those last two modes
 * the highlight has to stay on that row, so moves, scrolls and clicks are turned away. Methods
 * change the names, the highlight and the first visible row and mark the list dirty; draw() then
 * paints from that state.
 */
#include "Assessment/rsellist.h"

#include <algorithm>

#include "Assessment/dispatchguard.h"
#include "Assessment/startupdefaults.h"
#include "omcanvs.h"
#include "omcomponent.h"
#include "omevent.h"
#include "omfont.h"
#include "omistream.h"
#include "omnfnt.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "rthread.h"

namespace {

OMComponentRegistration selListClass("RSelList", &RSelList::create);

// The height of one row: with ascent 12, descent 3 and leading 1 it is 16.
int32_t lineHeightOf(const OMFont& font)
{
    return font.getAscent() + font.getDescent() + font.getLeading();
}

// These three know only the ASCII letters; accented characters pass through unchanged.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Case counts, and an empty text begins every name. A name shorter than the text does not match:
// "Al" does not start with "Ali".
bool startsWith(const std::string& name, const std::string& text)
{
    return name.compare(0, text.size(), text) == 0;
}

// Script colours are palette indices; others are not taken.
void setColor(OMColor& color, const char* text, OMTrinket* list)
{
    const int32_t index = OMScriptNumber(text);
    if (index < 0 || index > 255)
        return;
    color.set(index);
    list->markDirty();
}

} // namespace

RSelList::RSelList(const OMRect& bounds) : OMTrinket(nullptr, 0), font_(new OMSysFont)
{
    setBounds(bounds);
    setTouchy(1);
    setMovable(0);
    // Drawing and mouse hits are measured in this height, so each change of font, size or style
    // has to compute it again.
    lineHeight_ = lineHeightOf(*font_);
}

RSelList::~RSelList()
{
    // The canvas may still point to font_, which is deleted with this object.
    detachFont();
    DispatchGuard<RSelList>::destroyed(this);
}

OMScriptableObject* RSelList::create()
{
    // Each argument is taken in a statement of its own, because C++ leaves the order open in which
    // the arguments of one call are evaluated. Width and height become edges: 10, 20, 200, 100
    // gives right 210 and bottom 120.
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t w = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t h = OMScriptCoordinate(OMScriptArgs::next());
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    return new RSelList(OMRect(x, y, x + w, y + h));
}

// Properties that only report state have scriptIgnore in the setter's place; textFontID, which can
// only be set, has scriptNothing in the getter's.
void RSelList::declareInterface()
{
    declareProperty("canAddChar", this, &RSelList::scriptIgnore, &RSelList::scriptGetCanAddChar);
    declareProperty("canDeleteChar", this, &RSelList::scriptIgnore, &RSelList::scriptGetCanDeleteChar);
    declareProperty("canMoveHighlightDown", this, &RSelList::scriptIgnore, &RSelList::scriptGetCanMoveDown);
    declareProperty("canMoveHighlightUp", this, &RSelList::scriptIgnore, &RSelList::scriptGetCanMoveUp);
    declareProperty("canScrollListDown", this, &RSelList::scriptIgnore, &RSelList::scriptGetCanScrollDown);
    declareProperty("canScrollListUp", this, &RSelList::scriptIgnore, &RSelList::scriptGetCanScrollUp);
    declareProperty("currentEntry", this, &RSelList::scriptSetCurrentEntry, &RSelList::scriptGetCurrentEntry);
    declareProperty("deletedEntry", this, &RSelList::scriptIgnore, &RSelList::scriptGetDeletedEntry);
    declareProperty("entryIsNew", this, &RSelList::scriptIgnore, &RSelList::scriptGetEntryIsNew);
    declareProperty("entryIsValid", this, &RSelList::scriptIgnore, &RSelList::scriptGetEntryIsValid);
    declareProperty("highlightedBackgroundColor", this, &RSelList::scriptSetHighlightedBackground,
                    &RSelList::scriptGetHighlightedBackground);
    declareProperty("listBackgroundColor", this, &RSelList::scriptSetListBackground,
                    &RSelList::scriptGetListBackground);
    declareProperty("matchedTextColor", this, &RSelList::scriptSetMatchedText, &RSelList::scriptGetMatchedText);
    declareProperty("normalTextColor", this, &RSelList::scriptSetNormalText, &RSelList::scriptGetNormalText);
    declareProperty("selectedTextColor", this, &RSelList::scriptSetSelectedText, &RSelList::scriptGetSelectedText);
    declareProperty("listIsFull", this, &RSelList::scriptIgnore, &RSelList::scriptGetListIsFull);
    declareProperty("notifyDeleted", this, &RSelList::scriptIgnore, &RSelList::scriptGetNotifyDeleted);
    declareProperty("textFont", this, &RSelList::scriptSetTextFont, &RSelList::scriptGetTextFont);
    declareProperty("textFontID", this, &RSelList::scriptSetTextFontID, &RSelList::scriptNothing);
    declareProperty("textSize", this, &RSelList::scriptSetTextSize, &RSelList::scriptGetTextSize);
    declareProperty("textStyle", this, &RSelList::scriptSetTextStyle, &RSelList::scriptGetTextStyle);
    declareProperty("visibleLines", this, &RSelList::scriptSetVisibleLines, &RSelList::scriptGetVisibleLines);
    declareMethod("addChar", this, &RSelList::scriptAddChar);
    declareMethod("addListEntry", this, &RSelList::scriptAddListEntry);
    declareMethod("deleteChar", this, &RSelList::deleteChar);
    declareMethod("deleteEntry", this, &RSelList::deleteEntry);
    declareMethod("moveHighlightDown", this, &RSelList::moveHighlightDown);
    declareMethod("moveHighlightUp", this, &RSelList::moveHighlightUp);
    declareMethod("scrollListLineDown", this, &RSelList::scrollListLineDown);
    declareMethod("scrollListLineUp", this, &RSelList::scrollListLineUp);
    declareMethod("scrollListPageDown", this, &RSelList::scrollListPageDown);
    declareMethod("scrollListPageUp", this, &RSelList::scrollListPageUp);
    declareMethod("startNewEntry", this, &RSelList::startNewEntry);
    declareEvent("entrySelected");
    declareEvent("listFull");
}

// ---- The list ---------------------------------------------------------------------

int32_t RSelList::count() const { return int32_t(names_.size()); }

void RSelList::centreHighlight()
{
    // With 20 names and 5 lines, highlight 10 gives first row 8, highlight 19 gives 15 (the last
    // full page) and highlight 1 gives 0. The outer max also covers a list shorter than the
    // window, where count() - visibleLines_ is negative.
    firstVisible_ = std::max(0, std::min(highlighted_ - visibleLines_ / 2, count() - visibleLines_));
}

void RSelList::bringHighlightIntoView()
{
    // A highlight that is already visible leaves the window where it is, so the rows do not jump
    // with each typed character.
    if (highlighted_ < firstVisible_ || highlighted_ >= firstVisible_ + visibleLines_)
        centreHighlight();
}

// Returns the lowest index whose name begins with the text, or -1. The row at skip is passed over;
// an empty text finds the first row that is not skipped.
int32_t RSelList::findPrefix(const std::string& text, int32_t skip) const
{
    for (int32_t i = 0; i < count(); ++i) {
        if (i != skip && startsWith(names_[size_t(i)], text))
            return i;
    }
    return -1;
}

// The highlighted row holds the typed text itself and has to be left out, or each text would count
// as a duplicate.
bool RSelList::otherNameEquals(const std::string& text) const
{
    for (int32_t i = 0; i < count(); ++i) {
        if (i != highlighted_ && names_[size_t(i)] == text)
            return true;
    }
    return false;
}

// The position must lie in 0 to count(), and the caller has to check for kMaxNames first; only the
// length is limited here.
void RSelList::insertName(int32_t at, const std::string& name)
{
    names_.insert(names_.begin() + at, name.substr(0, kMaxNameLength));
}

// Leaves highlighted_ as it is, so it then stands on the following name or one past the end;
// callers set it right afterwards.
void RSelList::removeHighlighted()
{
    if (highlighted_ >= 0 && highlighted_ < count())
        names_.erase(names_.begin() + highlighted_);
}

bool RSelList::highlightedIsValid() const { return highlighted_ >= 0 && highlighted_ < count(); }

// The handler may delete the list, so callers touch no member after this call.
void RSelList::fire(const char* event) { DispatchGuard<RSelList>::fire(this, event); }

// ---- Typing -------------------------------------------------------------------------

int32_t RSelList::addChar(char c)
{
    if (typed_.size() >= kMaxNameLength)
        return kTextFull;
    if (c == ' ' && typed_.empty())
        return kLeadingBlank;
    // back() needs a non-empty text; a blank typed into an empty one has already returned above.
    if (c == ' ' && typed_.back() == ' ')
        return kDoubleBlank;
    // The first letter of each word becomes a capital and the rest small: "mARY ann" is stored as
    // "Mary Ann". Only a blank begins a new word.
    if (isLetter(c))
        c = typed_.empty() || typed_.back() == ' ' ? upper(c) : lower(c);
    typed_ += c;
    int32_t result = kAdded;
    switch (mode_) {
    case kBrowsing:
    case kMatching: {
        // The first name not less than the text over the text's length.
        int32_t at = 0;
        // With Anna, Bert and Carl, typing "B" stops at 1 and matches Bert. Going on to "Bo"
        // passes Bert, since "Be" is less than "Bo", and stops at 2, where Carl does not match;
        // "Bo" is then inserted before Carl as a new name.
        while (at < count() && names_[size_t(at)].compare(0, typed_.size(), typed_) < 0)
            ++at;
        if (at < count() && startsWith(names_[size_t(at)], typed_)) {
            mode_ = kMatching;
            highlighted_ = at;
        } else if (count() < kMaxNames) {
            mode_ = kNewName;
            insertName(at, typed_);
            highlighted_ = at;
        } else {
            // Nothing matches and there is no room for a new name, so the character is taken back
            // and the mode stays as it was.
            typed_.pop_back();
            result = kListFull;
        }
        bringHighlightIntoView();
        entryValid_ = 1;
        markDirty();
        break;
    }
    // The new name was inserted because no name began with the text, so a longer text equals none
    // of those names either; entryValid_ is left alone.
    case kNewName:
        if (highlightedIsValid())
            names_[size_t(highlighted_)] = typed_;
        markDirty();
        break;
    case kEditing:
        if (highlightedIsValid())
            names_[size_t(highlighted_)] = typed_;
        // An edited name may come to equal another one; it counts as valid only while it differs
        // from all of them.
        entryValid_ = !otherNameEquals(typed_);
        markDirty();
        break;
    }
    return result;
}

// Goes back through the modes that addChar went forward through: a new name can fall back to
// matching, and an emptied text returns to browsing.
void RSelList::deleteChar()
{
    if (!typed_.empty())
        typed_.pop_back();
    switch (mode_) {
    case kMatching:
        if (typed_.empty()) {
            mode_ = kBrowsing;
        } else if (const int32_t at = findPrefix(typed_); at >= 0) {
            // A shorter text may match an earlier name: with Ann and Anna, cutting "Anna" to "Ann"
            // moves the highlight up to Ann.
            highlighted_ = at;
            bringHighlightIntoView();
        }
        entryValid_ = count() > 0;
        markDirty();
        break;
    case kNewName:
        if (typed_.empty()) {
            mode_ = kBrowsing;
            removeHighlighted();
            firstVisible_ = highlighted_ = 0;
            entryValid_ = count() > 0;
        } else if (const int32_t other = findPrefix(typed_, highlighted_); other >= 0) {
            mode_ = kMatching;
            removeHighlighted();
            // Erasing the typed row moves the names after it up by one: with the typed row at 2, a
            // match found at 3 is now at 2, while one at 1 stays.
            highlighted_ = other > highlighted_ ? other - 1 : other;
            bringHighlightIntoView();
            entryValid_ = 1;
        } else {
            if (highlightedIsValid())
                names_[size_t(highlighted_)] = typed_;
            entryValid_ = 1;
        }
        markDirty();
        break;
    case kEditing:
        // Emptying an edited name removes its row. This also serves the blank row from
        // startNewEntry, where there is no character left to delete.
        if (typed_.empty()) {
            mode_ = kBrowsing;
            removeHighlighted();
            // After the last row went, the highlight steps back to the new last name, or to 0 in
            // an empty list.
            if (highlighted_ >= count())
                highlighted_ = std::max(0, count() - 1);
            bringHighlightIntoView();
            entryValid_ = count() > 0;
        } else {
            if (highlightedIsValid())
                names_[size_t(highlighted_)] = typed_;
            entryValid_ = !otherNameEquals(typed_);
        }
        markDirty();
        break;
    default:
        break;
    }
}

void RSelList::addListEntry(const std::string& name)
{
    if (count() >= kMaxNames) {
        fire("listFull");
        return;
    }
    // Cut before the search, so that the place is found for the name as it will be stored. The
    // order is by character code, and an equal name goes in front of the one already there;
    // duplicates are not refused.
    const std::string cut = name.substr(0, kMaxNameLength);
    const int32_t at = int32_t(std::lower_bound(names_.begin(), names_.end(), cut) - names_.begin());
    // While a name is typed the highlight must stay on it: typing writes
    // into the highlighted name.
    if ((mode_ == kNewName || mode_ == kEditing) && at <= highlighted_)
        ++highlighted_;
    insertName(at, cut);
    if (mode_ == kBrowsing)
        entryValid_ = 1;
    if (count() <= visibleLines_ || (at >= firstVisible_ && at < firstVisible_ + visibleLines_))
        markDirty();
}

void RSelList::deleteEntry()
{
    if (names_.empty())
        return;
    if (mode_ == kBrowsing || mode_ == kMatching) {
        // The name is copied before its row is erased, for deletedEntry to report. A row that was
        // still being typed gives no notice.
        if (highlightedIsValid())
            deleted_ = names_[size_t(highlighted_)];
        deletedNotice_ = 1;
    } else {
        deletedNotice_ = 0;
    }
    removeHighlighted();
    mode_ = kBrowsing;
    if (highlighted_ >= count())
        highlighted_ = std::max(0, count() - 1);
    bringHighlightIntoView();
    typed_.clear();
    entryValid_ = count() > 0;
    markDirty();
}

// Makes the typed text a row of its own even when an existing name begins with it, and goes over
// to editing.
void RSelList::startNewEntry()
{
    // Deleting the trailing blanks may change the mode, which is why the switch comes after it.
    // With Ann in the list, "Ann " is a new name; without the blank it matches Ann again and is
    // handled as matching.
    while (!typed_.empty() && typed_.back() == ' ')
        deleteChar();
    switch (mode_) {
    case kBrowsing:
        if (count() >= kMaxNames) {
            fire("listFull");
            return;
        }
        mode_ = kEditing;
        // The blank row goes to the top and is not valid until something is typed into it.
        insertName(0, "");
        highlighted_ = firstVisible_ = 0;
        entryValid_ = 0;
        markDirty();
        break;
    case kMatching:
        if (count() >= kMaxNames) {
            fire("listFull");
            return;
        }
        mode_ = kEditing;
        // Tested before the insertion, because afterwards the highlighted index holds the new copy
        // and the matched name has moved one down. A text equal to the matched name starts out
        // invalid, as a duplicate.
        entryValid_ = !(highlightedIsValid() && names_[size_t(highlighted_)] == typed_);
        insertName(std::clamp(highlighted_, 0, count()), typed_);
        markDirty();
        break;
    case kNewName:
        // The typed name already has its row. What changes is that further typing is checked
        // against the other names and that deleting no longer falls back to matching.
        mode_ = kEditing;
        break;
    default:
        break;
    }
}

void RSelList::setCurrentEntry(const std::string& text)
{
    if (mode_ != kBrowsing)
        return;
    // The text need not be a whole name: "An" picks the first name that begins with it.
    const int32_t at = findPrefix(text);
    if (at < 0) {
        highlighted_ = 0;
        return;
    }
    highlighted_ = at;
    centreHighlight();
    markDirty();
}

// ---- Moving and scrolling --------------------------------------------------------------

void RSelList::moveHighlightDown()
{
    if (mode_ != kBrowsing)
        return;
    if (highlighted_ < count() - 1) {
        ++highlighted_;
        // Leaving the window centres the highlight instead of scrolling by one: with 20 names, 5
        // lines and first row 0, moving from 4 to 5 makes 3 the first row.
        if (highlighted_ >= firstVisible_ + visibleLines_)
            centreHighlight();
    }
    typed_.clear();
    markDirty();
}

void RSelList::moveHighlightUp()
{
    if (mode_ != kBrowsing)
        return;
    if (highlighted_ > 0) {
        --highlighted_;
        if (highlighted_ < firstVisible_)
            centreHighlight();
    }
    typed_.clear();
    markDirty();
}

void RSelList::scrollListLineDown()
{
    if (mode_ != kBrowsing)
        return;
    // The last possible first row is count() - visibleLines_. A highlight that scrolls out at the
    // top is pulled along to the first visible row.
    if (firstVisible_ < count() - visibleLines_) {
        ++firstVisible_;
        highlighted_ = std::max(highlighted_, firstVisible_);
    }
    markDirty();
}

void RSelList::scrollListLineUp()
{
    if (mode_ != kBrowsing)
        return;
    if (firstVisible_ > 0) {
        --firstVisible_;
        // The highlight may not fall below the window, so it stops at the lowest visible row.
        highlighted_ = std::min(highlighted_, firstVisible_ + visibleLines_ - 1);
    }
    markDirty();
}

void RSelList::scrollListPageDown()
{
    if (mode_ != kBrowsing)
        return;
    if (firstVisible_ < count() - visibleLines_) {
        // A page stops at the last full window: with 20 names, 5 lines and first row 12 the next
        // is 15, not 17, and a highlight on 13 moves to 15.
        firstVisible_ = std::min(firstVisible_ + visibleLines_, count() - visibleLines_);
        highlighted_ = std::max(highlighted_, firstVisible_);
    }
    markDirty();
}

void RSelList::scrollListPageUp()
{
    if (mode_ != kBrowsing)
        return;
    if (firstVisible_ > 0) {
        // From first row 3 a page of 5 stops at 0, and a highlight on 7 comes back to 4.
        firstVisible_ = std::max(firstVisible_ - visibleLines_, 0);
        highlighted_ = std::min(highlighted_, firstVisible_ + visibleLines_ - 1);
    }
    markDirty();
}

// ---- Mouse ------------------------------------------------------------------------------

int32_t RSelList::rowAtMouse()
{
    // While a name is being typed, no row is reported, so a click cannot take the highlight off
    // it.
    if (mode_ != kBrowsing && mode_ != kMatching)
        return -1;
    const OMPoint point = OMEvent::getMousePoint();
    if (!hitTest(point) || lineHeight_ <= 0)
        return -1;
    // The highlight bars are drawn one descent below the row grid, so the descent is subtracted
    // here as well. With top 100, descent 3 and height 16, a click at y 135 gives 32 / 16, row 2;
    // one at 101 is above the first bar and counts as row 0.
    const int32_t offset = point.y() - getBounds().top() - font_->getDescent();
    const int32_t row = offset < 0 ? 0 : offset / lineHeight_;
    // The row must hold a name, wherever the list is scrolled to.
    if (row >= visibleLines_ || firstVisible_ + row >= count())
        return -1;
    return row;
}

void RSelList::onMouseDown()
{
    const int32_t row = rowAtMouse();
    if (row < 0)
        return;
    // A click also ends matching, and the text typed so far is dropped. The row is visible
    // already, so the window stays.
    mode_ = kBrowsing;
    highlighted_ = firstVisible_ + row;
    typed_.clear();
    markDirty();
}

void RSelList::onDblClick()
{
    if (rowAtMouse() >= 0)
        fire("entrySelected");
}

// ---- Drawing and fonts --------------------------------------------------------------------

void RSelList::draw()
{
    OMCanvas* canvas = getCanvas();
    const OMRect& bounds = getBounds();
    canvas->setFramed(false);
    canvas->setFilled(true);
    canvas->setFillColor(listBackground_);
    canvas->drawRect(bounds);
    canvas->setFont(font_.get());
    const int32_t descent = font_->getDescent();
    // Runs over all visible lines, also those past the last name, where name is null.
    for (int32_t i = firstVisible_; i < firstVisible_ + visibleLines_; ++i) {
        const int32_t row = i - firstVisible_;
        const int32_t x = bounds.left() + 10;
        const int32_t baseline = bounds.top() + (row + 1) * lineHeight_;
        const char* name = i < count() ? names_[size_t(i)].c_str() : nullptr;
        if (i == highlighted_) {
            // The bar starts a descent below the row's top so that it encloses the parts of
            // letters under the baseline: with height 16 and descent 3, row 1 has its baseline at
            // 32 and its bar from 19 to 35, counted from the top edge.
            const int32_t top = bounds.top() + row * lineHeight_ + descent;
            canvas->setFillColor(highlightedBackground_);
            canvas->drawRect(OMRect(bounds.left(), top, bounds.right(), top + lineHeight_));
            // In an empty list the bar is still drawn at row 0, but there is no text for it.
            if (!name)
                continue;
            canvas->setTextColor(mode_ == kBrowsing || mode_ == kMatching ? selectedText_ : matchedText_);
            canvas->drawText(x, baseline, name);
            // The typed text is drawn over the whole name from the same starting point. As the
            // name begins with it, this recolours just the matched letters.
            if (mode_ == kMatching) {
                canvas->setTextColor(matchedText_);
                canvas->drawText(x, baseline, typed_.c_str());
            }
        } else if (name) {
            canvas->setTextColor(normalText_);
            canvas->drawText(x, baseline, name);
        }
    }
}

// Has to run before font_ is deleted or replaced, since draw() leaves the font set on the canvas.
void RSelList::detachFont()
{
    if (OMCanvas* canvas = getCanvas(); canvas && canvas->getFont() == font_.get())
        canvas->setFont(nullptr);
}

void RSelList::replaceFont(OMFont* font)
{
    // Owns the font from here on, so one that is turned down is deleted on return.
    std::unique_ptr<OMFont> held(font);
    // A font without a line height would make every row 0 high.
    if (!held || lineHeightOf(*held) <= 0)
        return;
    // The old font is taken off the canvas first, because the assignment below deletes it.
    detachFont();
    font_ = std::move(held);
    lineHeight_ = lineHeightOf(*font_);
    markDirty();
}

void RSelList::setTextFont(const char* face) { replaceFont(new OMTTFont(face)); }

void RSelList::setTextFontID(int16_t id)
{
    // The loader comes from start-up; without one, or without a stream for the number, the current
    // font stays.
    OMIStream* (*loader)(int16_t) = startupDefaults().selListFontLoader;
    OMIStream* stream = loader ? loader(id) : nullptr;
    if (!stream)
        return;
    auto* font = new OMNFNTFont(stream);
    // The stream goes as soon as the font is built, so the font must have read what it needs in
    // its constructor.
    delete stream;
    replaceFont(font);
}

void RSelList::setTextSize(int32_t size) { changeTrueType(&OMFont::setSize, size); }
void RSelList::setTextStyle(int32_t style) { changeTrueType(&OMFont::setStyle, style); }

void RSelList::changeTrueType(void (OMFont::*setter)(int32_t), int32_t value)
{
    // Only a TrueType font has sizes and styles to change.
    if (value <= 0 || !dynamic_cast<OMTTFont*>(font_.get()))
        return;
    (font_.get()->*setter)(value);
    lineHeight_ = lineHeightOf(*font_);
    markDirty();
}

void RSelList::setVisibleLines(int32_t lines)
{
    // The window keeps at least one line; centring and paging count on that.
    if (lines <= 0)
        return;
    visibleLines_ = lines;
    markDirty();
}

// ---- Script face ------------------------------------------------------------------------

void RSelList::scriptAddChar()
{
    // Only the first character of the argument is used. The code from addChar becomes the script
    // call's result, which tells a full text or list from a refused blank.
    const char* text = OMScriptArgs::next();
    // An empty argument gives no character to add.
    RThread::setResult(*text ? addChar(text[0]) : kAdded);
}

void RSelList::scriptAddListEntry() { addListEntry(OMScriptArgs::next()); }
void RSelList::scriptSetCurrentEntry(const char* text) { setCurrentEntry(text); }

void RSelList::scriptGetCurrentEntry(OMScriptResult& out)
{
    // A blank or duplicate name in editing is not valid and reads as empty, as does an empty list.
    out.set(entryValid_ && highlightedIsValid() ? names_[size_t(highlighted_)].c_str() : "");
}

void RSelList::scriptGetDeletedEntry(OMScriptResult& out) { out.set(deletedNotice_ ? deleted_.c_str() : ""); }
void RSelList::scriptGetCanAddChar(OMScriptResult& out) { out.setInt(typed_.size() < kMaxNameLength); }
// True in editing even with no text, because deleteChar then removes the blank row.
void RSelList::scriptGetCanDeleteChar(OMScriptResult& out) { out.setInt(mode_ == kEditing || !typed_.empty()); }

// This and the next three use the same conditions as the methods they stand for, so a script can
// tell beforehand whether a move or scroll would do anything. A change to one side has to be made
// on the other too.
void RSelList::scriptGetCanMoveDown(OMScriptResult& out)
{
    out.setInt(mode_ == kBrowsing && highlighted_ < count() - 1);
}

void RSelList::scriptGetCanMoveUp(OMScriptResult& out) { out.setInt(mode_ == kBrowsing && highlighted_ > 0); }

void RSelList::scriptGetCanScrollDown(OMScriptResult& out)
{
    out.setInt(mode_ == kBrowsing && firstVisible_ < count() - visibleLines_);
}

void RSelList::scriptGetCanScrollUp(OMScriptResult& out) { out.setInt(mode_ == kBrowsing && firstVisible_ > 0); }
void RSelList::scriptGetEntryIsNew(OMScriptResult& out) { out.setInt(mode_ == kNewName || mode_ == kEditing); }
void RSelList::scriptGetEntryIsValid(OMScriptResult& out) { out.setInt(entryValid_); }
void RSelList::scriptGetListIsFull(OMScriptResult& out) { out.setInt(count() == kMaxNames); }
void RSelList::scriptGetNotifyDeleted(OMScriptResult& out) { out.setInt(deletedNotice_); }

void RSelList::scriptSetHighlightedBackground(const char* text) { setColor(highlightedBackground_, text, this); }
void RSelList::scriptGetHighlightedBackground(OMScriptResult& out) { out.setInt(highlightedBackground_.getIndex()); }
void RSelList::scriptSetListBackground(const char* text) { setColor(listBackground_, text, this); }
void RSelList::scriptGetListBackground(OMScriptResult& out) { out.setInt(listBackground_.getIndex()); }
void RSelList::scriptSetMatchedText(const char* text) { setColor(matchedText_, text, this); }
void RSelList::scriptGetMatchedText(OMScriptResult& out) { out.setInt(matchedText_.getIndex()); }
void RSelList::scriptSetNormalText(const char* text) { setColor(normalText_, text, this); }
void RSelList::scriptGetNormalText(OMScriptResult& out) { out.setInt(normalText_.getIndex()); }
void RSelList::scriptSetSelectedText(const char* text) { setColor(selectedText_, text, this); }
void RSelList::scriptGetSelectedText(OMScriptResult& out) { out.setInt(selectedText_.getIndex()); }

void RSelList::scriptSetTextFont(const char* text) { setTextFont(text); }

void RSelList::scriptGetTextFont(OMScriptResult& out)
{
    const char* face = font_->getFaceName();
    out.set(face ? face : "");
}

void RSelList::scriptSetTextFontID(const char* text) { setTextFontID(int16_t(OMScriptNumber(text))); }
void RSelList::scriptSetTextSize(const char* text) { setTextSize(OMScriptNumber(text)); }
void RSelList::scriptGetTextSize(OMScriptResult& out) { out.setInt(font_->getSize()); }
void RSelList::scriptSetTextStyle(const char* text) { setTextStyle(OMScriptNumber(text)); }
void RSelList::scriptGetTextStyle(OMScriptResult& out) { out.setInt(font_->getStyle()); }
void RSelList::scriptSetVisibleLines(const char* text) { setVisibleLines(OMScriptNumber(text)); }
void RSelList::scriptGetVisibleLines(OMScriptResult& out) { out.setInt(visibleLines_); }
