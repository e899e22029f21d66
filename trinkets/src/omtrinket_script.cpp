// The trinket base's script interface: the five mouse events, "place" and
// "offset", and the properties every trinket answers.
#include <cstdio>

#include "omprofile.h"
#include "omscrptb.h"
#include "omtrinket.h"

namespace {

// A decimal integer as scripts write them: leading blanks, an optional sign,
// then the digits up to the first other character; no digits give 0.
int32_t scriptNumber(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10u + uint32_t(*text++ - '0');
    return int32_t(negative ? 0u - value : value);
}

const char* textOf(OMLinkArgument value)
{
    return reinterpret_cast<const char*>(value);
}

void writeNumber(OMLinkArgument buffer, int32_t value)
{
    std::snprintf(reinterpret_cast<char*>(buffer), 256, "%d", value);
}

} // namespace

// The binders: setters take the value text, getters the result buffer,
// methods read their arguments from OMScriptArgs.

void OMTrinket::scriptPlace()
{
    const int32_t x = scriptNumber(OMScriptArgs::next());
    const int32_t y = scriptNumber(OMScriptArgs::next());
    setPosition(x, y);
}

void OMTrinket::scriptOffset()
{
    int32_t dx = scriptNumber(OMScriptArgs::next());
    int32_t dy = scriptNumber(OMScriptArgs::next());
    offsetBy(dx, dy);
}

void OMTrinket::scriptSetX(OMLinkArgument text) { setX(scriptNumber(textOf(text))); }
void OMTrinket::scriptSetY(OMLinkArgument text) { setY(scriptNumber(textOf(text))); }
void OMTrinket::scriptSetVisible(OMLinkArgument text) { setVisible(scriptNumber(textOf(text))); }
void OMTrinket::scriptSetMovable(OMLinkArgument text) { setMovable(scriptNumber(textOf(text))); }
void OMTrinket::scriptSetZ(OMLinkArgument text) { setZ(scriptNumber(textOf(text))); }
void OMTrinket::scriptSetTouchy(OMLinkArgument text) { setTouchy(scriptNumber(textOf(text))); }
void OMTrinket::scriptSetTag(OMLinkArgument text) { setTag(scriptNumber(textOf(text))); }
void OMTrinket::scriptGetX(OMLinkArgument buffer) { writeNumber(buffer, getBounds().left()); }
void OMTrinket::scriptGetY(OMLinkArgument buffer) { writeNumber(buffer, getBounds().top()); }
void OMTrinket::scriptGetVisible(OMLinkArgument buffer) { writeNumber(buffer, visible_); }
void OMTrinket::scriptGetMovable(OMLinkArgument buffer) { writeNumber(buffer, movable_); }
void OMTrinket::scriptGetZ(OMLinkArgument buffer) { writeNumber(buffer, z_); }
void OMTrinket::scriptGetTouchy(OMLinkArgument buffer) { writeNumber(buffer, touchy_); }
void OMTrinket::scriptGetTag(OMLinkArgument buffer) { writeNumber(buffer, tag_); }
void OMTrinket::scriptGetWidth(OMLinkArgument buffer) { writeNumber(buffer, bounds_.width()); }
void OMTrinket::scriptGetHeight(OMLinkArgument buffer) { writeNumber(buffer, bounds_.height()); }

void OMTrinket::declareInterface()
{
    typedef OMMethodLink<OMTrinket> Link;
    for (const char* event : {"mouseDown", "mouseUp", "dblClick", "flyOn", "flyOff"})
        declareEvent(event);
    const Link place(this, &OMTrinket::scriptPlace);
    declareMethod("place", &place);
    const Link offset(this, &OMTrinket::scriptOffset);
    declareMethod("offset", &offset);
    struct Property {
        const char* name;
        Link::MethodWithArgument set;
        Link::MethodWithArgument get;
    };
    const Property properties[] = {
        {"x", &OMTrinket::scriptSetX, &OMTrinket::scriptGetX},
        {"y", &OMTrinket::scriptSetY, &OMTrinket::scriptGetY},
        {"visible", &OMTrinket::scriptSetVisible, &OMTrinket::scriptGetVisible},
        {"movable", &OMTrinket::scriptSetMovable, &OMTrinket::scriptGetMovable},
        {"z", &OMTrinket::scriptSetZ, &OMTrinket::scriptGetZ},
        {"touchy", &OMTrinket::scriptSetTouchy, &OMTrinket::scriptGetTouchy},
        {"tag", &OMTrinket::scriptSetTag, &OMTrinket::scriptGetTag},
    };
    for (const Property& p : properties) {
        const Link set(this, p.set, 0), get(this, p.get, 0);
        declareProperty(p.name, &set, &get);
    }
    // The pre-assessment's scripts know no width and height of a trinket.
    if (OMProgramProfile::current() == OMProgramProfile::kAssessment)
        return;
    const Link width(this, &OMTrinket::scriptGetWidth, 0), height(this, &OMTrinket::scriptGetHeight, 0);
    declareProperty("width", nullptr, &width);
    declareProperty("height", nullptr, &height);
}
