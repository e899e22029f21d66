#pragma once
// BackgroundMusic: an activity's looping tune. A long WAVE resource is read
// into memory a chunk per step (the owner steps it from its idle handling,
// while no one speaks), then played from memory in a loop under owner key
// 1. Nothing happens while the music is off.
#include <cstdint>

class OMIStream;

class BackgroundMusic {
public:
    // With preload (and the music on) the sound is registered now for the
    // current owner and the first step starts the music from the resource.
    BackgroundMusic(int32_t id, int32_t volume, int32_t chunkSize, bool preload);
    ~BackgroundMusic();
    BackgroundMusic(const BackgroundMusic&) = delete;
    BackgroundMusic& operator=(const BackgroundMusic&) = delete;

    // One step: open the resource, or read one chunk (not while waitFlag is
    // set), then start the music once everything is read. A resource that
    // ends before its stated length ends the reading there.
    void step(int32_t waitFlag);
    // 0 to 100; set on the playing music at once.
    void setVolume(int32_t volume);
    // Stops the music and removes its sound.
    void stop();

    bool isPlaying() const { return playing_ != 0; }
    int32_t getLoaded() const { return loaded_; }
    int32_t getSize() const { return size_; }

private:
    int32_t id_;
    int32_t loading_ = 0;
    int32_t playing_ = 0;
    int32_t volume_;
    int32_t chunkSize_;
    int32_t loaded_ = 0;
    int32_t size_ = 0;
    OMIStream* stream_ = nullptr;
    uint8_t* buffer_ = nullptr;
};
