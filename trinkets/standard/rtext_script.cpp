// RText's scripts: the class record "RText" and the three programs' faces
// of its interface.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "omcomponent.h"
#include "omfont.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "rtext.h"

namespace {

// A decimal integer as scripts write them; 0 when there is none, clamped to
// 32 bits.
int32_t number(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A 16-bit colour component; values outside the range are held at its ends.
uint16_t component(const char* text)
{
    return uint16_t(std::clamp<int32_t>(number(text), 0, 0xFFFF));
}

bool present(const char* text) { return text && *text; }

// text, colour index, x, y, then center (anchored) or width, height, wrap
// (boxed, chosen by a sixth text that is not empty).
OMScriptableObject* makeRText()
{
    // Without a stage there is nothing to join.
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    const char* text = OMScriptArgs::next();
    const int16_t colorIndex = int16_t(number(OMScriptArgs::next()));
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    const char* fifth = OMScriptArgs::next();
    const char* sixth = OMScriptArgs::next();
    if (present(sixth)) {
        const int32_t width = OMScriptCoordinate(fifth);
        const int32_t height = OMScriptCoordinate(sixth);
        const int32_t wrap = number(OMScriptArgs::next());
        return new RText(text, OMRect(x, y, x + width, y + height), nullptr, colorIndex, wrap, nullptr);
    }
    return new RText(text, OMPoint(x, y), nullptr, colorIndex, number(fifth), nullptr);
}

OMComponentRegistration textClass("RText", makeRText);

} // namespace

void RText::declareInterface()
{
    OMTrinket::declareInterface();
    using Setter = void (RText::*)(const char*);
    using Getter = void (RText::*)(OMScriptResult&);
    struct Property {
        const char* name;
        Setter set;  // null: read-only
        Getter get;  // null: write-only
    };
    static constexpr Property kProperties[] = {
        {"center", &RText::scriptSetCenter, &RText::scriptGetCenter},
        {"color", &RText::scriptSetColor, nullptr},
        {"colorIndex", &RText::scriptSetColorIndex, &RText::scriptGetColorIndex},
        {"cursor", &RText::scriptSetCursor, nullptr},
        {"font", &RText::scriptSetFont, nullptr},
        {"fontAscent", nullptr, &RText::scriptGetFontAscent},
        {"fontDescent", nullptr, &RText::scriptGetFontDescent},
        {"fontLeading", nullptr, &RText::scriptGetFontLeading},
        {"outline", &RText::scriptSetOutline, &RText::scriptGetOutline},
        {"outlineColor", &RText::scriptSetOutlineColor, nullptr},
        {"pointX", &RText::scriptSetPointX, &RText::scriptGetPointX},
        {"pointY", &RText::scriptSetPointY, &RText::scriptGetPointY},
        {"text", &RText::scriptSetText, &RText::scriptGetText},
        {"textHeight", nullptr, &RText::scriptGetTextHeight},
        {"textWidth", nullptr, &RText::scriptGetTextWidth},
        {"userData", &RText::scriptSetUserData, &RText::scriptGetUserData},
        {"wrap", &RText::scriptSetWrap, &RText::scriptGetWrap},
    };
    // The properties in the order given.
    const auto declare = [this](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            for (const Property& property : kProperties) {
                if (std::strcmp(property.name, name) == 0)
                    declareProperty(property.name, this, property.set, property.get);
            }
        }
    };
    switch (OMGetProgramProfile()) {
    case OMProgramProfile::creative:
        declare({"center", "colorIndex", "fontAscent", "fontDescent", "fontLeading", "pointX", "pointY", "text",
                 "textHeight", "textWidth", "userData", "wrap", "cursor", "font"});
        declareMethod("stamp", this, &RText::scriptStamp);
        break;
    case OMProgramProfile::assessment:
        declare({"colorIndex", "fontAscent", "fontDescent", "fontLeading", "text", "textHeight", "textWidth",
                 "userData", "wrap"});
        declareMethod("setFont", this, &RText::scriptAssessmentSetFont);
        break;
    case OMProgramProfile::reporter:
        // Its "x" and "y" are the base's.
        declare({"center", "color", "cursor", "font", "fontAscent", "fontDescent", "fontLeading", "outline",
                 "outlineColor", "pointX", "pointY", "text", "textHeight", "textWidth", "userData", "wrap"});
        declareMethod("stamp", this, &RText::scriptBaseStamp);
        declareMethod("unstamp", this, &RText::scriptBaseUnstamp);
        break;
    }
}

