// The preschool program: the older library's program start.
#include "wapplic.h"

int main(int argc, char** argv)
{
    return QMXRunProgram(argc, argv);
}
