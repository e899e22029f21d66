// The mixer: the ring of output buffers, mixing, the pump and the events it
// fires as buffers reach the device and come back played.
#include "omsndout.h"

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

namespace {

struct MixerState {
    // Settings, changeable only while no OMWaveSound exists.
    int32_t bufferSize = 1024;
    int32_t bufferCount = 16;
    int32_t lowMark = 4;
    int32_t prefillCount = 6;

    // Allocated once for the life of the mixer.
    std::unique_ptr<OMWaveBuffer[]> buffers;
    std::unique_ptr<uint8_t[]> memory;
    std::unique_ptr<int16_t[]> accumulator;
    bool live = false;

    // Oldest queued and newest written buffer, -1 when none is queued.
    int32_t readIndex = -1;
    int32_t writeIndex = -1;
    bool keepOpen = false;
    // Active sounds that still have data to queue, active sounds whose data
    // is all queued, and paused sounds.
    std::vector<OMWaveSound*> feeding;
    std::vector<OMWaveSound*> draining;
    std::vector<OMWaveSound*> paused;
    std::vector<OMWaveSound*> feedScratch;
    OMList<OMLink> timingListeners;
    // Sounds whose callbacks are running; a deleted sound's slots become null.
    std::vector<OMWaveSound*> guards;
    bool devicePaused = false;
    uint32_t pausedAt = 0;
    int32_t underrunCountdown = 0;
    uint32_t lastWriteTime = 0;
    const OMWaveSound* readAheadCursor = nullptr;
    int32_t soundCount = 0;
    std::unique_ptr<OMIdleHook> pumpHook;
    // Set by a reset of the mixer: whoever is walking a buffer stops.
    bool abort = false;
    uint32_t reaped = 0;
    // The device has been asked for: only then is there one to close.
    bool deviceUsed = false;
};

// Leaked on purpose: sounds deleted by static destructors still find it.
MixerState& mixer()
{
    static MixerState& state = *new MixerState();
    return state;
}

// The sound module: closing the device is its clean-up.
OMModule gSoundModule(nullptr, &OMSound::closeDevice);

template <class T>
bool contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
bool removeAllOf(std::vector<T*>& list, const T* item)
{
    const auto end = std::remove(list.begin(), list.end(), item);
    const bool found = end != list.end();
    list.erase(end, list.end());
    return found;
}

int32_t nextIndex(int32_t index)
{
    return (index + 1) % mixer().bufferCount;
}

// Buffers from the read index to `index`.
int32_t distanceFromRead(int32_t index)
{
    const int32_t count = mixer().bufferCount;
    return (index - mixer().readIndex + count) % count;
}

// Keeps a set of sounds in the callback guards while events fire; a sound
// deleted meanwhile reads as null.
class Guard {
public:
    Guard() : base_(mixer().guards.size()) {}
    explicit Guard(OMWaveSound* sound) : Guard() { add(sound); }
    ~Guard() { mixer().guards.resize(base_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    void add(OMWaveSound* sound) { mixer().guards.push_back(sound); }
    size_t size() const { return mixer().guards.size() - base_; }
    OMWaveSound* at(size_t i) const { return mixer().guards[base_ + i]; }
    bool alive() const { return at(0) != nullptr; }

private:
    size_t base_;
};

void fireListener(OMLink* listener, OMLinkArgument milliseconds)
{
    listener->fire(milliseconds);
}

void runPump(OMLinkArgument)
{
    OMWaveMixer::pump();
}

bool isSameHook(OMIdleHook* hook, OMIdleHook* wanted)
{
    return hook == wanted;
}

inline uint8_t clampSample(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// A block into a buffer on its own: copied at volume 100, else mapped.
void mapBlock(uint8_t* out, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume)
{
    if (volume == 100 || !table) {
        std::memcpy(out, entry.data, static_cast<size_t>(entry.count));
        return;
    }
    for (int32_t i = 0; i < entry.count; ++i)
        out[i] = table[entry.data[i]];
}

void accumulateBlock(int16_t* accumulator, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume)
{
    if (volume == 0)
        return;
    const uint8_t* data = entry.data;
    if (volume == 100 || !table) {
        for (int32_t i = 0; i < entry.count; ++i)
            accumulator[i] = static_cast<int16_t>(accumulator[i] + data[i] - 128);
        return;
    }
    for (int32_t i = 0; i < entry.count; ++i)
        accumulator[i] = static_cast<int16_t>(accumulator[i] + table[data[i]] - 128);
}

// A block added into a buffer that is already queued.
void addBlock(uint8_t* out, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume)
{
    const uint8_t* data = entry.data;
    if (volume == 100 || !table) {
        for (int32_t i = 0; i < entry.count; ++i)
            out[i] = clampSample(out[i] + data[i] - 128);
        return;
    }
    for (int32_t i = 0; i < entry.count; ++i)
        out[i] = clampSample(out[i] + table[data[i]] - 128);
}

} // namespace

// ---- set-up, settings, device -------------------------------------------

void OMWaveMixer::soundCreated()
{
    if (mixer().soundCount++ == 0)
        setUp();
}

void OMWaveMixer::soundDeleted()
{
    if (--mixer().soundCount == 0)
        tearDown();
}

void OMWaveMixer::forget(OMWaveSound* sound)
{
    MixerState& m = mixer();
    std::replace(m.guards.begin(), m.guards.end(), sound, static_cast<OMWaveSound*>(nullptr));
    if (m.readAheadCursor == sound)
        m.readAheadCursor = nullptr;
}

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

void OMWaveMixer::hookPump()
{
    MixerState& m = mixer();
    OMApp* app = OMApp::getApp();
    if (!app || !m.pumpHook)
        return;
    if (!app->getIdleHooks().find(&isSameHook, m.pumpHook.get()))
        app->addIdleHook(m.pumpHook.get());
}

host::WaveOutDevice& OMWaveMixer::device()
{
    mixer().deviceUsed = true;
    return host::waveOutDevice();
}

uint8_t* OMWaveMixer::bufferMemory(int32_t index)
{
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
    out.reset();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i)
            m.buffers[i].header.unprepare();
    }
    out.close();
}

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
            buffer.contributions.clear();
            buffer.starters.clear();
            buffer.enders.clear();
            buffer.resumers.clear();
        }
    }
    m.readIndex = -1;
    m.writeIndex = -1;
    m.abort = true;
}

