// The map as far as it is built: its picture and palette; Esc asks to quit.
#include "mapdriver.h"

#include "dispatch.h"

#include "graphhi.h"
#include "qmxtrace.h"
#include "wapplic.h"

int16_t gCurrScene;

namespace {

constexpr int16_t kMapScreen = 10000;
constexpr int16_t kEscape = 27;

void mapKey()
{
    if (gEventCode == kEscape)
        CheckTerminate();
}

void mapDispose()
{
    ResetHandlers();
}

} // namespace

void MapDriver()
{
    QMXTrace("MapDriver");
    DrawBackgroundScreen(kMapScreen, kMapScreen);
    SetupHandlers(mapKey, nullptr, mapDispose, nullptr);
}
