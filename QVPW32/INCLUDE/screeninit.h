#pragma once
// The screen modules' level set-up, called by SetupLevel whenever the
// player's record changes hands; each module re-reads what depends on the
// levels.
void InitMapDriver();
void InitScene();
void InitGateWay();
void InitABCDiner();
void InitPatternParade();
void InitShipShape();
void InitCountingClub();
void InitCanoeMatch();
void InitBodies();
void InitCostume();
void InitWhereQV();
void InitZanyZoom();
void InitPaint();