// ---- mixing --------------------------------------------------------------

// Takes the sound's next block for the buffer: records its queue entry and
// the pass's start and end, and rewinds or retires the sound at its end.
OMWaveQueueEntry& OMWaveMixer::takeBlock(OMWaveSound* sound, OMWaveBuffer& buffer)
{
    MixerState& m = mixer();
    const int32_t count = std::min(m.bufferSize, sound->endOffset_ - sound->currentOffset_ + 1);
    const int32_t slot = sound->lastEntry_ < 0 ? 0 : (sound->lastEntry_ + 1) % m.bufferCount;
    OMWaveQueueEntry& entry = sound->entries_[slot];
    entry.bytesPlayed = sound->bytesPlayed_;
    entry.currentOffset = sound->currentOffset_;
    entry.playsDone = sound->playsDone_;
    entry.preloadUsed = sound->preloadUsed_;
    entry.readAheadUse = sound->readAheadUse_;
    entry.sound = sound;
    if (sound->currentOffset_ == sound->startOffset_)
        buffer.starters.push_back(sound);
    if (sound->resumePending_) {
        buffer.resumers.push_back(sound);
        sound->resumePending_ = false;
    }
    int32_t available = 0;
    entry.data = sound->nextBlock(available);
    entry.count = entry.data ? std::clamp(available, 0, count) : 0;
    sound->currentOffset_ += count;
    buffer.contributions.push_back(&entry);
    sound->lastEntry_ = slot;
    if (sound->firstEntry_ < 0)
        sound->firstEntry_ = slot;

    if (sound->currentOffset_ > sound->endOffset_) {
        buffer.enders.push_back(sound);
        ++sound->playsDone_;
        if (sound->repeat_ == -1 || sound->playsDone_ < sound->repeat_) {
            sound->rewind();
        } else {
            removeAllOf(m.feeding, sound);
            m.draining.push_back(sound);
        }
    }
    return entry;
}

