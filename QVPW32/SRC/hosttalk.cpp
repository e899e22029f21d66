// A host's talk list, one step a frame.
#include "hosttalk.h"

#include "lipsutil.h"

void StepHostTalk(HostTalk& t, TalkMouth mouth, int16_t for100, int16_t for101)
{
    if (!t.list)
        return;
    if (t.speaking) {
        const int16_t m = t.lips ? NextLipsPos(0) : -1;
        if (m >= 0) {
            mouth(m);
            return;
        }
        if (SoundTest())
            return;
        t.speaking = false;
        mouth(0);
    }
    if (t.pause > 0) {
        --t.pause;
        return;
    }
    const int16_t entry = t.list[t.pos];
    if (entry == 0) {
        t.list = nullptr;
        return;
    }
    ++t.pos;
    if (entry < 0) {
        t.pause = -entry;
        return;
    }
    if (t.pose && entry < 10) {
        t.pose(entry);
        return;
    }
    const int16_t id = entry == 100 ? for100 : entry == 101 ? for101 : entry;
    FreeLIPS();
    ClearLIPS();
    LoadLIPS(id);
    t.lips = gLipsCount > 0;
    t.speaking = true;
    if (t.lips) {
        InitLipsPos(0);
        mouth(NextLipsPos(0));
    } else {
        SoundStart(id);
    }
}
