#pragma once
// Printing the stage: DoPrint (WAPPLIC) opens the default printer and a
// page, xCopy2Printer (WSCREEN) prints an area of the working screen on it.
#include "host/ui/legacy_dc.h"

#include <cstdint>

void DoPrint(int16_t nPartScreen);
void xCopy2Printer(host::HDC printer, int16_t mode, int16_t x, int16_t y, int16_t width, int16_t height);
