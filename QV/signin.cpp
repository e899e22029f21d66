// The sign-in screen as far as it is built: its resource file open and its
// background shown, the greeting state set, no key handler (Esc reaches
// CheckTerminate, which opens the quit overlay).
#include "signin.h"

#include "dispatch.h"
#include "qvres.h"

#include "graphhi.h"
#include "wapplic.h"

namespace {

int16_t signinFile;

void signinDispose()
{
    ResetHandlers();
    if (signinFile)
        resCloseFile(signinFile);
    signinFile = 0;
}

} // namespace

void LogoDriver()
{
    signinFile = resOpenFile(kSigninResources);
    DrawBackgroundScreen(kSigninBackground, kSigninBackground);
    SetupHandlers(nullptr, nullptr, signinDispose, nullptr);
    gSigninFlag = 1;
}
