// Container streams: one resource of a resource container file, read from
// the file at the resource's offset, or from the named file's memory.
#include "omdll16.h"

#include "omcachedfile.h"
#include "omtext.h"
#include "host/system/paths.h"

#include <string>

OMIStreamDLL16::OMIStreamDLL16(int32_t id, const char* typeName, const char* fileName, int32_t size,
                               void* buffer, int32_t bufferCapacity) {
    if (id < 1 || id > 0x7FFF || !typeName || !*typeName || !fileName || !*fileName || size < -1) {
        makeEmpty();
        return;
    }
    id_ = uint16_t(id);
    typeName_ = OMCopyText(typeName);
    fileName_ = OMCopyText(fileName);
    const Location location = findResource(id, typeName, fileName);
    length_ = location.found ? location.length : 0;
    fileOffset_ = location.found ? location.offset : 0;

    entry_ = OMCachedFile::find(fileName);
    if (entry_ && !entry_->getDestination()) {
        // The named file's memory holds the container: the resource's bytes
        // there are the stream's one whole block.
        const uint8_t* held = entry_->getData();
        inMemory_ = 1;
        borrowWhole(held && length_ > 0 ? held + fileOffset_ : nullptr, length_);
    } else {
        setBufferSize(size, buffer, bufferCapacity);
    }
    if (entry_)
        entry_->addStreamUser();
}

OMIStreamDLL16::OMIStreamDLL16(const OMIStreamDLL16& other)
    : OMIStream(other), id_(other.id_), fileOffset_(other.fileOffset_), entry_(other.entry_) {
    if (other.typeName_)
        typeName_ = OMCopyText(other.typeName_.get());
    if (other.fileName_)
        fileName_ = OMCopyText(other.fileName_.get());
    if (entry_)
        entry_->addStreamUser();
    if (other.inMemory_) {
        inMemory_ = 1;
        shareBorrowed(other);
    }
}

OMIStreamDLL16::~OMIStreamDLL16() {
    close();
    if (entry_)
        entry_->releaseStreamUser();
}

OMIStream* OMIStreamDLL16::clone() const {
    auto* copy = new OMIStreamDLL16(*this);
    copy->matchCurrentBlock(*this);
    return copy;
}

void OMIStreamDLL16::openSource() {
    const std::string path = namedFilePath(entry_, fileName_.get());
    file_ = path.empty() ? nullptr : host::openFile(path, "rb");
}

int32_t OMIStreamDLL16::deliver() {
    if (!open_ && length_ > 0)
        openSource();
    return deliverFromFile(file_, fileOffset_);
}

void OMIStreamDLL16::close() {
    closeFileSource(file_, inMemory_ != 0);
}
