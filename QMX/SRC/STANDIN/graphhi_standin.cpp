// Stand-in for the release of the drawn cursor object.
#include "graphhi.h"
#include "qmxtrace.h"

void cRemoveCursorAO()
{
    QMXTrace("cRemoveCursorAO");
}
