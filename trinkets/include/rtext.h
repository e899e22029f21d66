#pragma once
// RText: a text in one font and one colour on the stage. Anchored, it is one
// line placed at a point (its top-left corner there, or centred on it) and
// its bounds follow the text. Boxed, it is drawn inside fixed bounds, either
// as one left-aligned line centred vertically, or word-wrapped into lines
// each centred across the box and, as a block, down it. Scripts make it as
// "RText"; program code also draws it into canvases of its own (drawTo) to
// print a caption into a picture.
//
// The colour is an OMColor: a palette index (the form every constructor
// taking an index makes, and the one setColorIndex and "colorIndex" work
// on) or three components.
//
// The three programs' scripts see three faces of it (omprofile.h): the
// creative program's full table, the pre-assessment's smaller one with its
// method "setFont", and the reporter's with colours as components, an
// outline and the base's stamp and unstamp.
#include <cstdint>
#include <string>
#include <vector>

#include "omcolor.h"
#include "omlink.h"
#include "omrect.h"
#include "omtrinket.h"

class OMCanvas;
class OMCursor;
class OMFont;
class OMTrinketWorld;

// One line of a wrapped text: a part of the text by position and length.
struct RTextLine {
    size_t start = 0;
    size_t length = 0;
    bool operator==(const RTextLine&) const = default;
};

class RText : public OMTrinket {
public:
    // Program-wide hooks, installed before text trinkets are made; all null
    // until then.
    // A bitmap font by resource number; without it, fonts by number are not
    // chosen at all.
    typedef OMFont* (*NFNTURL)(int16_t number);
    // A font by name, style and size; without it the text makes and owns a
    // TrueType font.
    typedef OMFont* (*FontHook)(const char* name, int32_t style, int32_t size);
    // Told when a font the text does not own stops being used.
    typedef void (*FontReleaseHook)(OMFont* font);
    // A cursor by resource number; without it the text makes and owns one.
    typedef OMCursor* (*CursorHook)(int16_t number);

    static void setNFNTURL(NFNTURL hook) { sNFNTURL_ = hook; }
    static NFNTURL getNFNTURL() { return sNFNTURL_; }
    static void setFontHook(FontHook hook) { sFontHook_ = hook; }
    static FontHook getFontHook() { return sFontHook_; }
    static void setFontReleaseHook(FontReleaseHook hook) { sFontReleaseHook_ = hook; }
    static FontReleaseHook getFontReleaseHook() { return sFontReleaseHook_; }
    static void setCursorHook(CursorHook hook) { sCursorHook_ = hook; }
    static CursorHook getCursorHook() { return sCursorHook_; }

    // Boxed: the bounds are the rectangle. A null font is the font selected
    // in the world's canvas (not owned). The text goes through setText.
    RText(const char* text, const OMRect& bounds, OMFont* font, int16_t colorIndex, int32_t wrap,
          OMTrinketWorld* world);
    RText(const char* text, const OMRect& bounds, OMFont* font, const OMColor& color, int32_t wrap,
          OMTrinketWorld* world);
    // Anchored at the point: the bounds come from the text.
    RText(const char* text, const OMPoint& point, OMFont* font, int16_t colorIndex, int32_t center,
          OMTrinketWorld* world);
    RText(const char* text, const OMPoint& point, OMFont* font, const OMColor& color, int32_t center,
          OMTrinketWorld* world);
    // Fires the destroy link with this trinket, leaves the world canvas's
    // font alone if it was this one's, releases the font and an owned cursor.
    ~RText() override;

    // A text trinket is never cloned.
    OMScriptableObject* clone() override { return nullptr; }
    // Anchored: "\"text\" colour left top center"; boxed:
    // "\"text\" colour left top width height wrap".
    void stateString(OMScriptResult& out) override;
    void declareInterface() override;
    void draw() override;

