// The mixer's ring of output buffers and the device it feeds: set-up,
// settings, opening and resetting.
#include "omsndout_state.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/system/clock.h"
#include "omapp.h"
#include "omlink.h"
#include "omlist.h"
#include "ommodule.h"
#include "omsound.h"
#include "omwave.h"

namespace omsndout {

// Leaked on purpose: sounds deleted by static destructors still find it.
MixerState& mixer()
{
    static MixerState& state = *new MixerState();
    return state;
}

// Wraps round the ring: with 16 buffers, 15 is followed by 0.
int32_t nextIndex(int32_t index)
{
    return (index + 1) % mixer().bufferCount;
}

// Buffers from the read index to `index`.
int32_t distanceFromRead(int32_t index)
{
    const int32_t count = mixer().bufferCount;
    // Adding count keeps the dividend from going negative once the ring has wrapped: read index 14
    // and index 2 of 16 buffers give (2 - 14 + 16) % 16 = 4.
    return (index - mixer().readIndex + count) % count;
}

} // namespace omsndout

using namespace omsndout;

namespace {

// The sound module: closing the device is its clean-up.
OMModule gSoundModule(nullptr, &OMSound::closeDevice);

void runPump(OMLinkArgument)
{
    OMWaveMixer::pump();
}

bool isSameHook(OMIdleHook* hook, OMIdleHook* wanted)
{
    return hook == wanted;
}

} // namespace

// ---- set-up, settings, device -------------------------------------------

void OMWaveMixer::soundCreated()
{
    // The first sound sets the ring up and the last one to go tears it down, so each call here
    // needs one matching soundDeleted.
    if (mixer().soundCount++ == 0)
        setUp();
}

void OMWaveMixer::soundDeleted()
{
    if (--mixer().soundCount == 0)
        tearDown();
}

// Guard slots are set to null, not erased, because a Guard finds its sounds by position and
// erasing would shift them. The feeding, draining and paused lists are not touched here, so the
// sound must already be out of them.
void OMWaveMixer::forget(OMWaveSound* sound)
{
    MixerState& m = mixer();
    std::replace(m.guards.begin(), m.guards.end(), sound, static_cast<OMWaveSound*>(nullptr));
    if (m.readAheadCursor == sound)
        m.readAheadCursor = nullptr;
}

// The sizes are taken from the settings as they are now, which is why setBufferCount does nothing
// once a sound exists.
void OMWaveMixer::setUp()
{
    MixerState& m = mixer();
    m.readIndex = -1;
    m.writeIndex = -1;
    m.buffers = std::make_unique<OMWaveBuffer[]>(static_cast<size_t>(m.bufferCount));
    m.memory = std::make_unique<uint8_t[]>(static_cast<size_t>(m.bufferCount) * m.bufferSize);
    m.accumulator = std::make_unique<int16_t[]>(static_cast<size_t>(m.bufferSize));
    for (int32_t i = 0; i < m.bufferCount; ++i) {
        m.buffers[i].contributions.reserve(8);
        m.buffers[i].header.data = bufferMemory(i);
        m.buffers[i].header.length = static_cast<uint32_t>(m.bufferSize);
    }
    m.live = true;
    m.abort = false;
    m.underrunCountdown = 0;
    m.pumpHook = std::make_unique<OMIdleHook>(OMFunctionLink(&runPump, 0), 0);
    hookPump();
}

void OMWaveMixer::tearDown()
{
    MixerState& m = mixer();
    // The device must hold no pointer into the memory about to go.
    if (m.deviceUsed && host::waveOutDeviceChosen())
        device().reset();
    m.pumpHook.reset();
    // A sound's callback may lead here from inside reapOldest. The abort flag makes that method
    // return before it touches the freed ring, and the cleared live flag ends the loops in pump.
    m.live = false;
    m.abort = true;
    m.readIndex = -1;
    m.writeIndex = -1;
    m.feeding.clear();
    m.draining.clear();
    m.paused.clear();
    m.buffers.reset();
    m.memory.reset();
    m.accumulator.reset();
}

// Called by setUp and again when a sound starts, since there may be no OMApp yet when the first
// sound is created. The find keeps the hook from being added twice.
void OMWaveMixer::hookPump()
{
    MixerState& m = mixer();
    OMApp* app = OMApp::getApp();
    if (!app || !m.pumpHook)
        return;
    if (!app->getIdleHooks().find(&isSameHook, m.pumpHook.get()))
        app->addIdleHook(m.pumpHook.get());
}

// Records that the device was asked for. tearDown and closeDevice test that flag first, so that
// cleaning up does not itself ask for a device nobody used.
host::WaveOutDevice& OMWaveMixer::device()
{
    mixer().deviceUsed = true;
    return host::waveOutDevice();
}

uint8_t* OMWaveMixer::bufferMemory(int32_t index)
{
    // All buffers share one allocation: with 1024-byte buffers, buffer 3 starts at byte 3072.
    return mixer().memory.get() + static_cast<size_t>(index) * mixer().bufferSize;
}

int32_t OMWaveMixer::bufferSize() { return mixer().bufferSize; }
int32_t OMWaveMixer::bufferCount() { return mixer().bufferCount; }
bool OMWaveMixer::keepOpen() { return mixer().keepOpen; }
uint32_t OMWaveMixer::reapedCount() { return mixer().reaped; }

bool OMWaveMixer::isActive(const OMWaveSound* sound)
{
    return contains(mixer().feeding, sound) || contains(mixer().draining, sound);
}

bool OMWaveMixer::anyActive()
{
    return !mixer().feeding.empty() || !mixer().draining.empty();
}

bool OMWaveMixer::anyActiveOrPaused()
{
    return anyActive() || !mixer().paused.empty();
}

// Reset, unprepare every buffer, close.
void OMWaveMixer::closeOpenDevice()
{
    MixerState& m = mixer();
    host::WaveOutDevice& out = device();
    // Windows wave output refuses to unprepare a header it still has queued, so the reset comes
    // before the unprepare loop and the close comes last.
    out.reset();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i)
            m.buffers[i].header.unprepare();
    }
    out.close();
}

// A device already open at this rate is kept as it is. For another rate it is closed and opened
// again, which takes back whatever was queued.
bool OMWaveMixer::openAt(uint32_t rate)
{
    host::WaveOutDevice& out = device();
    if (out.isOpen() && out.rate() == rate)
        return true;
    if (out.isOpen())
        closeOpenDevice();
    return out.open(rate);
}

// The device stops and every buffer comes back free; nothing is queued.
void OMWaveMixer::resetMixer()
{
    MixerState& m = mixer();
    device().reset();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i) {
            OMWaveBuffer& buffer = m.buffers[i];
            buffer.header.clearFlags();
            // The start, end and resume events still waiting are dropped here without being fired.
            buffer.contributions.clear();
            buffer.starters.clear();
            buffer.enders.clear();
            buffer.resumers.clear();
        }
    }
    m.readIndex = -1;
    m.writeIndex = -1;
    // reapOldest clears this flag on entry and tests it after its callbacks, so a reset made
    // within a callback stops it from going on with the old read index.
    m.abort = true;
}
