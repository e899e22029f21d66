// WSNDFILE: the two-channel mixer. Each pump either mixes both channels into
// the next free output buffer and queues it, or, while both buffers are
// queued, tops up the channels' rings; the device's done flags are polled,
// never waited for.
#include "wsndfile.h"

#include "lipsutil.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "waveutil.h"
#include "wresfile.h"

#include "formats/bytes.h"
#include "host/system/eventlog.h"

#include <algorithm>
#include <cstring>
#include <string>

// Plays 8-bit sound on two channels, music from a block in memory and an effect streamed from a
// resource file. sndPlay sets a channel's counters; after that, data moves when sndDoTimeSlice is
// called: sndLoadData fills the channel's ring, fillNext sums the rings into one of two
// alternating output buffers, and reap frees a buffer once played. sndInit has to come first,
// since it makes the buffers. The sm and QMXMusic functions are thin entries to these steps, and
// QMXMusicLoad supplies the block that music plays from.
int16_t sndAvailable;
uint8_t sndHeader[kWaveHeaderSize];
host::WaveHeader sndMixWaveHdr[2];
int16_t sndNextWaveHdrToFillIndex;
int16_t sndNextWaveHdrToPlayIndex;
host::WaveHeader* sndCurrentWaveHdr;
// sndLoadPos is where mixing next reads in the ring, and sndLoadSize is how many bytes wait from
// there, wrapping at the ring's end. sndNumLeftToRead counts bytes not yet in the ring,
// sndNumLeftToPlay those not yet mixed.
int32_t sndLoadPos[kSndChannels];
int32_t sndLoadSize[kSndChannels];
int32_t sndNumLeftToRead[kSndChannels];
int32_t sndNumLeftToPlay[kSndChannels];
int16_t sndStreamFIOHandle[kSndChannels];
// 1 means the channel is idle. sndPlay sets it to 0, and sndDoTimeSlice sets it back once the last
// buffer the channel was mixed into has played.
int16_t sndDoneStreaming[kSndChannels] = {1, 1};
host::WaveHeader* sndLastWaveHdr[kSndChannels];
uint8_t* gMusicData;
uint32_t gMusicSize;
int16_t gMusicID;
uint32_t gMusicPos;
int16_t gCurrSndID;

