// The trinket base's script interface: the five mouse events, "place" and
// "offset", and the properties every trinket answers.
#include "omprofile.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtrinket.h"

// The binders: setters take the value text, getters the result buffer,
// methods read their arguments from OMScriptArgs.

// Positions a script gives, and where its offsets lead, stay within the
// script coordinate limit.

void OMTrinket::scriptPlace()
{
    // Two statements rather than two arguments of one call, whose order of evaluation C++ leaves
    // open: x must be read before y.
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    setPosition(x, y);
}

void OMTrinket::scriptOffset()
{
    // Shortens a delta so that the target stays within the limit, adding in 64 bits so that the
    // sum cannot overflow. With limit L, from = L - 10 and a delta of 30, the target L + 20 is cut
    // to L and 10 is returned.
    const auto within = [](int32_t from, int32_t delta) {
        const int64_t to = int64_t(from) + delta;
        const int64_t limit = kOMScriptCoordinateLimit;
        return int32_t((to > limit ? limit : to < -limit ? -limit : to) - from);
    };
    int32_t dx = within(getX(), OMScriptCoordinate(OMScriptArgs::next()));
    int32_t dy = within(getY(), OMScriptCoordinate(OMScriptArgs::next()));
    // Besides the script limit, the trinket's own clip limits and hold apply to this move.
    offsetBy(dx, dy);
}

// Positions are read through OMScriptCoordinate, which holds them to the limit; the setters from
// visible to tag use OMScriptNumber.
void OMTrinket::scriptSetX(const char* text) { setX(OMScriptCoordinate(text)); }
void OMTrinket::scriptSetY(const char* text) { setY(OMScriptCoordinate(text)); }
void OMTrinket::scriptSetVisible(const char* text) { setVisible(OMScriptNumber(text)); }
void OMTrinket::scriptSetMovable(const char* text) { setMovable(OMScriptNumber(text)); }
void OMTrinket::scriptSetZ(const char* text) { setZ(OMScriptNumber(text)); }
void OMTrinket::scriptSetTouchy(const char* text) { setTouchy(OMScriptNumber(text)); }
void OMTrinket::scriptSetTag(const char* text) { setTag(OMScriptNumber(text)); }
// The getters write into the shared result that OMScriptableProperty::get has just emptied.
void OMTrinket::scriptGetX(OMScriptResult& out) { out.setInt(getBounds().left()); }
void OMTrinket::scriptGetY(OMScriptResult& out) { out.setInt(getBounds().top()); }
void OMTrinket::scriptGetVisible(OMScriptResult& out) { out.setInt(visible_); }
void OMTrinket::scriptGetMovable(OMScriptResult& out) { out.setInt(movable_); }
void OMTrinket::scriptGetZ(OMScriptResult& out) { out.setInt(z_); }
void OMTrinket::scriptGetTouchy(OMScriptResult& out) { out.setInt(touchy_); }
void OMTrinket::scriptGetTag(OMScriptResult& out) { out.setInt(tag_); }
void OMTrinket::scriptGetWidth(OMScriptResult& out) { out.setInt(bounds_.width()); }
void OMTrinket::scriptGetHeight(OMScriptResult& out) { out.setInt(bounds_.height()); }

void OMTrinket::declareInterface()
{
    // Events are declared by name alone; methods and properties are bound to this object and its
    // binders.
    for (const char* event : {"mouseDown", "mouseUp", "dblClick", "flyOn", "flyOff"})
        declareEvent(event);
    declareMethod("place", this, &OMTrinket::scriptPlace);
    declareMethod("offset", this, &OMTrinket::scriptOffset);
    declareProperty("x", this, &OMTrinket::scriptSetX, &OMTrinket::scriptGetX);
    declareProperty("y", this, &OMTrinket::scriptSetY, &OMTrinket::scriptGetY);
    declareProperty("visible", this, &OMTrinket::scriptSetVisible, &OMTrinket::scriptGetVisible);
    declareProperty("movable", this, &OMTrinket::scriptSetMovable, &OMTrinket::scriptGetMovable);
    declareProperty("z", this, &OMTrinket::scriptSetZ, &OMTrinket::scriptGetZ);
    declareProperty("touchy", this, &OMTrinket::scriptSetTouchy, &OMTrinket::scriptGetTouchy);
    declareProperty("tag", this, &OMTrinket::scriptSetTag, &OMTrinket::scriptGetTag);
    // The pre-assessment's scripts know no width and height of a trinket.
    if (OMGetProgramProfile() == OMProgramProfile::assessment)
        return;
    // A null setter makes width and height read-only: OMScriptableProperty::set answers 0 when it
    // has no setter. The assessment profile has returned by now, so a property meant for every
    // profile belongs above that test.
    declareProperty("width", this, nullptr, &OMTrinket::scriptGetWidth);
    declareProperty("height", this, nullptr, &OMTrinket::scriptGetHeight);
}
