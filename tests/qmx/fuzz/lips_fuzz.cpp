// libFuzzer target: lip-sync tracks on any bytes, loaded into the track
// buffer as many times as it holds and then played to their end. A track
// whose count passes its bytes is not loaded; nothing may be read outside
// the resource or the buffer, and every track ends.
#include "lipsutil.h"
#include "qmxhooks.h"
#include "resutil.h"
#include "wapplic.h"
#include "wsndfile.h"

#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The resource the cache serves, alone in memory of its own size.
std::vector<uint8_t>* gBlock;
int gUses;
bool gPlaying;

} // namespace

// What lipsutil needs of the cache, the mixer and the program.
void* QMXLoadResource(int16_t, const char*, uint32_t* size)
{
    if (gBlock->empty())
        return nullptr;
    ++gUses;
    *size = uint32_t(gBlock->size());
    return gBlock->data();
}

void QMXFreeResource(int16_t, const char*)
{
    --gUses;
}

// As the cache's check: every resource is held (the load answers for it).
bool QMXResourceHeld(const char*, int16_t)
{
    return true;
}

void sndStop(int16_t) {}
void smUnloadSFX(int16_t) {}
void smPlaySFX(int16_t, int16_t, int16_t)
{
    gPlaying = true;
}
int16_t smIsAnySFXPlaying()
{
    return gPlaying ? 1 : 0;
}
void QMXMusicStop() {}
void MarkPlayerRec() {}
QMXPROC gKeyboardHandler;
USER_INFO* gUser;
int16_t gEventCode;

const SHELLBUILD& ShellBuild()
{
    static SHELLBUILD build{};
    return build;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    gBlock = &block;
    gUses = 0;
    gPlaying = false;
    SetupLIPS();
    for (int16_t number : {1, -2, -3, 4, 5, 6})
        LoadLIPS(number);
    check(gUses == 0);
    check(gLipsCount <= kMaxLipsTracks && gLipsSize <= kLipsBufferSize);
    for (int16_t track = 0; track < gLipsCount; ++track) {
        InitLipsPos(track);
        int calls = 0;
        while (NextLipsPos(track) != -1)
            check(++calls <= 65536);
    }
    FreeLIPS();
    ClearLIPS();
    return 0;
}
