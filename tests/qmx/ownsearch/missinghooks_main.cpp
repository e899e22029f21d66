// A preschool program on the library that forgets two of its hooks, the
// CD path and the message box: it must not link (the test expects the
// linker to name both), where a library that defined them itself would
// quietly search from an empty CD path.
#include "qmxhooks.h"
#include "wapplic.h"

QMXPROC gMainNewProc;
QMXPROC gKeyboardHandler;
int16_t gCursorType;
USER_INFO* gUser;
int16_t CheckWINGDLL() { return 0; }
int16_t CheckSystem() { return 0; }
void PollEventQueue() {}
void ProcessEvent() {}
void CheckTerminate() {}
void EndSessionSave() {}
void LogoDriver() {}
void MarkPlayerRec() {}
void SetWatchCursor() {}
void SetArrowCursor() {}
void ResetTimer() {}
char* GetDataPath()
{
    static char path[] = "C:\\";
    return path;
}

const SHELLBUILD& ShellBuild()
{
    return kPreschoolShell;
}

int main(int argc, char** argv)
{
    return QMXRunProgram(argc, argv);
}
