// The timing listeners: told the time of the sound output as it plays.
#include "omsndout_state.h"

#include <algorithm>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "omlink.h"
#include "omsound.h"
#include "omwave.h"

using namespace omsndout;

namespace {

// Hands the argument of the list's apply on to one listener. The time told is either the gap after
// an underrun, from feed, or the length of a device pause, from resumeDevice.
void fireListener(OMLink* listener, OMLinkArgument milliseconds)
{
    listener->fire(milliseconds);
}

} // namespace

void OMWaveMixer::tellTimingListeners(int64_t milliseconds)
{
    mixer().timingListeners.apply(&fireListener, static_cast<OMLinkArgument>(milliseconds));
}

void OMSound::addTimingListener(OMLink* listener)
{
    if (!listener)
        return;
    // Removing first keeps a listener from being listed, and so told, twice.
    mixer().timingListeners.remove(listener);
    mixer().timingListeners.append(listener);
}

void OMSound::removeTimingListener(OMLink* listener)
{
    mixer().timingListeners.remove(listener);
}
