// LIPSUTIL: lip-sync tracks, the sound list and the sound switch.
#include "lipsutil.h"

#include "qmxhooks.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "wapplic.h"
#include "wsndfile.h"

#include "formats/bytes.h"
#include "host/system/eventlog.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Keeps lip-sync tracks packed end to end in one buffer, beside a list of sound numbers, and steps
// through a track's records one call at a time. LoadLIPS copies a track in and queues its sound;
// NextLipsPos starts that sound on the first call, then advances until the count runs out.
// FreeLIPS empties both lists but keeps the buffer for the next load. SoundStart, SoundStop and
// SoundTest go to the program's own player when ShellBuild() supplies one, and otherwise work on
// the lists here.
int16_t gSoundFlag = 1;
uint8_t* gLipsBuff;
int16_t gLipsSize;
int16_t gLipsCount;
int16_t gLipsList[kMaxLipsTracks];
uint8_t* gLipsPtr[kMaxLipsTracks];
// The one-based number of the next record, so 1 also means not yet started; 0 marks a track that
// has run out.
int16_t gLipsPos[kMaxLipsTracks];
int16_t gFrameCount;
int16_t gFrameIndx;
int16_t gSndList[kMaxSounds];
int16_t gSndCount;

namespace {

constexpr uint32_t kCountField = 4;
constexpr int kMaxEffectPairs = 99;
constexpr int16_t kEffectChannel = 0;

// A track's count, read from its copy.
uint16_t trackCount(int16_t track)
{
    return formats::readU16(formats::ByteView{gLipsPtr[track], size_t(kLipsHeaderSize)}, kCountField).value_or(0);
}

bool trackExists(int16_t track)
{
    return track >= 0 && track < gLipsCount && gLipsPtr[track];
}

const SOUNDPLAYER* player()
{
    return ShellBuild().soundPlayer;
}

} // namespace

void SetupLIPS()
{
    QMXTrace("SetupLIPS");
    if (!gLipsBuff)
        gLipsBuff = new uint8_t[kLipsBufferSize]();
    gLipsSize = 0;
    gLipsCount = 0;
}

void ClearLIPS()
{
    QMXTrace("ClearLIPS");
    delete[] gLipsBuff;
    gLipsBuff = nullptr;
    gLipsSize = 0;
    // gLipsPtr still holds the old addresses here; the zero count makes trackExists refuse them.
    gLipsCount = 0;
}

void LoadLIPS(int16_t number)
{
    if (!gLipsBuff)
        gLipsBuff = new uint8_t[kLipsBufferSize]();
    if (gLipsCount >= kMaxLipsTracks)
        return;
    // A negative number picks its type by how many tracks are already loaded: -7 as the second
    // track asks for LIP2 number 7.
    const char* type = number >= 0 ? "LIPS" : gLipsCount == 1 ? "LIP2" : "LIP3";
    const int16_t id = int16_t(std::abs(int32_t(number)));
    // A track no data file holds is ignored, as a missing font is: the load
    // would end the program.
    if (!QMXResourceHeld(type, id))
        return;
    uint32_t size = 0;
    const auto* data = static_cast<const uint8_t*>(QMXLoadResource(id, type, &size));
    if (!data)
        return;
    // The track is copied only when the resource holds every record its
    // count claims, and when it fits.
    const auto count = formats::readU16(formats::ByteView{data, size}, kCountField);
    // The count is one more than the number of records: a count of 5 copies 4 * kLipsSyncSize + 12
    // bytes.
    const int32_t copy = count ? (int32_t(*count) - 1) * kLipsSyncSize + 12 : 0;
    if (!count || uint32_t(copy) > size || gLipsSize + copy > kLipsBufferSize) {
        QMXFreeResource(id, type);
        return;
    }
    std::memcpy(gLipsBuff + gLipsSize, data, size_t(copy));
    QMXFreeResource(id, type);
    // The sign is kept because NextLipsPos starts a sound only for a number above zero.
    gLipsList[gLipsCount] = number;
    gLipsPtr[gLipsCount] = gLipsBuff + gLipsSize;
    gLipsPos[gLipsCount] = 1;
    gLipsSize = int16_t(gLipsSize + copy);
    ++gLipsCount;
    host::logEvent("lips", std::to_string(number));
    if (number > 0)
        LoadSound(number);
}

