// Container streams: one resource of a resource container file, read from
// the file at the resource's offset, or from the named file's memory.
#include "omdll16.h"

#include "omcachedfile.h"
#include "omsearch.h"
#include "host/system/paths.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::unique_ptr<char[]> copyText(const char* text) {
    const size_t n = std::strlen(text);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

} // namespace

OMIStreamDLL16::OMIStreamDLL16(int32_t id, const char* typeName, const char* fileName, int32_t size,
                               void* buffer, int32_t bufferCapacity) {
    if (id < 1 || id > 0x7FFF || !typeName || !*typeName || !fileName || !*fileName || size < -1) {
        makeEmpty();
        return;
    }
    id_ = uint16_t(id);
    typeName_ = copyText(typeName);
    fileName_ = copyText(fileName);
    const Location location = findResource(id, typeName, fileName);
    length_ = location.found ? location.length : 0;
    fileOffset_ = location.found ? location.offset : 0;

    entry_ = OMCachedFile::find(fileName);
    if (entry_ && !entry_->getDestination()) {
        // The named file's memory holds the container: the resource's bytes
        // there are the stream's one whole block.
        const uint8_t* held = entry_->getData();
        inMemory_ = 1;
        whole_ = 1;
        bufferSize_ = -1;
        buffer_ = held && length_ > 0 ? const_cast<uint8_t*>(held) + fileOffset_ : nullptr;
        borrowed_ = 1;
        held_ = buffer_ ? length_ : 0;
        open_ = 1;
        data_ = buffer_;
        blockOffset_ = 0;
    } else {
        setBufferSize(size, buffer, bufferCapacity);
    }
    if (entry_)
        entry_->addStreamUser();
}

OMIStreamDLL16::OMIStreamDLL16(const OMIStreamDLL16& other)
    : OMIStream(other), id_(other.id_), fileOffset_(other.fileOffset_), entry_(other.entry_) {
    if (other.typeName_)
        typeName_ = copyText(other.typeName_.get());
    if (other.fileName_)
        fileName_ = copyText(other.fileName_.get());
    if (entry_)
        entry_->addStreamUser();
    if (other.inMemory_) {
        inMemory_ = 1;
        buffer_ = other.buffer_;
        borrowed_ = 1;
        held_ = other.held_;
        open_ = 1;
        data_ = other.data_;
    }
}

OMIStreamDLL16::~OMIStreamDLL16() {
    close();
    if (entry_)
        entry_->releaseStreamUser();
}

OMIStream* OMIStreamDLL16::clone() const {
    auto* copy = new OMIStreamDLL16(*this);
    if (!inMemory_)
        copy->matchCurrentBlock(*this);
    return copy;
}

bool OMIStreamDLL16::openSource() {
    std::string path;
    if (entry_ && entry_->getDestination()) {
        path = entry_->getDestination();
    } else if (std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName_.get())) {
        path = resolved.get();
    }
    file_ = path.empty() ? nullptr : host::openFile(path, "rb");
    return file_ != nullptr;
}

int32_t OMIStreamDLL16::readAt(int32_t position, uint8_t* into, int32_t count) {
    const long offset = long(fileOffset_) + position;
    if (!file_ || !into || count <= 0 || std::fseek(file_, offset, SEEK_SET) != 0)
        return 0;
    return int32_t(std::fread(into, 1, size_t(count), file_));
}

int32_t OMIStreamDLL16::deliver() {
    if (inMemory_)
        return deliverHeld(held_);
    if (!open_) {
        open_ = 1;
        held_ = 0;
        if (length_ <= 0 || !openSource())
            return 0;
        if (!prepareBuffer()) {
            std::fclose(file_);
            file_ = nullptr;
            return 0;
        }
        if (whole_) {
            // All of the resource at once (as much as the buffer holds), then
            // the file is closed again.
            held_ = readAt(0, buffer_, std::min(length_, bufferCapacity()));
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    if (whole_)
        return deliverHeld(held_);
    if (position_ >= length_ || !file_)
        return 0;
    const int32_t count = std::min(bufferCapacity(), length_ - position_);
    const int32_t read = readAt(position_, buffer_, count);
    blockOffset_ = position_;
    position_ += read;
    data_ = buffer_;
    return read;
}

void OMIStreamDLL16::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    resetPosition();
    if (inMemory_)
        return;
    releaseBuffer();
    held_ = 0;
    open_ = 0;
}
