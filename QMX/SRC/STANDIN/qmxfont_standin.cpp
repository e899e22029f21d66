// Stand-in for the bitmap fonts' loading and release: font index 0.
#include "qmxfont.h"
#include "qmxtrace.h"

#include <string>

int16_t fntNew(int16_t number)
{
    QMXTrace("fntNew " + std::to_string(number));
    return 0;
}

void fntDispose(int16_t index)
{
    QMXTrace("fntDispose " + std::to_string(index));
}