// The buffer's bytes from its contributions; the tail past the longest
// block is silence.
void OMWaveMixer::render(OMWaveBuffer& buffer, uint8_t* out)
{
    MixerState& m = mixer();
    int32_t longest = 0;
    if (buffer.contributions.size() == 1) {
        const OMWaveQueueEntry& entry = *buffer.contributions.front();
        mapBlock(out, entry, entry.sound->volumeTable_.get(), entry.sound->volume_);
        longest = entry.count;
    } else if (!buffer.contributions.empty()) {
        int16_t* accumulator = m.accumulator.get();
        std::fill(accumulator, accumulator + m.bufferSize, static_cast<int16_t>(0));
        for (const OMWaveQueueEntry* entry : buffer.contributions) {
            accumulateBlock(accumulator, *entry, entry->sound->volumeTable_.get(), entry->sound->volume_);
            longest = std::max(longest, entry->count);
        }
        for (int32_t i = 0; i < longest; ++i)
            out[i] = clampSample(accumulator[i] + 128);
    }
    std::memset(out + longest, 128, static_cast<size_t>(m.bufferSize - longest));
}

// Writes the buffer after the write index from every feeding sound.
void OMWaveMixer::feed()
{
    MixerState& m = mixer();
    const int32_t previous = m.writeIndex;
    if (m.writeIndex < 0) {
        m.writeIndex = 0;
        m.underrunCountdown = 0;
    } else {
        m.writeIndex = nextIndex(m.writeIndex);
    }
    OMWaveBuffer& buffer = m.buffers[m.writeIndex];
    m.feedScratch.assign(m.feeding.begin(), m.feeding.end());
    for (OMWaveSound* sound : m.feedScratch) {
        if (!sound->paused_)
            takeBlock(sound, buffer);
    }
    uint8_t* out = bufferMemory(m.writeIndex);
    render(buffer, out);

    // The output ran dry when the buffer before this one had already played.
    const uint32_t now = host::clock().milliseconds();
    bool underrun = false;
    int64_t gap = 0;
    if (m.underrunCountdown == 0 && previous >= 0 && m.buffers[previous].header.isDone()) {
        underrun = true;
        m.underrunCountdown = m.prefillCount - 1;
        const uint32_t rate = std::max<uint32_t>(device().rate(), 1);
        gap = static_cast<int64_t>(now - m.lastWriteTime) - static_cast<int64_t>(m.bufferSize) * 1000 / rate;
        gap = std::max<int64_t>(gap, 0);
    } else if (m.underrunCountdown > 0) {
        --m.underrunCountdown;
    }
    m.lastWriteTime = now;
    buffer.header.data = out;
    buffer.header.length = static_cast<uint32_t>(m.bufferSize);
    buffer.header.prepare();
    device().write(buffer.header);
    if (underrun)
        tellTimingListeners(gap);
}

void OMWaveMixer::feedAtOnce(OMWaveSound* sound)
{
    MixerState& m = mixer();
    for (int32_t n = 0; n < m.bufferCount && m.live; ++n) {
        if (!contains(m.feeding, sound))
            break;
        // A streaming sound reads no file here.
        if (sound->isBlockStream() && sound->preloadUsed_ >= m.bufferCount && sound->readAheadFilled() == 0)
            break;
        if (m.readIndex < 0) {
            m.readIndex = 0;
        } else if (!m.buffers[nextIndex(m.writeIndex)].header.isFree()) {
            break;
        }
        feed();
    }
}

int32_t OMWaveMixer::notDoneQueued()
{
    MixerState& m = mixer();
    if (m.readIndex < 0)
        return 0;
    int32_t count = 0;
    for (int32_t i = m.readIndex;; i = nextIndex(i)) {
        if (!m.buffers[i].header.isDone())
            ++count;
        if (i == m.writeIndex)
            break;
    }
    return count;
}

void OMWaveMixer::tellTimingListeners(int64_t milliseconds)
{
    mixer().timingListeners.apply(&fireListener, static_cast<OMLinkArgument>(milliseconds));
}

// ---- reaping and the pump ------------------------------------------------

