#pragma once
// OMWaveSound: a sound read from an input stream holding a RIFF WAVE file or
// a "snd " resource, played through the shared mixer (omsndout.h) together
// with every other sound playing at the time. The stream stays the caller's.
// A whole stream is read at open; a block stream keeps its first blocks in
// memory and reads the rest ahead, a block per pump pass.
#include <cstdint>
#include <memory>

#include "omsound.h"

class OMIStream;
class OMWaveMixer;

// One block of a sound queued in an output buffer: where its samples are,
// how many, and the sound's state before the block was taken (to go back to
// when the sound is paused).
struct OMWaveQueueEntry {
    const uint8_t* data = nullptr;
    int32_t count = 0;
    int32_t bytesPlayed = 0;
    int32_t currentOffset = 0;
    int32_t playsDone = 0;
    int32_t preloadUsed = 0;
    int32_t readAheadUse = 0;
    class OMWaveSound* sound = nullptr;
};

class OMWaveSound : public OMSound {
public:
    // With preload the sound is opened at once.
    explicit OMWaveSound(OMIStream* stream, int32_t preload = 0);
    ~OMWaveSound() override;

    const char* className() const override { return "OMWaveSound"; }
    int32_t play(int32_t async = 1) override;
    int32_t stop() override;
    int32_t open() override;
    int32_t close() override;
    void setVolume(int32_t volume) override;
    int32_t getVolume() const override { return volume_; }
    int32_t getLength() const override;
    int32_t pause() override;
    int32_t resume() override;
    int32_t wait() override;

    int32_t getDataLength() const { return dataLength_; }
    int32_t getDataOffset() const { return dataOffset_; }
    int32_t getSampleRate() const { return sampleRate_; }
    int32_t getBytesPlayed() const { return bytesPlayed_; }
    const uint8_t* getVolumeTable() const { return volumeTable_.get(); }

private:
    friend class OMWaveMixer;

    bool isBlockStream() const;
    // Play-time memory: the volume table, queue entries and read-ahead ring.
    void allocatePlayMemory();
    void freePlayMemory();
    void fillVolumeTable();
    // The samples of the block at the current offset: a pointer that stays
    // valid while the block is queued, and how many bytes are there.
    const uint8_t* nextBlock(int32_t& available);
    // Reads one block into the read-ahead ring. False when the whole data
    // has been read.
    bool readAhead();
    bool hasReadAll() const;
    int32_t readAheadFilled() const { return readAheadFill_ - readAheadUse_; }
    // Back to the start of the data for the next pass.
    void rewind();
    // Back to the state before the entry's block was taken.
    void restore(const OMWaveQueueEntry& entry);
    // Seeks the stream to where the block at the current offset comes from.
    void seekSource();

    int32_t bytesPlayed_ = 0;
    int32_t dataLength_ = 0;
    int32_t currentOffset_ = 0;
    int32_t startOffset_ = 0;
    int32_t endOffset_ = -1;
    int32_t dataOffset_ = 0;
    OMIStream* stream_ = nullptr;
    std::unique_ptr<uint8_t[]> volumeTable_;
    int32_t sampleRate_ = 0;
    // Block stream: the first (buffer count) blocks, read by open.
    std::unique_ptr<uint8_t[]> preload_;
    int32_t preloadUsed_ = 0;
    // Block stream: 2 x (buffer count) blocks read ahead of the mixer. Fill
    // and use count blocks (a block's slot is its count modulo the ring);
    // next is the block of the data the next read brings.
    std::unique_ptr<uint8_t[]> readAhead_;
    int32_t readAheadFill_ = 0;
    int32_t readAheadUse_ = 0;
    int32_t readAheadNext_ = 0;
    int32_t preloadedBytes_ = 0;
    // The queue-entry ring: one entry per output buffer holding a block of
    // this sound, from the first to the last index (-1 when none).
    std::unique_ptr<OMWaveQueueEntry[]> entries_;
    int32_t firstEntry_ = -1;
    int32_t lastEntry_ = -1;
    // The resumed event waits for the first buffer that holds the sound.
    bool resumePending_ = false;
    // Made after the library was initialised: counted by the mixer.
    bool counted_ = false;
};
