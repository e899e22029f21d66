// Stand-in for printing the stage.
#include "doprint.h"
#include "qmxtrace.h"

#include <string>

void DoPrint(int16_t nPartScreen)
{
    QMXTrace("DoPrint " + std::to_string(nPartScreen));
}
