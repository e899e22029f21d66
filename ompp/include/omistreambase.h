#pragma once
// Read-only input streams: a seekable view of a block of bytes of known
// length, handed to the caller whole (buffer size -1) or in blocks.
// Callers repeat deliver() and consume getData() for the returned count
// until deliver() returns 0.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class OMIStream {
public:
    // The block size a buffer size of 0 stands for.
    static constexpr int32_t kDefaultBlockSize = 4096;

    OMIStream() = default;
    // Copies buffer size, length, position, block offset, the whole flag and
    // the share count; the copy has no data, no buffer and is not open.
    OMIStream(const OMIStream& other);
    OMIStream& operator=(const OMIStream&) = delete;

    // Virtual operations, in this order.
    virtual const char* className() const = 0;
    virtual ~OMIStream();
    // Opens the source on the first call; hands over the next block and
    // returns its byte count, 0 at the end.
    virtual int32_t deliver() = 0;
    // Releases the source and an owned buffer; position, block offset and
    // data go back to 0 and the stream is closed.
    virtual void close() = 0;
    // A new stream of the same kind over the same source, with the same
    // buffer size, length and position; when this one is open, the clone
    // holds the same current block.
    virtual OMIStream* clone() const = 0;

    // size -1: whole mode; 0: 4096-byte blocks; n: n-byte blocks. A caller
    // buffer comes with its capacity in bytes; the stream never frees it and
    // never writes past its capacity (a whole read into a short buffer
    // delivers only what fits). A buffer with no capacity is ignored.
    void setBufferSize(int32_t size, void* buffer = nullptr, int32_t bufferCapacity = 0);
    // Clamps to 0 ... length; the next delivery starts there.
    void seek(int32_t position);

    const uint8_t* getData() const { return data_; }
    int32_t getLength() const { return length_; }
    int32_t getPosition() const { return position_; }
    bool isOpen() const { return open_; }
    bool isWhole() const { return whole_; }

    // Animations that share this stream count themselves here; the stream
    // never reads it.
    int32_t shareCount = 0;

protected:
    // First-delivery set-up of the buffer: 0 becomes 4096, -1 the length,
    // and an owned buffer is allocated unless the caller gave one. Returns
    // false when no buffer can be had.
    bool prepareBuffer();
    // The usable bytes of the current buffer (the caller's capacity caps it).
    int32_t bufferCapacity() const;
    // Frees an owned buffer (never the caller's) and forgets it.
    void releaseBuffer();
    // Whole mode: hands over the rest of `available` bytes held at buffer_
    // (bytes 0 ... available - 1 of the data) from the position.
    int32_t deliverHeld(int32_t available);
    // Forgets the current block and the position.
    void resetPosition();
    // Clone helper: when `source` is open and has a current block, this
    // clone moves to that block's offset and delivers it once. A clone that
    // borrows its source's held memory already stands where the source does.
    void matchCurrentBlock(const OMIStream& source);
    // An unusable argument leaves an empty stream that delivers nothing.
    void makeEmpty();

    uint8_t* data_ = nullptr;      // start of the current block
    uint8_t* buffer_ = nullptr;    // block buffer (owned, the caller's, or borrowed)
    int32_t bufferSize_ = 0;       // -1 whole, 0 default, else bytes per block
    int32_t length_ = 0;           // total length, fixed at construction
    int32_t position_ = 0;         // next byte to deliver
    int32_t blockOffset_ = 0;      // offset of the current block
    bool callerBuffer_ = false;    // buffer_ belongs to the caller
    bool whole_ = false;           // whole mode
    bool open_ = false;            // opened by the first delivery
    int32_t callerCapacity_ = 0;   // capacity of a caller buffer
    bool borrowed_ = false;        // buffer_ is memory another object owns
    int32_t held_ = 0;             // whole mode: bytes of the data held at buffer_
};
