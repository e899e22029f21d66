// The program's first screen: the opening slide show.
#include "opening.h"

#include "qmxhooks.h"

void LogoDriver()
{
    OpenScreenDriver();
}
