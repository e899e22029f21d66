// tallyport: the progress reporter, an engine program in the reporter's
// profile.
#include "omprofile.h"
#include "omwinmain.h"
#include "ttlmain.h"

void (*const OMProgramEntry)() = reporterMain;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::reporter);

int main(int argc, char** argv)
{
    return OMRunProgram(argc, argv);
}
