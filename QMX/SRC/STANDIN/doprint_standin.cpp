// Stand-in for printing the stage.
#include "standin.h"

void DoPrint(int16_t nPartScreen)
{
    standInCall("DoPrint " + std::to_string(nPartScreen));
}