namespace {

constexpr uint32_t kRateField = 24;
constexpr uint32_t kSizeField = 40;
constexpr int16_t kMusicChannel = 1;
constexpr int16_t kEffectChannel = 0;

// Both output buffers in one block, the accumulator and the rings.
uint8_t* sndMixBuffer;
int16_t* sndTempBuffer;
uint8_t* sndLoadBuffer[kSndChannels];
// The user field of each output buffer: 1 queued, 0 free.
int16_t sndMixQueued[2];
bool sndDeviceOpen;
// A sound at another rate than the open device's was logged.
bool sndRateLogged;

host::WaveOutDevice& device()
{
    return host::waveOutDevice();
}

uint32_t headerField(uint32_t offset)
{
    return formats::readU32(formats::ByteView{sndHeader, sizeof sndHeader}, offset).value_or(0);
}

// The bytes a stream has left in its resource.
int32_t streamBytesLeft(int16_t stream)
{
    // A stream handle carries its slot in the low byte, offset by kResHandleBase. A slot that is
    // out of range, has no hFile or has hBuff set counts as holding nothing.
    const int slot = (stream & 0xFF) - kResHandleBase;
    if (slot < 0 || slot >= kResFileSlots || !gResFile[slot].hFile || gResFile[slot].hBuff)
        return 0;
    return std::max(0, gResFile[slot].hEnd - gResFile[slot].hSeek);
}

// The sound's size, limited to the bytes its resource holds after the header.
int32_t limitedSize(int64_t held)
{
    // The header's size is capped: a field of 5000 with 3000 bytes held gives 3000, and a negative
    // held gives 0.
    return int32_t(std::clamp<int64_t>(headerField(kSizeField), 0, std::max<int64_t>(0, held)));
}

void releaseStream(int16_t channel)
{
    // Music's handle is just the marker 1 from sndPlay, so it is cleared without a call to xClose.
    if (channel == kEffectChannel && sndStreamFIOHandle[channel])
        xClose(sndStreamFIOHandle[channel]);
    sndStreamFIOHandle[channel] = 0;
}

void noteRate()
{
    const uint32_t rate = headerField(kRateField);
    if (!sndDeviceOpen || sndRateLogged || rate == device().rate())
        return;
    sndRateLogged = true;
    host::logEvent("audio", "sound at " + std::to_string(rate) + " Hz plays at the device's " +
                                std::to_string(device().rate()) + " Hz");
}

// Step 4: the buffer played is given back once the other one is queued.
void reap()
{
    const int16_t current = sndCurrentWaveHdr == &sndMixWaveHdr[0] ? 0 : 1;
    // A finished buffer is kept until the other is queued. Otherwise the current pointer would
    // move on to a buffer not yet filled, whose done flag may still be set from sndInit or an
    // earlier block.
    if (sndCurrentWaveHdr && sndCurrentWaveHdr->isDone() && sndMixQueued[1 - current]) {
        sndCurrentWaveHdr->unprepare();
        sndMixQueued[current] = 0;
        sndCurrentWaveHdr = nullptr;
    }
    if (!sndCurrentWaveHdr) {
        sndCurrentWaveHdr = &sndMixWaveHdr[sndNextWaveHdrToPlayIndex];
        sndNextWaveHdrToPlayIndex = int16_t(1 - sndNextWaveHdrToPlayIndex);
    }
}

// Step 5: mixes both channels into the free buffer and queues it.
void fillNext()
{
    const int16_t index = sndNextWaveHdrToFillIndex;
    host::WaveHeader& header = sndMixWaveHdr[index];
    uint8_t* out = sndMixBuffer + index * kSndMixSize;
    int32_t length = 0;
    bool first = true;
    for (int16_t c = 0; c < kSndChannels; ++c) {
        if (sndNumLeftToPlay[c] <= 0 || !sndStreamFIOHandle[c])
            continue;
        int32_t n = std::min(sndNumLeftToPlay[c], kSndMixSize);
        sndNumLeftToPlay[c] -= n;
        // A starved channel loses the rest of this block.
        n = std::min(n, sndLoadSize[c]);
        // The data may wrap at the ring's end, so it is taken in two parts: with n 100 and 30
        // bytes before the end, 30 come from sndLoadPos and 70 from the start.
        const int32_t head = std::min(n, kSndRingSize - sndLoadPos[c]);
        const uint8_t* ring = sndLoadBuffer[c];
        if (first) {
            // The second channel may be longer and adds into the accumulator, so what this one
            // does not cover is cleared; otherwise values of the previous block would be mixed in.
            if (n < kSndMixSize)
                std::fill_n(sndTempBuffer, kSndMixSize, int16_t(0));
            waveCopy(sndTempBuffer, ring + sndLoadPos[c], head);
            waveCopy(sndTempBuffer + head, ring, n - head);
        } else {
            waveSum(sndTempBuffer, ring + sndLoadPos[c], head);
            waveSum(sndTempBuffer + head, ring, n - head);
        }
        first = false;
        sndLoadPos[c] = (sndLoadPos[c] + n) % kSndRingSize;
        sndLoadSize[c] -= n;
        sndLastWaveHdr[c] = &header;
        length = std::max(length, n);
    }
    waveClampAndCopy(out, sndTempBuffer, length);
    header.data = out;
    header.length = uint32_t(length);
    sndMixQueued[index] = 1;
    // Data and length are set before prepare, and prepare comes before write, the order a wave-out
    // device asks for.
    header.prepare();
    device().write(header);
    sndNextWaveHdrToFillIndex = int16_t(1 - index);
}

// In spite of the name, music goes on: this touches the effect channel alone.
void killAllSounds()
{
    sndStop(kEffectChannel);
}

} // namespace

