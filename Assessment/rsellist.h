#pragma once
// RSelList: a scrolling list of up to 99 short names kept in byte order,
// with a typed entry line folded in. Typed characters either move the
// highlight to the first name they begin or open a provisional new name at
// its sorted place; scripts read the outcome through properties. It draws
// itself as a filled box with one line per visible name. "entrySelected"
// and "listFull" are guarded against a handler that deletes the list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omcolor.h"
#include "omtrinket.h"

class OMFont;

class RSelList : public OMTrinket {
public:
    static constexpr int32_t kBrowsing = 0;
    static constexpr int32_t kMatching = 1;
    static constexpr int32_t kNewName = 2;
    static constexpr int32_t kEditing = 3;
    static constexpr int32_t kMaxNames = 99;
    static constexpr size_t kMaxNameLength = 12;

    // Results of addChar, as RESULT gives them.
    static constexpr int32_t kAdded = 0;
    static constexpr int32_t kTextFull = 1;
    static constexpr int32_t kLeadingBlank = 2;
    static constexpr int32_t kDoubleBlank = 3;
    static constexpr int32_t kListFull = 4;

    // In the default world; touchy, not movable, the system font.
    explicit RSelList(const OMRect& bounds);
    ~RSelList() override;

    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override;
    void onMouseDown() override;
    void onDblClick() override;
    void draw() override;

    // The operations scripts call, RESULT aside.
    int32_t addChar(char c);
    void deleteChar();
    void addListEntry(const std::string& name);
    void deleteEntry();
    // A typed name keeps no trailing blank: they are taken back first, as
    // deleteChar does, so "Otto " becomes Otto again.
    void startNewEntry();
    void setCurrentEntry(const std::string& text);
    void moveHighlightDown();
    void moveHighlightUp();
    void scrollListLineDown();
    void scrollListLineUp();
    void scrollListPageDown();
    void scrollListPageUp();
    // Font changes; a font that gives no line height is not taken.
    void setTextFont(const char* face);
    void setTextFontID(int16_t id);
    void setTextSize(int32_t size);
    void setTextStyle(int32_t style);
    void setVisibleLines(int32_t lines);

    int32_t getMode() const { return mode_; }
    int32_t isEntryValid() const { return entryValid_; }
    int32_t getHighlighted() const { return highlighted_; }
    int32_t getFirstVisible() const { return firstVisible_; }
    int32_t getLineHeight() const { return lineHeight_; }
    int32_t getVisibleLines() const { return visibleLines_; }
    int32_t getNotifyDeleted() const { return deletedNotice_; }
    const std::string& getTypedText() const { return typed_; }
    const std::vector<std::string>& getNames() const { return names_; }
    OMFont* getFont() const { return font_.get(); }

    // The script factory: "X Y WIDTH HEIGHT".
    static OMScriptableObject* create();

private:
    // Takes the font unless it gives no line height; then deletes it.
    void replaceFont(OMFont* font);
    void detachFont();
    // A size or style (above 0) applied to a TrueType font.
    void changeTrueType(void (OMFont::*setter)(int32_t), int32_t value);
    // first visible := highlighted - visible lines / 2, held to the list.
    void centreHighlight();
    // Centres only when the highlight lies outside the visible lines.
    void bringHighlightIntoView();
    // The first name that begins with the text, passing over `skip`; -1
    // when none does.
    int32_t findPrefix(const std::string& text, int32_t skip = -1) const;
    bool otherNameEquals(const std::string& text) const;
    void removeHighlighted();
    bool highlightedIsValid() const;
    int32_t count() const;
    void insertName(int32_t at, const std::string& name);
    // The visible row under the mouse, or -1 (modes 0 and 1 only).
    int32_t rowAtMouse();
    void fire(const char* event);

    void scriptGetCanAddChar(OMScriptResult& out);
    void scriptGetCanDeleteChar(OMScriptResult& out);
    void scriptGetCanMoveDown(OMScriptResult& out);
    void scriptGetCanMoveUp(OMScriptResult& out);
    void scriptGetCanScrollDown(OMScriptResult& out);
    void scriptGetCanScrollUp(OMScriptResult& out);
    void scriptGetEntryIsNew(OMScriptResult& out);
    void scriptGetEntryIsValid(OMScriptResult& out);
    void scriptGetListIsFull(OMScriptResult& out);
    void scriptGetNotifyDeleted(OMScriptResult& out);
    void scriptSetHighlightedBackground(const char* text);
    void scriptGetHighlightedBackground(OMScriptResult& out);
    void scriptSetListBackground(const char* text);
    void scriptGetListBackground(OMScriptResult& out);
    void scriptSetMatchedText(const char* text);
    void scriptGetMatchedText(OMScriptResult& out);
    void scriptSetNormalText(const char* text);
    void scriptGetNormalText(OMScriptResult& out);
    void scriptSetSelectedText(const char* text);
    void scriptGetSelectedText(OMScriptResult& out);
    void scriptAddChar();
    void scriptAddListEntry();
    void scriptSetCurrentEntry(const char* text);
    void scriptGetCurrentEntry(OMScriptResult& out);
    void scriptGetDeletedEntry(OMScriptResult& out);
    void scriptSetTextFont(const char* text);
    void scriptGetTextFont(OMScriptResult& out);
    void scriptSetTextFontID(const char* text);
    void scriptSetTextSize(const char* text);
    void scriptGetTextSize(OMScriptResult& out);
    void scriptSetTextStyle(const char* text);
    void scriptGetTextStyle(OMScriptResult& out);
    void scriptSetVisibleLines(const char* text);
    void scriptGetVisibleLines(OMScriptResult& out);
    void scriptIgnore(const char*) {}
    void scriptNothing(OMScriptResult&) {}

    OMColor highlightedBackground_{3};
    OMColor listBackground_{0};
    OMColor matchedText_{1};
    OMColor normalText_{3};
    OMColor selectedText_{4};
    std::unique_ptr<OMFont> font_;
    int32_t mode_ = kBrowsing;
    int32_t entryValid_ = 0;
    int32_t deletedNotice_ = 0;
    int32_t highlighted_ = 0;
    int32_t firstVisible_ = 0;
    int32_t lineHeight_ = 0;
    int32_t visibleLines_ = 3;
    std::string typed_;
    std::vector<std::string> names_;
    std::string deleted_;
};