// Fires the events of the oldest buffer and, when the device has played it,
// frees it. True when the read index moved on.
bool OMWaveMixer::reapOldest()
{
    MixerState& m = mixer();
    m.abort = false;
    const int32_t index = m.readIndex;
    while (!m.buffers[index].starters.empty()) {
        std::vector<OMWaveSound*>& starters = m.buffers[index].starters;
        OMWaveSound* sound = starters.front();
        starters.erase(starters.begin());
        Guard guard(sound);
        sound->started_ = 1;
        sound->started();
        // A reset, or a pump run by the callback, took the buffer over.
        if (m.abort || m.readIndex != index)
            return false;
    }
    while (!m.buffers[index].resumers.empty()) {
        std::vector<OMWaveSound*>& resumers = m.buffers[index].resumers;
        OMWaveSound* sound = resumers.front();
        resumers.erase(resumers.begin());
        Guard guard(sound);
        sound->resumed();
        if (m.abort || m.readIndex != index)
            return false;
    }
    OMWaveBuffer& buffer = m.buffers[index];
    if (!buffer.header.isDone())
        return false;
    buffer.header.clearFlags();
    for (OMWaveQueueEntry* entry : buffer.contributions) {
        OMWaveSound* sound = entry->sound;
        sound->bytesPlayed_ = std::min(sound->bytesPlayed_ + m.bufferSize, sound->dataLength_);
        if (sound->firstEntry_ == sound->lastEntry_) {
            sound->firstEntry_ = -1;
            sound->lastEntry_ = -1;
        } else {
            sound->firstEntry_ = (sound->firstEntry_ + 1) % m.bufferCount;
        }
    }
    buffer.contributions.clear();
    ++m.reaped;
    while (!m.buffers[index].enders.empty()) {
        std::vector<OMWaveSound*>& enders = m.buffers[index].enders;
        OMWaveSound* sound = enders.front();
        enders.erase(enders.begin());
        // The end of a pass of a sound that goes on repeating.
        if (contains(m.feeding, sound))
            continue;
        finish(sound);
        if (m.abort || m.readIndex != index)
            return false;
    }
    if (index == m.writeIndex) {
        m.readIndex = -1;
        m.writeIndex = -1;
    } else {
        m.readIndex = nextIndex(index);
    }
    return true;
}

void OMWaveMixer::readAheadOne()
{
    MixerState& m = mixer();
    const size_t count = m.feeding.size();
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        if (m.feeding[i] == m.readAheadCursor) {
            from = i + 1;
            break;
        }
    }
    // Round robin from the sound served last: first one with nothing read
    // ahead, then one with room left.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < count; ++k) {
            OMWaveSound* sound = m.feeding[(from + k) % count];
            if (!sound->isBlockStream() || sound->hasReadAll() || !sound->readAhead_)
                continue;
            const int32_t filled = sound->readAheadFilled();
            if (pass == 0 ? filled != 0 : filled >= m.bufferCount)
                continue;
            sound->readAhead();
            m.readAheadCursor = sound;
            return;
        }
    }
}

void OMWaveMixer::pump()
{
    MixerState& m = mixer();
    if (!m.live)
        return;
    device().update();
    while (m.live && m.readIndex >= 0 && reapOldest()) {
    }
    if (!m.live)
        return;
    int32_t fed = 0;
    for (int32_t n = 0; n < m.bufferCount && m.live && !m.feeding.empty(); ++n) {
        if (m.readIndex >= 0 && notDoneQueued() >= m.prefillCount)
            break;
        if (m.readIndex < 0)
            m.readIndex = 0;
        else if (!m.buffers[nextIndex(m.writeIndex)].header.isFree())
            break;
        feed();
        ++fed;
    }
    if (m.live && fed == 0 && !m.feeding.empty())
        readAheadOne();
}

// ---- starting, stopping, pausing -----------------------------------------

