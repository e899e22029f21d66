#pragma once
// Input streams: the base (omistreambase.h) with the common stream kinds,
// file streams (omistreamfile.h) and memory streams (omistreammem.h).
#include "omistreambase.h"
#include "omistreamfile.h"
#include "omistreammem.h"