void RText::scriptSetCenter(const char* value) { setCenter(number(value)); }
void RText::scriptGetCenter(OMScriptResult& out) { out.setInt(center_); }
void RText::scriptSetColorIndex(const char* value) { setColorIndex(int16_t(number(value))); }
void RText::scriptGetColorIndex(OMScriptResult& out) { out.setInt(getColorIndex()); }
void RText::scriptGetFontAscent(OMScriptResult& out) { out.setInt(font_ ? font_->getAscent() : 0); }
void RText::scriptGetFontDescent(OMScriptResult& out) { out.setInt(font_ ? font_->getDescent() : 0); }
void RText::scriptGetFontLeading(OMScriptResult& out) { out.setInt(font_ ? font_->getLeading() : 0); }

void RText::scriptSetPointX(const char* value)
{
    point_.setX(OMScriptCoordinate(value));
    layout();
}

void RText::scriptGetPointX(OMScriptResult& out) { out.setInt(point_.x()); }

void RText::scriptSetPointY(const char* value)
{
    point_.setY(OMScriptCoordinate(value));
    layout();
}

void RText::scriptGetPointY(OMScriptResult& out) { out.setInt(point_.y()); }
void RText::scriptSetText(const char* value) { setText(value); }
// Cut to the result buffer: a longer text reads as its first 255 characters.
void RText::scriptGetText(OMScriptResult& out) { out.set(text_.c_str()); }

void RText::scriptGetTextHeight(OMScriptResult& out)
{
    out.setInt(font_ ? font_->getAscent() + font_->getDescent() : 0);
}

void RText::scriptGetTextWidth(OMScriptResult& out) { out.setInt(font_ ? font_->getTextWidth(text_.c_str()) : 0); }

void RText::scriptSetUserData(const char* value)
{
    userData_ = value;
    hasUserData_ = true;
}

void RText::scriptGetUserData(OMScriptResult& out)
{
    if (hasUserData_)
        out.set(userData_.c_str());
}

void RText::scriptSetWrap(const char* value) { setWrap(number(value)); }
void RText::scriptGetWrap(OMScriptResult& out) { out.setInt(wrap_); }
void RText::scriptSetCursor(const char* value) { setCursorNumber(int16_t(number(value))); }

// V, then up to three more texts A, B, C: name A, style B, size C with the
// colour index V; name A, style B, size V; the colour index V and the font
// numbered A; the font numbered V. The index alone erases nothing; the
// font's layout does.
void RText::scriptSetFont(const char* value)
{
    const char* a = OMScriptArgs::next();
    const char* b = OMScriptArgs::next();
    const char* c = OMScriptArgs::next();
    if (present(c)) {
        color_ = OMColor(int32_t(int16_t(number(value))));
        setFont(a, number(b), number(c));
    } else if (present(b)) {
        setFont(a, number(b), number(value));
    } else if (present(a)) {
        color_ = OMColor(int32_t(int16_t(number(value))));
        setFont(int16_t(number(a)));
    } else {
        setFont(int16_t(number(value)));
    }
}

// Scripts would hand the canvas as an address written in decimal, which no
// script can know and which would be written through: nothing is drawn.
void RText::scriptStamp() {}

// The pre-assessment's "setFont" by its argument count: A B C D the font by
// name A, style B, size C and the colour index D; A B C that font alone;
// A B the font numbered A and the colour index B; A the font numbered A.
void RText::scriptAssessmentSetFont()
{
    const int32_t count = OMScriptArgs::count();
    const char* a = OMScriptArgs::next();
    const char* b = OMScriptArgs::next();
    const char* c = OMScriptArgs::next();
    const char* d = OMScriptArgs::next();
    if (count >= 4) {
        color_ = OMColor(int32_t(int16_t(number(d))));
        setFont(a, number(b), number(c));
    } else if (count == 3) {
        setFont(a, number(b), number(c));
    } else if (count == 2) {
        color_ = OMColor(int32_t(int16_t(number(b))));
        setFont(int16_t(number(a)));
    } else if (count == 1) {
        setFont(int16_t(number(a)));
    }
}

namespace {

// The reporter's colours: red, green and blue when a second text follows
// the value, else a palette index.
OMColor scriptColor(const char* value)
{
    const char* green = OMScriptArgs::next();
    if (!present(green))
        return OMColor(int32_t(int16_t(number(value))));
    const char* blue = OMScriptArgs::next();
    return OMColor(component(value), component(green), component(blue));
}

} // namespace

void RText::scriptSetColor(const char* value) { setColor(scriptColor(value)); }
void RText::scriptSetOutline(const char* value) { outline_ = number(value); }
void RText::scriptGetOutline(OMScriptResult& out) { out.setInt(outline_); }
void RText::scriptSetOutlineColor(const char* value) { outlineColor_ = scriptColor(value); }
void RText::scriptBaseStamp() { OMTrinket::stamp(); }
void RText::scriptBaseUnstamp() { OMTrinket::unstamp(); }
