// The level set-up of the screens not built yet: nothing depends on the
// levels there. Each screen's module takes its own over.
#include "screeninit.h"

void InitCostume() {}
void InitWhereQV() {}
