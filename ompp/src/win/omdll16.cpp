// Container streams: one resource of a resource container file, read from
// the file at the resource's offset, or from the named file's memory.
#include "omdll16.h"

#include "omcachedfile.h"
#include "omtext.h"

#include <string>

OMIStreamDLL16::OMIStreamDLL16(int32_t id, const char* typeName, const char* fileName, int32_t size,
                               void* buffer, int32_t bufferCapacity) {
    if (id < 1 || id > 0x7FFF || !typeName || !*typeName || !fileName || !*fileName || size < -1) {
        makeEmpty();
        return;
    }
    id_ = uint16_t(id);
    typeName_ = OMCopyText(typeName);
    const Location location = findResource(id, typeName, fileName);
    length_ = location.found ? location.length : 0;
    fileOffset_ = location.found ? location.offset : 0;

    attach(fileName);
    if (entry_ && !entry_->getDestination()) {
        // The named file's memory holds the container: the resource's bytes
        // there are the stream's one whole block.
        const uint8_t* held = entry_->getData();
        inMemory_ = true;
        borrowWhole(held && length_ > 0 ? held + fileOffset_ : nullptr, length_);
    } else {
        setBufferSize(size, buffer, bufferCapacity);
    }
}

OMIStreamDLL16::OMIStreamDLL16(const OMIStreamDLL16& other) : OMIStreamNamed(other), id_(other.id_) {
    if (other.typeName_)
        typeName_ = OMCopyText(other.typeName_.get());
}
