// The pre-assessment program: the platform layer's WinMain runs its entry
// function in the pre-assessment's profile of the engine.
#include <string>

#include "Assessment/startup.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"
#include "omprofile.h"
#include "omwinmain.h"

void (*const OMProgramEntry)() = assessmentMain;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::assessment);

int main(int argc, char** argv)
{
    const std::string commandLine = host::startProcess(argc, argv);
    host::Instance instance = host::loadProgramInstance();
    return WinMain(&instance, nullptr, commandLine.c_str(), 1);
}
