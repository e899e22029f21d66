#pragma once
// LipSyncTrack: the mouth pictures of a talking character, read from a LIPS
// resource and handed out one every 125 ms of the multimedia clock from
// the track's start, whatever positions the track stores.
#include <cstdint>
#include <vector>

class LipSyncTrack {
public:
    static constexpr uint32_t kStepMs = 125;

    // Reads LIPS resource lipsId whole (dialog 4011 while no open file holds
    // it); the entries that lie inside the resource make the track.
    explicit LipSyncTrack(int16_t lipsId);
    LipSyncTrack(const LipSyncTrack&) = delete;
    LipSyncTrack& operator=(const LipSyncTrack&) = delete;

    // From the first picture again, timed from time.
    void start(uint32_t time);
    // The next picture's time has come.
    bool isDue(uint32_t now) const;
    // The next picture, then the one after; -1 past the last one.
    int16_t nextCel();

    int32_t getCount() const { return int32_t(cels_.size()); }

private:
    std::vector<int16_t> cels_;
    int32_t next_ = 0;
    uint32_t startTime_ = 0;
};
