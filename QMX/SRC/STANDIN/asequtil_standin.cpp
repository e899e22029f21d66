// Stand-in for the loaded animations' pool.
#include "asequtil.h"
#include "qmxtrace.h"

void InitAnim()
{
    QMXTrace("InitAnim");
}

void CloseAnim()
{
    QMXTrace("CloseAnim");
}
