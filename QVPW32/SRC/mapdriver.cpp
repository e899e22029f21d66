// The map as far as it is built: its picture and palette; Esc asks to quit,
// Ctrl+P opens the grown-ups' overlay.
#include "mapdriver.h"

#include "dispatch.h"
#include "popup.h"

#include "graphhi.h"
#include "qmxtrace.h"
#include "wapplic.h"

int16_t gCurrScene;
int16_t gMapFlag = 0;

namespace {

constexpr int16_t kMapScreen = 10000;
constexpr int16_t kEscape = 27;
constexpr int16_t kCtrlP = 16;

void mapKey()
{
    if (gEventCode == kEscape)
        CheckTerminate();
    else if (gEventCode == kCtrlP)
        gPopNewProc = PopDriver;
}

void mapDispose()
{
    ResetHandlers();
    gMapFlag = 0;
}

} // namespace

void MapDriver()
{
    QMXTrace("MapDriver");
    DrawBackgroundScreen(kMapScreen, kMapScreen);
    gMapFlag = 1;
    SetupHandlers(mapKey, nullptr, mapDispose, nullptr);
}
