#include "Creative/studiomain.h"

bool studioRunning = false;
