// The first screen as far as it is built: the signed-in child's record
// loaded, a black screen that ignores clicks and passes on to the map; Esc
// asks to quit.
#include "dispatch.h"
#include "mapdriver.h"
#include "playerrec.h"

#include "graphhi.h"
#include "wapplic.h"

namespace {

constexpr int16_t kSignedIn = 99;
constexpr int16_t kEscape = 27;

void logoKey()
{
    if (gEventCode == kEscape)
        CheckTerminate();
}

void logoMouse()
{
}

} // namespace

void LogoDriver()
{
    ReadDatFile();
    ReadPlayerRec();
    gSigninFlag = kSignedIn;
    BlackBackground();
    ShowFullNewScreen();
    SetupHandlers(logoKey, logoMouse, nullptr, nullptr);
    gMainNewProc = MapDriver;
}
