// Unpacking of NC1-packed ASEQ resources into owned memory streams.
#include "Creative/expandedstream.h"

#include <climits>

#include "formats/nc1.h"

ExpandedResourceStream::ExpandedResourceStream(std::vector<uint8_t> bytes)
    : ExpandedResourceStream(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

ExpandedResourceStream::ExpandedResourceStream(std::shared_ptr<const std::vector<uint8_t>> bytes)
    : OMIStreamMem(static_cast<int32_t>(bytes->size()), bytes->data()), bytes_(std::move(bytes)) {}

ExpandedResourceStream::ExpandedResourceStream(const ExpandedResourceStream& other)
    : OMIStreamMem(other), bytes_(other.bytes_) {}

OMIStream* ExpandedResourceStream::clone() const {
    auto* copy = new ExpandedResourceStream(*this);
    copy->matchCurrentBlock(*this);
    return copy;
}

OMIStream* loadASEQFromResource(OMIStream* stream) {
    if (!stream)
        return nullptr;
    stream->seek(0);
    int32_t count = stream->deliver();
    if (count <= 0 || !formats::isNC1(stream->getData(), static_cast<size_t>(count))) {
        // The check read the start (or all) of it: the caller reads from the start.
        stream->seek(0);
        return stream;
    }

    std::vector<uint8_t> unpacked;
    if (stream->isWhole()) {
        unpacked = formats::unpackNC1(stream->getData(), static_cast<size_t>(count));
    } else {
        std::vector<uint8_t> packed;
        do {
            packed.insert(packed.end(), stream->getData(), stream->getData() + count);
        } while ((count = stream->deliver()) > 0);
        unpacked = formats::unpackNC1(packed.data(), packed.size());
    }
    // A stream's length is 32-bit; more than that counts as malformed.
    if (unpacked.size() > static_cast<size_t>(INT32_MAX))
        unpacked.clear();
    delete stream;
    return new ExpandedResourceStream(std::move(unpacked));
}
