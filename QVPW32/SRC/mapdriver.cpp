// A stand-in for the main map until it is built: its picture and palette
// 10000 (black when no data file holds it), Esc asks to quit, Ctrl+P opens
// the grown-ups' overlay.
#include "mapdriver.h"

#include "dispatch.h"
#include "popup.h"

#include "asequtil.h"
#include "graphhi.h"
#include "wapplic.h"

int16_t gMapFlag = 0;
int16_t gCameToMenuFrom = 0;

namespace {

constexpr int16_t kMapPicture = 10000;
constexpr int16_t kEscape = 27;
constexpr int16_t kCtrlP = 16;

void mapKey()
{
    if (gEventCode == kEscape)
        CheckTerminate();
    else if (gEventCode == kCtrlP)
        gPopNewProc = PopDriver;
}

void mapMouse()
{
}

void mapDispose()
{
    ResetHandlers();
    gMapFlag = 0;
}

} // namespace

void MapDriver()
{
    if (AnimHeld(kMapPicture))
        DrawBackgroundScreen(kMapPicture, kMapPicture);
    else
        BlackBackground();
    gMapFlag = 1;
    SetupHandlers(mapKey, mapMouse, mapDispose, nullptr);
}
