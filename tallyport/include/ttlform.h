#pragma once
// The command buttons' actions: the two report forms and the web service.
#include "omlink.h"

// Hit links of buttons 10600 (personalisation form), 10700 (rewards form)
// and 10800 (web service).
void personalisationButtonHit(OMLinkArgument);
void rewardsButtonHit(OMLinkArgument);
void lanternNookButtonHit(OMLinkArgument);