void InitLipsPos(int16_t track)
{
    if (!trackExists(track))
        return;
    gLipsPos[track] = 1;
    gFrameCount = int16_t(trackCount(track));
}

// Returns the low-byte-first word that opens the next record, 0 on the call that finds no more
// records, and -1 when the track is absent, finished or silent. With a count of 3 and the sound
// still playing, the calls give record 1, record 2, 0, then -1.
int16_t NextLipsPos(int16_t track)
{
    if (!trackExists(track) || gLipsPos[track] == 0)
        return -1;
    // The first call on a positive track skips SoundTest, since it starts the sound itself. Other
    // calls need a sound already playing, and a refused call leaves the position where it was.
    if (gLipsPos[track] == 1 && gLipsList[track] > 0) {
        sndStop(kEffectChannel);
        // The track's index serves as the index in gSndList, so both lists must have been filled
        // in the same order.
        xPlaySound(track);
    } else if (SoundTest() == 0) {
        return -1;
    }
    const int32_t count = trackCount(track);
    const int16_t pos = gLipsPos[track];
    gFrameIndx = pos;
    if (pos < count) {
        const uint8_t* sync = gLipsPtr[track] + kLipsHeaderSize + (pos - 1) * kLipsSyncSize;
        gLipsPos[track] = int16_t(pos + 1);
        return int16_t(sync[0] | sync[1] << 8);
    }
    gLipsPos[track] = 0;
    return 0;
}

void FreeLIPS()
{
    sndStop(kEffectChannel);
    FreeSounds();
    gLipsCount = 0;
    gLipsSize = 0;
    for (int i = 0; i < kMaxLipsTracks; ++i) {
        gLipsList[i] = 0;
        gLipsPtr[i] = nullptr;
        gLipsPos[i] = 0;
    }
}

void FreeSounds()
{
    sndStop(kEffectChannel);
    while (gSndCount > 0)
        smUnloadSFX(gSndList[--gSndCount]);
}

void LoadSound(int16_t number)
{
    if (gSndCount < kMaxSounds)
        gSndList[gSndCount++] = number;
}

void xPlaySound(int16_t index)
{
    if (index >= 0 && index < gSndCount)
        smPlaySFX(gSndList[index], 0, 0);
}

void SoundStart(int16_t number)
{
    if (const SOUNDPLAYER* own = player()) {
        own->start(number);
        return;
    }
    // This drops the loaded lip tracks too. It empties the sound list so that the new number lands
    // at index 0, the one played below.
    FreeLIPS();
    LoadSound(number);
    xPlaySound(0);
}

void SoundStop()
{
    QMXTrace("SoundStop");
    if (const SOUNDPLAYER* own = player()) {
        own->stop();
        return;
    }
    FreeLIPS();
}

int16_t SoundTest()
{
    if (const SOUNDPLAYER* own = player())
        return own->test();
    return smIsAnySFXPlaying() && gSndCount > 0 ? 1 : 0;
}

// The table holds pairs of key and sound, ended by a key of 0, so key 0 itself never matches. With
// {5, 20, 9, 31, 0}, key 9 starts sound 31.
void sndEffect(const int16_t* table, int16_t key)
{
    if (!table)
        return;
    for (int i = 0; i < kMaxEffectPairs && table[2 * i] != 0; ++i) {
        if (table[2 * i] == key) {
            SoundStart(table[2 * i + 1]);
            return;
        }
    }
}

void SoundToggle()
{
    QMXTrace("SoundToggle");
    const SHELLBUILD& build = ShellBuild();
    gSoundFlag = int16_t(1 - gSoundFlag);
    if (gSoundFlag == 0) {
        QMXMusicStop();
        SoundStop();
        // The confirmation is heard with the switch on for this call only.
        gSoundFlag = 1;
        SoundStart(build.soundOffSound);
        gSoundFlag = 0;
    }
    if (build.soundInPlayerRecord && gUser) {
        gUser->sound = gSoundFlag;
        MarkPlayerRec();
    }
    if (gKeyboardHandler) {
        const int16_t event = gEventCode;
        // The handler runs with the event code at -1, and the caller's code is put back
        // afterwards.
        gEventCode = -1;
        gKeyboardHandler();
        gEventCode = event;
    }
}
