// RTBitmap: loading the picture, its bounds inside the given rectangle, the
// clipped drawing and the script class "RTBitmap".
#include "rtbitmap.h"

#include "ombitmap.h"
#include "omcanvs.h"
#include "omcomponent.h"
#include "omregion.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtworld.h"

namespace {

OMComponentRegistration bitmapClass("RTBitmap", &RTBitmap::create);

} // namespace

RTBitmap::RTBitmap(const OMRect& rect, uint16_t id, OMTrinketWorld* world)
    : OMTrinket(world, 2), id_(id), bitmap_(std::make_unique<OMBitmap>(int32_t(id), nullptr))
{
    setTouchy(0);
    OMRect picture(0, 0, bitmap_->getWidth(), bitmap_->getHeight());
    picture.offset(rect.left(), rect.top());
    setBounds(picture & rect);
    clipped_ = picture.isInside(getBounds()) ? 0 : 1;
}

RTBitmap::~RTBitmap() = default;

OMScriptableObject* RTBitmap::create()
{
    int32_t v[5];
    for (int32_t i = 0; i < 5; ++i)
        v[i] = i < 4 ? OMScriptCoordinate(OMScriptArgs::next()) : OMScriptNumber(OMScriptArgs::next());
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    return new RTBitmap(OMRect(v[0], v[1], v[2], v[3]), uint16_t(v[4]));
}

void RTBitmap::stateString(OMScriptResult& out)
{
    const OMRect& b = getBounds();
    out.format("%d %d %d %d %d", b.left(), b.top(), b.right(), b.bottom(), int32_t(id_));
}

void RTBitmap::draw()
{
    const OMRect& bounds = getBounds();
    // No picture, or nothing of it inside the rectangle.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    OMCanvas* canvas = getCanvas();
    if (!clipped_) {
        canvas->draw(bitmap_.get(), bounds.left(), bounds.top());
        return;
    }
    OMRegion clip(bounds);
    const OMRegion saved = canvas->getClipRegion();
    if (saved.isSet())
        clip &= saved;
    // An empty clip region would mean no clipping at all.
    if (!clip.isSet())
        return;
    canvas->setClipRegion(clip);
    canvas->draw(bitmap_.get(), bounds.left(), bounds.top());
    canvas->setClipRegion(saved);
}
