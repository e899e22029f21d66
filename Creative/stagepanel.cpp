/*
 * Lays a hot spot over the 640 by 480 stage and lends the stage's key link to a panel until it is
 * given back.
 */
#include "Creative/stagepanel.h"

#include "Creative/studioworld.h"
#include "omlink.h"
#include "omrect.h"
#include "rhotspot.h"

RHotSpot* makeBlockingHotSpot(OMTrinketWorld* world, int32_t level)
{
    auto* spot = new RHotSpot(OMRect(0, 0, 640, 480), 0, world);
    spot->setZ(level);
    world->getTrinkets().remove(spot);
    world->getTrinkets().add(spot);
    spot->setVisible(1);
    spot->setTouchy(1);
    return spot;
}

void StageKeyHold::take(const OMLink& own)
{
    // A second take is ignored, or the panel's own link would replace the saved one.
    if (!studioStage || holds_)
        return;
    if (OMLink* keyLink = studioStage->getKeyLink())
        saved_ = keyLink->clone();
    holds_ = true;
    studioStage->setKeyLink(&own);
}

void StageKeyHold::restore()
{
    if (!holds_)
        return;
    // Cleared at once, so the destructor's restore does nothing after an explicit one.
    holds_ = false;
    if (studioStage)
        studioStage->setKeyLink(saved_);
    delete saved_;
    saved_ = nullptr;
}
