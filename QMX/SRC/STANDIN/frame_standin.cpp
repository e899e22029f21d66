// Stand-in for the clip rectangle of the animated objects' modules.
#include "frame.h"
#include "qmxtrace.h"
#include "wscreen.h"

int16_t gClipLeft;
int16_t gClipTop;
int16_t gClipRight;
int16_t gClipBottom;

void cClearClip()
{
    QMXTrace("cClearClip");
    gClipLeft = 0;
    gClipTop = 0;
    gClipRight = kScreenWidth;
    gClipBottom = kScreenHeight;
}
