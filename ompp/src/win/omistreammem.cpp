// Memory streams over a caller's block: always whole, open and
// caller-buffered.
#include "omistreammem.h"

#include "omapp.h"
#include "omdebug.h"

// Delivers a caller's memory block in place, neither copying nor freeing it, so the block must
// outlive the stream and its clones. What lies after the position comes in one delivery; another
// needs a seek() or close() first, and close() only rewinds.
OMIStreamMem::OMIStreamMem(int32_t size, const void* data) {
    if (!OMApp::isInitialized())
        OMDebugError("OMIStreamMem made before the library is initialised");
    if (!OMApp::isInitialized() || size < 0 || (size > 0 && !data)) {
        makeEmpty();
        return;
    }
    buffer_ = static_cast<uint8_t*>(const_cast<void*>(data));
    bufferSize_ = size;
    length_ = size;
    held_ = size;
    callerBuffer_ = true;
    callerCapacity_ = size;
    whole_ = true;
    open_ = true;
}

OMIStreamMem::OMIStreamMem(const OMIStreamMem& other) : OMIStream(other) {
    buffer_ = other.buffer_;
    held_ = other.held_;
    callerBuffer_ = other.callerBuffer_;
    callerCapacity_ = other.callerCapacity_;
    open_ = other.open_;
    position_ = other.position_;
}

int32_t OMIStreamMem::deliver() {
    if (data_)
        return 0;
    return deliverHeld(held_);
}

void OMIStreamMem::close() {
    resetPosition();
}

OMIStream* OMIStreamMem::clone() const {
    auto* copy = new OMIStreamMem(*this);
    // The copy constructor does not carry data_ over, so the clone delivers again from the start
    // of the source's current block.
    copy->matchCurrentBlock(*this);
    return copy;
}