int16_t sndInit()
{
    // sndInit returns 1 even without a device; sndAvailable is what stops sndPlay in that case.
    sndAvailable = device().deviceCount() > 0 ? 1 : 0;
    if (!sndMixBuffer)
        sndMixBuffer = new uint8_t[2 * kSndMixSize]();
    if (!sndTempBuffer)
        sndTempBuffer = new int16_t[kSndMixSize]();
    for (uint8_t*& ring : sndLoadBuffer)
        if (!ring)
            ring = new uint8_t[kSndRingSize]();
    for (int i = 0; i < 2; ++i) {
        sndMixWaveHdr[i].data = sndMixBuffer + i * kSndMixSize;
        sndMixWaveHdr[i].length = kSndMixSize;
        sndMixWaveHdr[i].clearFlags();
        sndMixWaveHdr[i].markDone();
        sndMixQueued[i] = 0;
    }
    sndNextWaveHdrToFillIndex = 0;
    sndNextWaveHdrToPlayIndex = 0;
    sndCurrentWaveHdr = nullptr;
    for (int16_t c = 0; c < kSndChannels; ++c) {
        sndLoadPos[c] = sndLoadSize[c] = sndNumLeftToRead[c] = sndNumLeftToPlay[c] = 0;
        sndStreamFIOHandle[c] = 0;
        sndDoneStreaming[c] = 1;
        sndLastWaveHdr[c] = nullptr;
    }
    sndDeviceOpen = false;
    return 1;
}

void sndTerm()
{
    // The device has to let go of the output buffers before they are freed. The pointers are then
    // nulled, so that later calls of sndPlay and sndDoTimeSlice stop at their sndMixBuffer test.
    sndCloseWave();
    delete[] sndTempBuffer;
    sndTempBuffer = nullptr;
    for (uint8_t*& ring : sndLoadBuffer) {
        delete[] ring;
        ring = nullptr;
    }
    delete[] sndMixBuffer;
    sndMixBuffer = nullptr;
    for (host::WaveHeader& header : sndMixWaveHdr)
        header.data = nullptr;
}

// Opens at the rate in sndHeader, that of the sound started last. 0 comes back both when the
// device was open already and when opening failed.
int16_t sndOpenWave()
{
    if (sndDeviceOpen)
        return 0;
    sndDeviceOpen = device().open(headerField(kRateField));
    sndRateLogged = false;
    return sndDeviceOpen ? 1 : 0;
}

// There are no wave-done messages to remove: the device only sets flags.
void sndCloseWave()
{
    if (!sndDeviceOpen)
        return;
    device().reset();
    for (int i = 0; i < 2; ++i) {
        sndMixWaveHdr[i].clearFlags();
        sndMixWaveHdr[i].markDone();
        sndMixQueued[i] = 0;
    }
    sndCurrentWaveHdr = nullptr;
    sndNextWaveHdrToFillIndex = 0;
    sndNextWaveHdrToPlayIndex = 0;
    for (host::WaveHeader*& last : sndLastWaveHdr)
        last = nullptr;
    device().close();
    sndDeviceOpen = false;
}

