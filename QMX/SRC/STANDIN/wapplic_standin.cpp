// Stand-in for the application shell's globals and clean-up.
#include "standin.h"
#include "wqmxres.h"

int16_t gQuitFlag;
host::HWND gWnd;
host::Instance* gInstance;

void WinCleanUp()
{
    standInCall("WinCleanUp");
    CloseDLLs();
}
