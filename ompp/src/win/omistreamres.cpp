// Streams over a module's resources: whole streams hand over the loaded
// resource's own bytes (or copy them into a caller's buffer), block streams
// copy block by block.
#include "omistreamres.h"

#include "omresource.h"
#include "omtext.h"

#include <algorithm>
#include <cstring>

// Streams one resource, found by id and type name in a module. Construction only measures it; the
// first deliver() loads and locks it. A whole stream then lends out the locked bytes, or copies
// them into a caller's buffer and lets the resource go at once, while a block stream keeps it
// loaded and copies one block per call. After close() the next deliver() loads it again and starts
// at the beginning.
OMIStreamRes::OMIStreamRes(int32_t id, const char* typeName, OMResourceModule* module, int32_t size,
                           void* buffer, int32_t bufferCapacity) {
    if (id < 1 || id > 0x7FFF || !typeName || !*typeName || size < -1) {
        makeEmpty();
        return;
    }
    id_ = uint16_t(id);
    typeName_ = OMCopyText(typeName);
    module_ = module;
    int32_t found = 0;
    // A resource that cannot be measured gets length 0, and deliver() then returns 0 without
    // trying to load it.
    length_ = OMResource::sizeOf(id, typeName, module, found) ? found : 0;
    setBufferSize(size, buffer, bufferCapacity);
}

OMIStreamRes::OMIStreamRes(const OMIStreamRes& other)
    : OMIStream(other), id_(other.id_), module_(other.module_) {
    if (other.typeName_)
        typeName_ = OMCopyText(other.typeName_.get());
}

OMIStreamRes::~OMIStreamRes() {
    close();
}

OMIStream* OMIStreamRes::clone() const {
    auto* copy = new OMIStreamRes(*this);
    copy->matchCurrentBlock(*this);
    return copy;
}

bool OMIStreamRes::loadResource() {
    resource_ = new OMResource(id_, typeName_.get(), module_);
    const uint8_t* data = nullptr;
    resource_->lock(data);
    if (resource_->getStatus() != OMResource::kOk || !data) {
        releaseResource();
        return false;
    }
    resourceData_ = data;
    return true;
}

void OMIStreamRes::releaseResource() {
    if (resource_) {
        resource_->unlock();
        delete resource_;
    }
    resource_ = nullptr;
    resourceData_ = nullptr;
}

int32_t OMIStreamRes::deliver() {
    if (!open_) {
        // Set before loading, so a failed load is not retried until close(); until then deliver()
        // returns 0.
        open_ = true;
        held_ = 0;
        if (length_ <= 0 || !loadResource())
            return 0;
        // The resource is never longer than its data says.
        const int32_t available = std::min(length_, resource_->getSize());
        if (whole_) {
            // Replaces the -1 of whole mode with a real size, because bufferCapacity() takes the
            // smaller of this and the caller's capacity.
            bufferSize_ = length_;
            if (buffer_ && callerBuffer_) {
                held_ = std::min(available, bufferCapacity());
                std::memcpy(buffer_, resourceData_, size_t(held_));
                releaseResource();
            } else {
                // The buffer now points into the locked resource, so the resource must stay loaded
                // until close(), and borrowed_ keeps releaseBuffer() from deleting it.
                buffer_ = const_cast<uint8_t*>(resourceData_);
                borrowed_ = true;
                held_ = available;
            }
        } else if (!prepareBuffer()) {
            releaseResource();
            return 0;
        }
    }
    if (whole_)
        return deliverHeld(held_);
    if (position_ >= length_ || !resourceData_)
        return 0;
    // The last block may be short: length 10 with capacity 4 gives 4, 4, 2 and then 0.
    const int32_t count = std::min(bufferCapacity(), length_ - position_);
    std::memcpy(buffer_, resourceData_ + position_, size_t(count));
    blockOffset_ = position_;
    position_ += count;
    data_ = buffer_;
    return count;
}

void OMIStreamRes::close() {
    releaseBuffer();
    releaseResource();
    held_ = 0;
    resetPosition();
    open_ = false;
}
