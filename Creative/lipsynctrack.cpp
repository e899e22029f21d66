/*
 * Copies the cel numbers of a LIPS resource once, then times each picture by how many were handed
 * out since start, so a late call doesn't push back the pictures after it.
 */
#include "Creative/lipsynctrack.h"

#include "Creative/resourcebytes.h"
#include "formats/lips.h"

LipSyncTrack::LipSyncTrack(int16_t lipsId)
{
    const std::vector<uint8_t> data = readResourceBytes(lipsId, "LIPS");
    const formats::ByteView bytes{data.data(), data.size()};
    const auto track = formats::parseLips(bytes, formats::lipsByteOrder(bytes));
    if (!track)
        return;
    cels_.reserve(track->entries.size());
    for (const formats::LipsEntry& entry : track->entries)
        cels_.push_back(entry.cel);
}

void LipSyncTrack::start(uint32_t time)
{
    startTime_ = time;
    next_ = 0;
}

// The first picture falls due 125 ms after start, the third at 375.
bool LipSyncTrack::isDue(uint32_t now) const
{
    // The difference survives the clock's wrap.
    return int64_t(uint32_t(now - startTime_)) >= int64_t(next_ + 1) * kStepMs;
}

int16_t LipSyncTrack::nextCel()
{
    if (next_ >= int32_t(cels_.size()))
        return -1;
    return cels_[size_t(next_++)];
}