void sndPlay(int16_t number, int16_t channel)
{
    if (!gSoundFlag || !(sndAvailable & 1) || !sndMixBuffer)
        return;
    int32_t size = 0;
    // The number does not choose the music: what plays is the block QMXMusicLoad left in
    // gMusicData.
    if (channel == kMusicChannel) {
        // No music, or one too short for its header: nothing plays.
        if (!gMusicData || gMusicSize < uint32_t(kWaveHeaderSize))
            return;
        std::memcpy(sndHeader, gMusicData, kWaveHeaderSize);
        gMusicPos = kWaveHeaderSize;
        sndStreamFIOHandle[kMusicChannel] = 1;
        size = limitedSize(int64_t(gMusicSize) - kWaveHeaderSize);
    } else if (channel == kEffectChannel) {
        const SHELLBUILD& build = ShellBuild();
        const int16_t file = build.soundFile ? build.soundFile(number) : 0;
        const int16_t found = file ? xFindResource(file, number, "WAVE") : 0;
        const int16_t stream = found ? xAccessResource(file, found) : 0;
        if (!stream)
            return;
        const int32_t held = streamBytesLeft(stream);
        uint8_t header[kWaveHeaderSize];
        // Read into a local array first: if this fails, the effect now playing and sndHeader stay
        // as they were.
        if (xRead(stream, header, kWaveHeaderSize) != kWaveHeaderSize) {
            xClose(stream);
            return;
        }
        // The sound it replaces gives its stream back, so that replaced
        // effects do not use up the open-file slots.
        releaseStream(kEffectChannel);
        std::memcpy(sndHeader, header, kWaveHeaderSize);
        sndStreamFIOHandle[kEffectChannel] = stream;
        size = limitedSize(int64_t(held) - kWaveHeaderSize);
    } else {
        return;
    }
    noteRate();
    host::logEvent(channel == kMusicChannel ? "music" : "sound", std::to_string(number));
    sndNumLeftToPlay[channel] = sndNumLeftToRead[channel] = size;
    sndLoadSize[channel] = 0;
    sndLoadPos[channel] = 0;
    sndLastWaveHdr[channel] = nullptr;
    sndDoneStreaming[channel] = 0;
    if (channel == kEffectChannel && sndDoneStreaming[kMusicChannel]) {
        // The first block is mixed and queued at once, so that the effect is
        // heard without a frame's delay; the wait ends too when the sound
        // has nothing to play.
        while (sndLoadPos[kEffectChannel] == 0 && !sndDoneStreaming[kEffectChannel])
            sndDoTimeSlice();
        ResetTimer();
    }
}

// sndDoneStreaming is left alone: blocks already queued play out, and a later pump marks the
// channel idle when its last buffer is done. Until then sndIsThisPlaying still answers 1.
void sndStop(int16_t channel)
{
    if (channel < 0 || channel >= kSndChannels)
        return;
    sndNumLeftToPlay[channel] = sndNumLeftToRead[channel] = 0;
    sndLoadSize[channel] = sndLoadPos[channel] = 0;
    releaseStream(channel);
}

int16_t sndIsThisPlaying(int16_t channel)
{
    if (channel < 0 || channel >= kSndChannels)
        return 0;
    return sndDoneStreaming[channel] ? 0 : 1;
}

void sndLoadData(int16_t channel)
{
    if (sndNumLeftToRead[channel] <= 0 || !sndStreamFIOHandle[channel] || sndLoadSize[channel] >= kSndRingSize)
        return;
    int32_t n = std::min({kSndRingSize - sndLoadSize[channel], kSndMixSize, sndNumLeftToRead[channel]});
    // New bytes go behind those waiting. Both terms are below kSndRingSize, so one subtraction is
    // enough to wrap; in a ring of 100, position 80 with 30 waiting gives 10.
    int32_t w = sndLoadPos[channel] + sndLoadSize[channel];
    if (w >= kSndRingSize)
        w -= kSndRingSize;
    n = std::min(n, kSndRingSize - w);
    uint8_t* into = sndLoadBuffer[channel] + w;
    int32_t read = n;
    if (channel == kMusicChannel) {
        // Past the end of the block, or without one, nothing is read; the position test keeps the
        // unsigned subtraction from wrapping.
        read = int32_t(std::min<uint64_t>(uint64_t(n), gMusicData && gMusicPos < gMusicSize ? gMusicSize - gMusicPos : 0));
        if (read > 0)
            std::memcpy(into, gMusicData + gMusicPos, size_t(read));
        gMusicPos += uint32_t(read);
    } else {
        read = std::max(0, xRead(sndStreamFIOHandle[channel], into, n));
    }
    sndLoadSize[channel] += read;
    sndNumLeftToRead[channel] -= read;
    if (read < n) {
        // The source failed: the sound ends with what the ring holds.
        sndNumLeftToRead[channel] = 0;
        // With 5000 left to play and 1200 in the ring, 1200 remain, so the channel does not stay
        // active for bytes that will not come.
        sndNumLeftToPlay[channel] = std::min(sndNumLeftToPlay[channel], sndLoadSize[channel]);
    }
}

