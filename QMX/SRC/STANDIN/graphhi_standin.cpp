// Stand-in for the release of the drawn cursor object.
#include "standin.h"

void cRemoveCursorAO()
{
    standInCall("cRemoveCursorAO");
}
