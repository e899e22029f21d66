// libFuzzer target: the NC1 unpacker on any input, and the packer's output
// unpacking to the input again.
#include "formats/nc1.h"
#include "tools/lib/nc1_packer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> out = formats::unpackNC1(data, size);
    if (!out.empty() && out.size() != formats::nc1UnpackedSize(data, size))
        std::abort();

    const std::vector<uint8_t> packed = tools::packNC1(data, size);
    const std::vector<uint8_t> back = formats::unpackNC1(packed.data(), packed.size());
    if (back != std::vector<uint8_t>(data, data + size))
        std::abort();
    return 0;
}
