/*
 * Copies a resource's bytes into a vector, which outlives the stream that is freed on return; an
 * absent, empty or undelivered resource gives an empty vector.
 */
#include "Creative/resourcebytes.h"

#include <memory>

#include "omistream.h"
#include "omresfile.h"

std::vector<uint8_t> readResourceBytes(int16_t id, const char* type)
{
    std::unique_ptr<OMIStream> resource(OMResFile::openResource(id, type, -1));
    if (!resource)
        return {};
    resource->setBufferSize(-1);
    const int32_t length = resource->deliver();
    if (length <= 0 || !resource->getData())
        return {};
    return std::vector<uint8_t>(resource->getData(), resource->getData() + length);
}