bool OMWaveMixer::start(OMWaveSound* sound, bool resumeMark)
{
    MixerState& m = mixer();
    if (!m.live)
        return true;
    hookPump();
    host::WaveOutDevice& out = device();
    out.update();
    // A timing listener told of an underrun may delete the sound.
    Guard guard(sound);
    m.feeding.push_back(sound);
    sound->resumePending_ = resumeMark;
    bool markPlaced = false;

    // Mixed into the queued buffers from low-mark buffers after the one
    // playing, so that it is heard at once.
    if (m.readIndex >= 0) {
        host::WaveOutDevice::Lock lock(out);
        int32_t playing = -1;
        for (int32_t i = m.readIndex;; i = nextIndex(i)) {
            if (!m.buffers[i].header.isDone()) {
                playing = i;
                break;
            }
            if (i == m.writeIndex)
                break;
        }
        if (playing >= 0) {
            const int32_t last = distanceFromRead(m.writeIndex);
            for (int32_t k = distanceFromRead(playing) + m.lowMark; k <= last; ++k) {
                if (!contains(m.feeding, sound))
                    break;
                const int32_t index = (m.readIndex + k) % m.bufferCount;
                const OMWaveQueueEntry& entry = takeBlock(sound, m.buffers[index]);
                addBlock(bufferMemory(index), entry, sound->volumeTable_.get(), sound->volume_);
            }
            markPlaced = resumeMark && !sound->resumePending_;
        }
    }

    // Nothing left to play: hold the device while the first buffers go in.
    bool heldDevice = false;
    if (m.readIndex < 0 || m.buffers[m.writeIndex].header.isDone()) {
        out.pause();
        heldDevice = true;
    }
    if (m.feeding.size() == 1 && m.feeding.front() == sound)
        feedAtOnce(sound);
    if (heldDevice)
        device().restart();
    if (!guard.alive())
        return false;
    if (heldDevice) {
        if (resumeMark && !markPlaced) {
            // The output had run dry: the sound is heard now.
            if (m.live) {
                for (int32_t i = 0; i < m.bufferCount; ++i)
                    removeAllOf(m.buffers[i].resumers, sound);
            }
            sound->resumePending_ = false;
            sound->resumed();
            return guard.alive();
        }
    }
    return true;
}

void OMWaveMixer::addPaused(OMWaveSound* sound)
{
    if (!contains(mixer().paused, sound))
        mixer().paused.push_back(sound);
}

void OMWaveMixer::removeEverywhere(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i) {
            removeAllOf(m.buffers[i].starters, sound);
            removeAllOf(m.buffers[i].enders, sound);
            removeAllOf(m.buffers[i].resumers, sound);
        }
    }
    removeAllOf(m.feeding, sound);
    removeAllOf(m.draining, sound);
    removeAllOf(m.paused, sound);
    sound->resumePending_ = false;
}

// Takes the sound out of every queued buffer; with rewrite, the buffers the
// device has not played yet are rebuilt from the other sounds in them.
void OMWaveMixer::dropContributions(OMWaveSound* sound, bool rewrite)
{
    MixerState& m = mixer();
    if (!m.live || m.readIndex < 0)
        return;
    host::WaveOutDevice::Lock lock(device());
    for (int32_t i = m.readIndex;; i = nextIndex(i)) {
        OMWaveBuffer& buffer = m.buffers[i];
        const auto end = std::remove_if(buffer.contributions.begin(), buffer.contributions.end(),
                                        [sound](const OMWaveQueueEntry* entry) { return entry->sound == sound; });
        const bool held = end != buffer.contributions.end();
        buffer.contributions.erase(end, buffer.contributions.end());
        if (held && rewrite && !buffer.header.isDone())
            render(buffer, bufferMemory(i));
        if (i == m.writeIndex)
            break;
    }
}

// The sound's last buffer has played, or it was stopped.
bool OMWaveMixer::finish(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i) {
            if (contains(m.buffers[i].enders, sound))
                return true;
        }
    }
    removeAllOf(m.draining, sound);
    removeAllOf(m.feeding, sound);
    sound->freePlayMemory();
    if (!anyActive()) {
        resetMixer();
        if (m.paused.empty() && !m.keepOpen && device().isOpen())
            closeOpenDevice();
    }
    sound->bytesPlayed_ = 0;
    if (!sound->started_)
        return true;
    sound->started_ = 0;
    Guard guard(sound);
    sound->stopped();
    return guard.alive();
}

bool OMWaveMixer::stopSound(OMWaveSound* sound)
{
    const bool wasActive = isActive(sound);
    removeEverywhere(sound);
    dropContributions(sound, wasActive && anyActive());
    return finish(sound);
}

int32_t OMWaveMixer::pauseSound(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (sound->paused_)
        return 0;
    sound->paused_ = 1;
    if (!isActive(sound))
        return 0;
    removeEverywhere(sound);
    // Back to the first block not yet played, so that resume goes on there.
    if (sound->firstEntry_ >= 0)
        sound->restore(sound->entries_[sound->firstEntry_]);
    const bool othersActive = anyActive();
    dropContributions(sound, othersActive);
    sound->firstEntry_ = -1;
    sound->lastEntry_ = -1;
    m.paused.push_back(sound);
    if (!othersActive)
        resetMixer();
    Guard guard(sound);
    sound->paused();
    return 1;
}

