// The scenes as far as they are built: no picture; Esc goes back to the map.
#include "scene.h"

#include "dispatch.h"
#include "mapdriver.h"
#include "opening.h"

#include "qmxtrace.h"
#include "wapplic.h"

namespace {

constexpr int16_t kEscape = 27;

void sceneKey()
{
    if (gEventCode != kEscape)
        return;
    gCameToMenuFrom = 1;
    gMainNewProc = MapDriver;
}

void sceneDispose()
{
    ResetHandlers();
}

} // namespace

void SceneDriver()
{
    QMXTrace("SceneDriver");
    SetupHandlers(sceneKey, nullptr, sceneDispose, nullptr);
}
