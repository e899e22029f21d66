#pragma once
// ACTIVITIES: the start functions of the five skill games and the five free
// activities, each defined in its own module.
void CountingClubDriver();
void ABCDinerDriver();
void ShipShapeDriver();
void PatternParadeDriver();
void CanoeMatchDriver();
void WhereQVDriver();
void ZanyZoomDriver();
void BodiesDriver();
void CostumeDriver();
void PaintDriver();
