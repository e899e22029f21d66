// QVSOUND: the launcher's one-sound player on host's wave output.
#include "qvsound.h"

#include "qvres.h"

#include "lipsutil.h"
#include "wapplic.h"
#include "wresfile.h"
#include "wsndfile.h"

#include "formats/bytes.h"
#include "host/audio/device_count.h"
#include "host/audio/wavedevice.h"
#include "host/system/eventlog.h"

#include <algorithm>
#include <string>
#include <vector>

const SOUNDPLAYER kLauncherSoundPlayer = {qvSndPlay, qvSndStop, qvSndIsPlaying, qvSndPump};

namespace {

// Byte offsets in the canonical WAVE header, samples per second at 24 and the size of the sound
// data at 40. They hold only when a 16-byte format chunk is followed directly by the data chunk.
constexpr uint32_t kRateField = 24;
constexpr uint32_t kSizeField = 40;

uint8_t playBuffer[2][kPlayBufferSize];
host::WaveHeader playHeader[2];
// Written to the device and not yet given back.
bool queued[2];
// The millisecond count by which each queued buffer must be done; qvSndPump compares it with the
// clock.
uint32_t deadline[2];
// The buffer playing: the one queued first.
int16_t current;
bool deviceOpen;
bool hasDevice;
// Handle of the open WAVE resource, 0 when none is open. It can be closed while the last buffers
// still play.
int16_t stream;
// Bytes of the sound still to be read.
int32_t bytesLeft;
// Sound 23010, whole.
std::vector<uint8_t> wholeSound;
bool playing;

host::WaveOutDevice& device()
{
    return host::waveOutDevice();
}

// A stream on the WAVE resource in the first open file that holds it.
int16_t openSoundStream(int16_t number)
{
    for (int i = 0; i < resFileCount; ++i) {
        const int16_t file = resFileTable[i];
        const int16_t found = file ? xFindResource(file, number, "WAVE") : 0;
        if (found)
            return xAccessResource(file, found);
    }
    return 0;
}

// Reads up to count bytes of the sound; a short read means the resource
// has no more, whatever the header claimed.
int32_t readSound(uint8_t* into, int32_t count)
{
    // A failed read counts as 0 bytes, and any short read sets bytesLeft to 0. If the header
    // claims 100000 bytes and the resource holds 50000, the first read gives 40960, the second
    // gives 9040 of the 40960 wanted, and the sound ends there.
    const int32_t want = std::min(count, bytesLeft);
    const int32_t got = want > 0 ? std::max(0, xRead(stream, into, want)) : 0;
    bytesLeft = got < want ? 0 : bytesLeft - got;
    return got;
}

// Only the pointer is stored, so data must stay in place until its header is done or qvSndStop has
// closed the device.
void queue(int16_t index, uint8_t* data, int32_t length)
{
    host::WaveHeader& header = playHeader[index];
    header.data = data;
    header.length = uint32_t(length);
    header.clearFlags();
    header.prepare();
    queued[index] = true;
    deadline[index] = timerGetMilliSecondCount() + kPlayDeadlineMs;
    device().write(header);
}

// Sound 23010 in one buffer.
int32_t readWholeSound()
{
    uint8_t block[kPlayBufferSize];
    // This ends even when the resource is shorter than its header says, because readSound then
    // sets bytesLeft to 0.
    while (bytesLeft > 0) {
        const int32_t got = readSound(block, kPlayBufferSize);
        wholeSound.insert(wholeSound.end(), block, block + got);
    }
    return int32_t(wholeSound.size());
}

bool playedOut(int16_t index)
{
    return !queued[index] || playHeader[index].isDone();
}

} // namespace

void qvSndInit()
{
    qvSndStop();
    hasDevice = host::waveOutGetNumDevs() > 0;
    gSoundFlag = hasDevice ? 1 : 0;
}

void qvSndTerm()
{
    qvSndStop();
}

void qvSndPlay(int16_t number)
{
    // Comes before the checks, so asking for a sound that cannot play still silences the one
    // playing.
    qvSndStop();
    if (!gSoundFlag || !hasDevice)
        return;
    stream = openSoundStream(number);
    if (!stream)
        return;
    uint8_t header[kWaveHeaderSize];
    if (xRead(stream, header, kWaveHeaderSize) != kWaveHeaderSize) {
        qvSndStop();
        return;
    }
    const formats::ByteView view{header, sizeof header};
    const uint32_t rate = formats::readU32(view, kRateField).value_or(0);
    // Capped before the cast: a size of 0xFFFFFFFF becomes 2147483647 instead of -1, which would
    // read as nothing left.
    bytesLeft = int32_t(std::min<uint32_t>(formats::readU32(view, kSizeField).value_or(0), INT32_MAX));
    deviceOpen = device().open(rate);
    if (!deviceOpen) {
        qvSndStop();
        return;
    }
    current = 0;
    const bool whole = number == kWholeSound;
    const int32_t length = whole ? readWholeSound() : readSound(playBuffer[0], kPlayBufferSize);
    if (length == 0) {
        qvSndStop();
        return;
    }
    // Only buffer 0 is queued here; the first pump fills the other one. wholeSound has finished
    // growing by now, so its data pointer stays valid.
    queue(0, whole ? wholeSound.data() : playBuffer[0], length);
    playing = true;
    host::logEvent("sound", std::to_string(number));
}

void qvSndStop()
{
    // The device only sets done flags: there are no wave-done messages to
    // remove.
    if (deviceOpen) {
        // The device is reset and closed before the headers are unprepared and wholeSound is
        // released, since it may still be playing from them.
        device().reset();
        device().close();
        deviceOpen = false;
    }
    for (int i = 0; i < 2; ++i) {
        playHeader[i].unprepare();
        playHeader[i].clearFlags();
        queued[i] = false;
    }
    if (stream)
        xClose(stream);
    stream = 0;
    bytesLeft = 0;
    // The swap gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(wholeSound);
    playing = false;
}

int16_t qvSndIsPlaying()
{
    return playing ? 1 : 0;
}

void qvSndPump()
{
    if (!playing)
        return;
    device().update();
    const int16_t other = int16_t(1 - current);
    // The turn passes only when the other buffer is already queued. If it is not, current stays
    // put, the other is refilled below and the next pump switches.
    if (queued[current] && playHeader[current].isDone() && queued[other]) {
        playHeader[current].unprepare();
        queued[current] = false;
        current = other;
    }
    const int16_t next = int16_t(1 - current);
    if (!queued[next] && bytesLeft > 0) {
        const int32_t length = readSound(playBuffer[next], kPlayBufferSize);
        if (length > 0)
            queue(next, playBuffer[next], length);
    }
    if (bytesLeft == 0 && stream) {
        xClose(stream);
        stream = 0;
    }
    // Judged after the refill, so a buffer queued a moment ago keeps the sound alive.
    const bool over = playedOut(current) && playedOut(next);
    // The signed difference survives the wrap of the counter: at 0xFFFFFFF0 a deadline of 0x10
    // gives -32, which is not late.
    const bool late = queued[current] && int32_t(timerGetMilliSecondCount() - deadline[current]) > 0;
    if (over || late)
        qvSndStop();
}
