// The gateways as far as they are built: they pass on to the scene, or to
// the map when left from the scene; and the
// ticket queries.
#include "gateway.h"

#include "dispatch.h"
#include "mapdriver.h"
#include "opening.h"
#include "playerrec.h"
#include "scene.h"

#include "qmxtrace.h"

int16_t gToGWfrom;

namespace {

constexpr int16_t kTicketsPerGame = 4;

int16_t currentGame()
{
    return gCurrScene >= 0 && gCurrScene < kMapScenes ? activity[gCurrScene] : -1;
}

} // namespace

void GateWayDriver()
{
    QMXTrace("GateWayDriver");
    SetupHandlers(nullptr, nullptr, nullptr, nullptr);
    // Left from the scene by its own arrow: on to the map; else into the scene.
    if (gToGWfrom == 1) {
        gCameToMenuFrom = 1;
        gMainNewProc = MapDriver;
        return;
    }
    gMainNewProc = SceneDriver;
}

int16_t RideAvailable(int16_t game)
{
    for (int16_t t = 0; t < kTicketsPerGame; ++t)
        if (!GetUserKey(game, t))
            return 0;
    return 1;
}

int16_t FinaleAvailable()
{
    for (int16_t game = 0; game < kGames; ++game)
        if (!RideAvailable(game))
            return 0;
    return 1;
}

int16_t TicketsCompleted()
{
    int16_t sum = 0;
    for (int16_t t = 0; t < kTicketsPerGame; ++t)
        sum = int16_t(sum + GetUserKey(currentGame(), t));
    return sum;
}

int16_t LevelCompleted(int16_t n)
{
    return GetUserKey(currentGame(), int16_t(((n % kTicketsPerGame) + kTicketsPerGame) % kTicketsPerGame));
}