    // Null changes nothing. One pair of surrounding double quotes (the text
    // at least two characters long) is left out; then layout.
    void setText(const char* text);
    const char* getText() const { return text_.c_str(); }
    // The palette-index form; stores it and erases.
    void setColorIndex(int16_t index);
    // The index of the colour; -1 while it is given by components.
    int16_t getColorIndex() const { return int16_t(color_.getIndex()); }
    void setColor(const OMColor& color);
    const OMColor& getColor() const { return color_; }
    void setCenter(int32_t center);
    int32_t getCenter() const { return center_; }
    // Stores it and erases.
    void setWrap(int32_t wrap);
    int32_t getWrap() const { return wrap_; }
    int32_t isAnchored() const { return anchored_; }
    void setPoint(const OMPoint& point);
    const OMPoint& getPoint() const { return point_; }
    // A new font, not owned; nothing for null or the font in use.
    void setFont(OMFont* font);
    // The bitmap font of that number through NFNTURL; nothing without it.
    void setFont(int16_t number);
    // Through the font hook, else a TrueType font made and owned here.
    void setFont(const char* name, int32_t style, int32_t size);
    // Null only when a hook gave no font.
    OMFont* getFont() const { return font_; }
    bool ownsFont() const { return ownsFont_ != 0; }
    // Keeps a clone of the link (null: none) and deletes the old one.
    void setDestroyLink(const OMLink* link) { OMInstallLink(destroyLink_, link); }
    OMLink* getDestroyLink() const { return destroyLink_; }
    // The cursor of a resource number (0 changes nothing), shown over the
    // text and while it is dragged.
    void setCursorNumber(int16_t number);
    bool ownsCursor() const { return ownsCursor_ != 0; }
    // The left edge of the text's extent as the font reports it.
    int32_t getLeftOffset() const { return leftOffset_; }

    // The reporter's outline: stored and read back; nothing drawn uses them.
    void setOutline(int32_t outline) { outline_ = outline; }
    int32_t getOutline() const { return outline_; }
    void setOutlineColor(const OMColor& color) { outlineColor_ = color; }
    const OMColor& getOutlineColor() const { return outlineColor_; }

    // Draws the text into any canvas at the trinket's bounds. Leaves the
    // canvas's font as it found it and its text colour set to the text's.
    void drawTo(OMCanvas* canvas);

    // The lines of the word-wrapped layout in a box this wide: only spaces
    // part words, a line holds at least one word, and a line that ends
    // before a word leaves out the spaces before it. One line (the whole
    // text) when the text holds no word.
    static std::vector<RTextLine> breakLines(const std::string& text, const OMFont& font, int32_t width);

protected:
    // Erases, measures the text and, anchored, sets the bounds from it.
    void layout();
    // Deletes an owned font or tells the release hook of one not owned.
    void releaseFont();

    // Script handlers of the three faces (rtext_script.cpp).
    void scriptSetCenter(const char* value);
    void scriptGetCenter(OMScriptResult& out);
    void scriptSetColorIndex(const char* value);
    void scriptGetColorIndex(OMScriptResult& out);
    void scriptGetFontAscent(OMScriptResult& out);
    void scriptGetFontDescent(OMScriptResult& out);
    void scriptGetFontLeading(OMScriptResult& out);
    void scriptSetPointX(const char* value);
    void scriptGetPointX(OMScriptResult& out);
    void scriptSetPointY(const char* value);
    void scriptGetPointY(OMScriptResult& out);
    void scriptSetText(const char* value);
    void scriptGetText(OMScriptResult& out);
    void scriptGetTextHeight(OMScriptResult& out);
    void scriptGetTextWidth(OMScriptResult& out);
    void scriptSetUserData(const char* value);
    void scriptGetUserData(OMScriptResult& out);
    void scriptSetWrap(const char* value);
    void scriptGetWrap(OMScriptResult& out);
    void scriptSetCursor(const char* value);
    void scriptSetFont(const char* value);
    void scriptStamp();
    void scriptAssessmentSetFont();
    void scriptSetColor(const char* value);
    void scriptSetOutline(const char* value);
    void scriptGetOutline(OMScriptResult& out);
    void scriptSetOutlineColor(const char* value);
    void scriptBaseStamp();
    void scriptBaseUnstamp();

private:
    RText(const char* text, OMFont* font, const OMColor& color, OMTrinketWorld* world);
    // Keeps the text without one pair of surrounding quotes; null keeps the
    // old one.
    void storeText(const char* text);
    // The reporter's word when a text has no font to measure or draw with.
    void warnNoFont() const;

    OMLink* destroyLink_ = nullptr;
    int32_t center_ = 1;
    int32_t anchored_ = 0;
    int32_t wrap_ = 0;
    std::string text_;
    std::string userData_;
    bool hasUserData_ = false;
    OMFont* font_ = nullptr;
    OMCursor* cursor_ = nullptr;
    OMPoint point_;
    OMColor color_;
    int32_t leftOffset_ = 0;
    int32_t ownsCursor_ = 0;
    int32_t ownsFont_ = 0;
    int32_t outline_ = 0;
    OMColor outlineColor_;

    inline static NFNTURL sNFNTURL_ = nullptr;
    inline static FontHook sFontHook_ = nullptr;
    inline static FontReleaseHook sFontReleaseHook_ = nullptr;
    inline static CursorHook sCursorHook_ = nullptr;
};
