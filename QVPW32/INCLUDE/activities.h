#pragma once
// ACTIVITIES: the start functions of the five skill games and the five free
// activities. Until each is built it shows its background and goes back to
// the scene on Esc; a skill game also steps its key meter on '+' and '='
// and leaves with a full meter as a finished game does.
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
