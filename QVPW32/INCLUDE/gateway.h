#pragma once
// GATEWAY: the gateways in front of the scenes' skill games.
#include <cstdint>

// How the gateway is entered: 2 back from the closing sequence.
extern int16_t gToGWfrom;

void GateWayDriver();
