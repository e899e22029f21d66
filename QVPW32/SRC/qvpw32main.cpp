// The preschool program: the older library's program start.
#include "wapplic.h"

namespace {

// The exit code of a give-up for want of the CD (255 to the parent), as the
// other CD dialogs' Exit gives.
constexpr int kExitGaveUp = -1;

} // namespace

int main(int argc, char** argv)
{
    const int code = QMXRunProgram(argc, argv);
    // The CD dialog answered Exit: the data files were given up (OpenDLLs
    // set gQuitFlag to 1) and the loop, which ends at -1, never ran. An end
    // from outside has already left with its own code.
    return gQuitFlag == 1 ? kExitGaveUp : code;
}