int32_t OMWaveMixer::resumeSound(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (!sound->paused_)
        return 0;
    sound->paused_ = 0;
    if (!removeAllOf(m.paused, sound))
        return 0;
    start(sound, true);
    return 1;
}

void OMWaveMixer::volumeChanged(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (!m.live || m.readIndex < 0 || !isActive(sound))
        return;
    host::WaveOutDevice::Lock lock(device());
    for (int32_t i = m.readIndex;; i = nextIndex(i)) {
        if (!m.buffers[i].header.isDone())
            render(m.buffers[i], bufferMemory(i));
        if (i == m.writeIndex)
            break;
    }
}

// ---- OMSound's static controls ------------------------------------------

int32_t OMSound::openDevice(int32_t keepOpen)
{
    MixerState& m = mixer();
    m.keepOpen = keepOpen != 0;
    host::WaveOutDevice& out = OMWaveMixer::device();
    if (out.isOpen())
        return 1;
    const bool low = out.open(11025);
    OMWaveMixer::closeOpenDevice();
    const bool high = out.open(22050);
    if (!m.keepOpen || !high)
        OMWaveMixer::closeOpenDevice();
    return low && high ? 1 : 0;
}

void OMSound::closeDevice()
{
    if (mixer().deviceUsed && host::waveOutDeviceChosen())
        OMWaveMixer::closeOpenDevice();
}

void OMSound::pauseDevice()
{
    MixerState& m = mixer();
    if (m.devicePaused)
        return;
    OMWaveMixer::device().pause();
    m.devicePaused = true;
    m.pausedAt = host::clock().milliseconds();
}

void OMSound::resumeDevice()
{
    MixerState& m = mixer();
    if (!m.devicePaused)
        return;
    OMWaveMixer::tellTimingListeners(static_cast<int64_t>(host::clock().milliseconds() - m.pausedAt));
    OMWaveMixer::device().restart();
    m.devicePaused = false;
}

void OMSound::pauseAll()
{
    MixerState& m = mixer();
    Guard guard;
    for (OMWaveSound* sound : m.feeding)
        guard.add(sound);
    for (OMWaveSound* sound : m.draining)
        guard.add(sound);
    for (size_t i = 0; i < guard.size(); ++i) {
        if (OMWaveSound* sound = guard.at(i); sound && OMWaveMixer::isActive(sound))
            sound->pause();
    }
}

void OMSound::resumeAll()
{
    MixerState& m = mixer();
    Guard guard;
    for (OMWaveSound* sound : m.paused)
        guard.add(sound);
    for (size_t i = 0; i < guard.size(); ++i) {
        if (OMWaveSound* sound = guard.at(i); sound && contains(m.paused, sound))
            sound->resume();
    }
}

void OMSound::stopAll()
{
    MixerState& m = mixer();
    Guard guard;
    for (const std::vector<OMWaveSound*>* list : {&m.feeding, &m.draining, &m.paused}) {
        for (OMWaveSound* sound : *list)
            guard.add(sound);
    }
    for (size_t i = 0; i < guard.size(); ++i) {
        if (OMWaveSound* sound = guard.at(i))
            sound->stop();
    }
}

void OMSound::setBufferCount(int32_t n)
{
    MixerState& m = mixer();
    if (m.soundCount > 0 || n <= 1)
        return;
    m.bufferCount = n;
    if (m.lowMark >= n)
        m.lowMark = n - 1;
    if (m.prefillCount > n)
        m.prefillCount = n;
}

void OMSound::setPrefillCount(int32_t n)
{
    MixerState& m = mixer();
    if (n >= 2 && n <= m.bufferCount)
        m.prefillCount = n;
}

int32_t OMSound::getBufferSize() { return mixer().bufferSize; }
int32_t OMSound::getBufferCount() { return mixer().bufferCount; }
int32_t OMSound::getPrefillCount() { return mixer().prefillCount; }
int32_t OMSound::getLowMark() { return mixer().lowMark; }

void OMSound::addTimingListener(OMLink* listener)
{
    if (!listener)
        return;
    mixer().timingListeners.remove(listener);
    mixer().timingListeners.append(listener);
}

void OMSound::removeTimingListener(OMLink* listener)
{
    mixer().timingListeners.remove(listener);
}
