// The stream base: buffer set-up, seeking and the whole-mode hand-over that
// every kind of stream shares.
#include "omistreambase.h"

#include <algorithm>
#include <new>

// Manages the buffer, position and current block on which the concrete streams build their
// deliver() and close(). A buffer size of -1 means whole mode, 0 the default block size, and a
// positive number is the block size itself. On a closed stream setBufferSize() only records the
// choice, and prepareBuffer() allocates at the first delivery. Copying takes over sizes and
// position but no buffer, so two streams never free the same one.
OMIStream::OMIStream(const OMIStream& other)
    : shareCount(other.shareCount),
      bufferSize_(other.bufferSize_),
      length_(other.length_),
      position_(other.position_),
      blockOffset_(other.blockOffset_),
      whole_(other.whole_) {}

OMIStream::~OMIStream() {
    releaseBuffer();
}

void OMIStream::setBufferSize(int32_t size, void* buffer, int32_t bufferCapacity) {
    if (size < -1)
        return;
    if (bufferCapacity <= 0)
        buffer = nullptr;
    if (!open_) {
        releaseBuffer();
        bufferSize_ = size;
        whole_ = size == -1;
        callerBuffer_ = buffer != nullptr;
        callerCapacity_ = buffer ? bufferCapacity : 0;
        buffer_ = static_cast<uint8_t*>(buffer);
        data_ = nullptr;
        return;
    }
    // An open whole stream keeps its data; an open block stream cannot turn
    // whole, since its buffer was made for blocks.
    if (whole_ || size == -1)
        return;
    // position_ is left alone, so reading goes on after the last delivered block with the new
    // block size.
    releaseBuffer();
    bufferSize_ = size == 0 ? kDefaultBlockSize : size;
    callerBuffer_ = buffer != nullptr;
    callerCapacity_ = buffer ? bufferCapacity : 0;
    buffer_ = buffer ? static_cast<uint8_t*>(buffer) : new (std::nothrow) uint8_t[bufferSize_];
    data_ = nullptr;
}

void OMIStream::seek(int32_t position) {
    position_ = std::clamp(position, 0, length_);
    data_ = nullptr;
}

bool OMIStream::prepareBuffer() {
    if (whole_)
        bufferSize_ = length_;
    else if (bufferSize_ == 0)
        bufferSize_ = kDefaultBlockSize;
    if (buffer_)
        return true;
    callerBuffer_ = false;
    callerCapacity_ = 0;
    if (bufferSize_ <= 0)
        return false;
    buffer_ = new (std::nothrow) uint8_t[bufferSize_];
    return buffer_ != nullptr;
}

int32_t OMIStream::bufferCapacity() const {
    if (!buffer_)
        return 0;
    // A caller's buffer may be smaller than the block size: size 4096 with capacity 1000 gives
    // blocks of 1000.
    if (callerBuffer_)
        return std::min(bufferSize_, callerCapacity_);
    return bufferSize_;
}

void OMIStream::releaseBuffer() {
    // A caller's buffer is not ours to free, and it stays attached so that a reopened stream uses
    // it again.
    if (callerBuffer_)
        return;
    if (!borrowed_)
        delete[] buffer_;
    buffer_ = nullptr;
    borrowed_ = false;
}

int32_t OMIStream::deliverHeld(int32_t available) {
    if (position_ >= available || !buffer_)
        return 0;
    blockOffset_ = position_;
    data_ = buffer_ + blockOffset_;
    // The position goes to the full length even when fewer bytes are held, so a second call yields
    // nothing. With length 100, 80 held and position 30, this returns 50 and leaves the position
    // at 100.
    position_ = length_;
    return available - blockOffset_;
}

void OMIStream::resetPosition() {
    position_ = 0;
    blockOffset_ = 0;
    data_ = nullptr;
}

void OMIStream::matchCurrentBlock(const OMIStream& source) {
    // An open copy over borrowed memory has already taken over its source's data pointer, so it
    // needs no new delivery.
    if (!source.open_ || !source.data_ || (open_ && borrowed_))
        return;
    position_ = source.blockOffset_;
    deliver();
}

void OMIStream::makeEmpty() {
    releaseBuffer();
    callerBuffer_ = false;
    callerCapacity_ = 0;
    buffer_ = nullptr;
    bufferSize_ = 0;
    whole_ = false;
    length_ = 0;
    held_ = 0;
    resetPosition();
}
