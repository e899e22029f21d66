// RHotSpot: construction, the click and its sound, and the script class
// "RHotSpot".
#include "rhotspot.h"

#include <algorithm>
#include <cstdio>

#include "omcomponent.h"
#include "omistreamfile.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "omwave.h"

namespace {

OMComponentRegistration hotSpotClass("RHotSpot", &RHotSpot::create);

} // namespace

// Only flag 0 gives the fly cursor; any other value shows the default one.
RHotSpot::RHotSpot(const OMRect& bounds, int32_t flag, OMTrinketWorld* world)
    : OMTrinket(world, 2), flyCursor_(flag == 0 ? 1 : 0)
{
    setBounds(bounds);
}

RHotSpot::~RHotSpot()
{
    // The sound is built on the stream, so it is deleted first.
    delete sound_;
    delete soundStream_;
}

OMScriptableObject* RHotSpot::create()
{
    const int32_t x1 = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y1 = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t x2 = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y2 = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t flag = OMScriptNumber(OMScriptArgs::next());
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    // The corners may come in any order: 50 20 10 80 gives the rectangle 10 20 50 80.
    const OMRect bounds(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    auto* spot = new RHotSpot(bounds, flag, nullptr);
    // The reporter profile takes a sixth argument, the id of the click sound.
    if (OMGetProgramProfile() == OMProgramProfile::reporter)
        spot->setClickSound(OMScriptNumber(OMScriptArgs::next()));
    return spot;
}

OMScriptableObject* RHotSpot::clone()
{
    auto* copy = new RHotSpot(getBounds(), 0, nullptr);
    copyInterfaceTo(copy);
    return copy;
}

void RHotSpot::declareInterface()
{
    // This profile gets a short interface of its own, and the return keeps the base trinket's
    // members out of it.
    if (OMGetProgramProfile() == OMProgramProfile::assessment) {
        declareMethod("top", this, &RHotSpot::scriptTop);
        declareEvent("hit");
        declareEvent("dblClick");
        return;
    }
    OMTrinket::declareInterface();
    declareEvent("hit");
}

void RHotSpot::showFlyCursor()
{
    if (flyCursor_)
        OMTrinket::showFlyCursor();
    else
        OMTrinket::showDefaultCursor();
}

// A missing sound does not hold the event back. The event is fired last, so no member is used
// after a handler has run.
void RHotSpot::onMouseUp()
{
    if (sound_)
        sound_->play(1);
    fireEvent("hit");
}

// The old sound is dropped before the new id is looked at, so id 0 or a missing file leaves the
// spot silent. The sound and its stream are set as a pair or are both null.
void RHotSpot::setClickSound(int32_t id)
{
    delete sound_;
    delete soundStream_;
    sound_ = nullptr;
    soundStream_ = nullptr;
    if (id == 0)
        return;
    // The longest id, -2147483648, makes 15 characters with ".wav", which fills the buffer exactly
    // with the ending zero.
    char name[16];
    std::snprintf(name, sizeof name, "%d.wav", int(id));
    auto* stream = new OMIStreamFile(name, -1);
    // A file the search path does not find measures nothing.
    if (stream->getLength() <= 0) {
        delete stream;
        return;
    }
    soundStream_ = stream;
    sound_ = new OMWaveSound(stream);
}
