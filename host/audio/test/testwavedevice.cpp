/*
 * Stands in for a sound card so that a test decides when each buffer ends. Written headers wait in
 * a queue of pointers; complete takes them from the front, keeps their bytes and sets their done
 * flag, while reset and close mark the whole queue done unplayed. Device calls leave a text record
 * as they happen. Mixed sources are rendered separately and need no open output.
 */
#include "host/audio/test/testwavedevice.h"

#include <algorithm>

namespace host {

bool TestWaveOutDevice::open(uint32_t rate)
{
    // Reopening records a "reset", not a "close", and frees the queued headers even if the new
    // rate is then refused.
    if (open_) {
        reset();
        open_ = false;
    }
    paused_ = false;
    if (deviceCount_ <= 0 || refused_.count(rate) || rate < kMinRate || rate > kMaxRate) {
        operations_.push_back("open " + std::to_string(rate) + " refused");
        rate_ = 0;
        return false;
    }
    operations_.push_back("open " + std::to_string(rate));
    open_ = true;
    rate_ = rate;
    return true;
}

void TestWaveOutDevice::close()
{
    for (WaveHeader* header : queue_)
        header->markDone();
    queue_.clear();
    operations_.push_back("close");
    open_ = false;
    paused_ = false;
    rate_ = 0;
}

void TestWaveOutDevice::write(WaveHeader& header)
{
    header.played = 0;
    // The copy is taken before the open check, so writes to a closed device are recorded too.
    writes_.push_back({&header, std::vector<uint8_t>(header.data, header.data + header.length)});
    if (!open_) {
        header.markDone();
        return;
    }
    header.markQueued();
    queue_.push_back(&header);
}

void TestWaveOutDevice::reset()
{
    operations_.push_back("reset");
    for (WaveHeader* header : queue_)
        header->markDone();
    queue_.clear();
}

void TestWaveOutDevice::pause()
{
    operations_.push_back("pause");
    paused_ = true;
}

void TestWaveOutDevice::restart()
{
    operations_.push_back("restart");
    paused_ = false;
}

size_t TestWaveOutDevice::complete(size_t n)
{
    size_t done = 0;
    while (open_ && !paused_ && done < n && !queue_.empty()) {
        WaveHeader* header = queue_.front();
        queue_.pop_front();
        // Bytes are read here rather than at the write, so a rewrite of a queued buffer is heard.
        played_.insert(played_.end(), header->data, header->data + header->length);
        header->played = header->length;
        header->markDone();
        ++done;
    }
    return done;
}

std::vector<uint8_t> TestWaveOutDevice::queuedBytes(size_t i) const
{
    if (i >= queue_.size())
        return {};
    const WaveHeader* header = queue_[i];
    return std::vector<uint8_t>(header->data, header->data + header->length);
}

void TestWaveOutDevice::addSource(AudioSource& source)
{
    operations_.push_back("add source");
    sources_.push_back(&source);
}

void TestWaveOutDevice::removeSource(AudioSource& source)
{
    if (std::erase(sources_, &source) > 0)
        operations_.push_back("remove source");
}

void TestWaveOutDevice::renderSources(size_t frames)
{
    const size_t samples = frames * AudioSource::kChannels;
    std::vector<int32_t> mix(samples, 0);
    std::vector<int16_t> one(samples);
    for (AudioSource* source : sources_) {
        source->render(one.data(), frames);
        // Sums in 32 bits and clips once at the end: 30000 + 10000 - 20000 gives 20000, where
        // clipping after each source would give 12767.
        for (size_t i = 0; i < samples; ++i)
            mix[i] += one[i];
    }
    for (int32_t v : mix)
        sourcePlayed_.push_back(int16_t(std::clamp(v, -32768, 32767)));
}

void TestWaveOutDevice::clearRecords()
{
    sourcePlayed_.clear();
    writes_.clear();
    played_.clear();
    operations_.clear();
}

} // namespace host
