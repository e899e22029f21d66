// Stand-in for the bitmap fonts' loading and release.
#include "standin.h"

int16_t fntNew(int16_t number)
{
    standInCall("fntNew " + std::to_string(number));
    return 0;
}

void fntDispose(int16_t index)
{
    standInCall("fntDispose " + std::to_string(index));
}
