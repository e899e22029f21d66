#pragma once
// Animation resources may be stored NC1-packed in the resource files; every
// ASEQ load passes the opened resource stream through loadASEQFromResource,
// which answers a memory stream over the unpacked bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "omistream.h"

// A memory stream that owns its bytes. It names itself "OMIStreamMem"; its
// clones read the same bytes, which are freed with the last of them.
class ExpandedResourceStream : public OMIStreamMem {
public:
    explicit ExpandedResourceStream(std::vector<uint8_t> bytes);
    ExpandedResourceStream(const ExpandedResourceStream& other);

    OMIStream* clone() const override;

    // The streams that read these bytes (tests).
    long bytesUseCount() const { return bytes_.use_count(); }

private:
    explicit ExpandedResourceStream(std::shared_ptr<const std::vector<uint8_t>> bytes);

    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// Reads the whole resource. Data without the NC1 signature: the given stream
// itself. Packed data: the given stream is deleted and a new
// ExpandedResourceStream (owned by the caller) over the unpacked bytes is
// answered; malformed packed data gives an empty one. Null for null.
OMIStream* loadASEQFromResource(OMIStream* stream);
