#pragma once
// Memory streams: a caller's block of memory, always whole, open and
// caller-buffered.
#include <cstdint>

#include "omistreambase.h"

class OMIStreamMem : public OMIStream {
public:
    OMIStreamMem(int32_t size, const void* data);
    OMIStreamMem(const OMIStreamMem& other);

    const char* className() const override { return "OMIStreamMem"; }
    int32_t deliver() override;
    void close() override;
    OMIStream* clone() const override;
};