void sndDoTimeSlice()
{
    QMXTrace("sndDoTimeSlice");
    if (const SOUNDPLAYER* own = ShellBuild().soundPlayer; own && own->pump)
        own->pump();
    if (!sndMixBuffer)
        return;
    if (sndDeviceOpen)
        device().update();
    bool active = false;
    for (int16_t c = 0; c < kSndChannels; ++c) {
        if (sndDoneStreaming[c])
            continue;
        // The stream can go as soon as all is mixed, but the channel counts as playing until its
        // last buffer is done. A sound with nothing to play has no such buffer and ends here at
        // once.
        if (sndNumLeftToPlay[c] <= 0) {
            releaseStream(c);
            if (!sndLastWaveHdr[c] || sndLastWaveHdr[c]->isDone())
                sndDoneStreaming[c] = 1;
            continue;
        }
        active = true;
        if (sndLoadSize[c] == 0)
            sndLoadData(c);
    }
    if (!active)
        return;
    sndOpenWave();
    reap();
    if (!sndMixQueued[sndNextWaveHdrToFillIndex]) {
        fillNext();
    } else {
        sndLoadData(kEffectChannel);
        sndLoadData(kMusicChannel);
    }
}

int16_t smQuerySoundHardware()
{
    QMXTrace("smQuerySoundHardware");
    return 1;
}

void smInit()
{
    QMXTrace("smInit");
    sndInit();
}

void smEnd()
{
    QMXTrace("smEnd");
    killAllSounds();
    sndTerm();
}

void smKillAllSounds()
{
    QMXTrace("smKillAllSounds");
    killAllSounds();
}

int16_t smIsAnySFXPlaying()
{
    return sndIsThisPlaying(kEffectChannel);
}

void smLoadSFX(int16_t number)
{
    gCurrSndID = number;
}

void smUnloadSFX(int16_t number)
{
    sndStop(kEffectChannel);
    if (gCurrSndID == number)
        gCurrSndID = 0;
}

// Plays only when both a and b are 0; with other values the call does nothing.
void smPlaySFX(int16_t number, int16_t a, int16_t b)
{
    if (a == 0 && b == 0)
        sndPlay(number, kEffectChannel);
}

void QMXMusicLoad(int16_t number)
{
    // Frees the old block while gMusicID still names it.
    QMXMusicFree();
    gMusicID = number;
    uint32_t size = 0;
    gMusicData = static_cast<uint8_t*>(QMXLoadResource(number, "WAVE", &size));
    gMusicSize = gMusicData ? size : 0;
}

// The music channel stops first: it reads from the block given back.
void QMXMusicFree()
{
    if (gMusicData) {
        sndStop(kMusicChannel);
        QMXFreeResource(gMusicID, "WAVE");
    }
    gMusicData = nullptr;
    gMusicSize = 0;
    gMusicID = 0;
}

// Returns number whether or not anything started.
int16_t QMXMusicStart(int16_t number)
{
    sndPlay(number, kMusicChannel);
    return number;
}

void QMXMusicStop()
{
    sndStop(kMusicChannel);
}

// Stays 1 after QMXMusicStop until the last block with music in it has played.
int16_t QMXMusicIsPlaying()
{
    return sndIsThisPlaying(kMusicChannel);
}
