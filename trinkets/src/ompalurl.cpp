// The base background provider: plain white.
#include "ompalurl.h"

OMPaletteURL::~OMPaletteURL()
{
    delete mouseDownLink_;
    delete mouseUpLink_;
    delete dragLink_;
    delete doubleClickLink_;
}

int32_t OMPaletteURL::drawBackground(OMCanvas* canvas, const OMRegion& region, OMRect& drawn)
{
    if (!canvas || !region.isSet())
        return 0;
    // The canvas goes back to its caller, so the fill, frame and fill colour settings are saved
    // here and restored after drawing; otherwise later shapes on it would come out filled white
    // and without a frame.
    const int filled = canvas->getFilled();
    const int framed = canvas->getFramed();
    const OMColor fill = canvas->getFillColor();
    canvas->setFilled(1);
    canvas->setFramed(0);
    canvas->setFillColor(OMColor(0xFFFF, 0xFFFF, 0xFFFF));
    canvas->drawRegion(region);
    canvas->setFillColor(fill);
    canvas->setFilled(filled);
    canvas->setFramed(framed);
    return 0;
}
