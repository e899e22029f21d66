// A host's talk list, one step a frame.
#include "hosttalk.h"

#include "lipsutil.h"

namespace {

// The speech in progress and the pause: true while either holds the list.
bool busy(HostTalk& t, TalkMouth mouth)
{
    if (t.speaking) {
        const int16_t m = t.lips ? NextLipsPos(0) : -1;
        if (m >= 0) {
            mouth(m);
            return true;
        }
        if (SoundTest())
            return true;
        t.speaking = false;
        mouth(0);
    }
    if (t.pause > 0) {
        --t.pause;
        return true;
    }
    return false;
}

// The next entry, or 0 at the end (the list is then done); a pause is
// taken here.
int16_t next(HostTalk& t)
{
    const int16_t entry = t.list[t.pos];
    if (entry == 0) {
        t.list = nullptr;
        return 0;
    }
    ++t.pos;
    if (entry < 0) {
        t.pause = -entry;
        return 0;
    }
    return entry;
}

void say(HostTalk& t, TalkMouth mouth, int16_t id)
{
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

} // namespace

void StepHostTalk(HostTalk& t, TalkMouth mouth, int16_t for100, int16_t for101)
{
    if (!t.list || busy(t, mouth))
        return;
    const int16_t entry = next(t);
    if (entry <= 0)
        return;
    if (t.pose && entry < 10) {
        t.pose(entry);
        return;
    }
    say(t, mouth, entry == 100 ? for100 : entry == 101 ? for101 : entry);
}

void StepActivityTalk(HostTalk& t, TalkMouth mouth, const ActivityTalkHook& hook)
{
    if (!t.list || busy(t, mouth))
        return;
    if (hook.waiting && hook.waiting())
        return;
    const int16_t entry = next(t);
    if (entry <= 0)
        return;
    const bool code = entry <= 10 || (entry >= 100 && entry <= 199);
    const int16_t id = code ? (hook.code ? hook.code(entry) : int16_t(0)) : entry;
    if (id > 0)
        say(t, mouth, id);
}
