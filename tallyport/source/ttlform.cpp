// The command buttons' actions (the report form comes with its own code).
#include "ttlform.h"

void personalisationButtonHit(OMLinkArgument) {}
void rewardsButtonHit(OMLinkArgument) {}
void lanternNookButtonHit(OMLinkArgument) {}
