// The gateways as far as they are built: they pass on to the map.
#include "gateway.h"

#include "dispatch.h"
#include "mapdriver.h"

#include "qmxtrace.h"

int16_t gToGWfrom;

void GateWayDriver()
{
    QMXTrace("GateWayDriver");
    SetupHandlers(nullptr, nullptr, nullptr, nullptr);
    gMainNewProc = MapDriver;
}
