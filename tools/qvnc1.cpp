// qvnc1: packs a file into NC1 form, or unpacks one.
//
//   qvnc1 pack IN OUT
//   qvnc1 unpack IN OUT
#include "formats/nc1.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/nc1_packer.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qvnc1 pack|unpack IN OUT\n");
        return 2;
    }
    // The mode is not checked until the input has been read, so an unreadable IN is reported
    // before an unknown mode.
    const std::string mode = argv[1];
    std::vector<uint8_t> in;
    if (!tools::readFileBytes(argv[2], in)) {
        std::fprintf(stderr, "qvnc1: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> out;
    if (mode == "pack") {
        // A size of exactly 0xFFFFFFFF bytes is still accepted; one byte more is refused.
        if (in.size() > 0xFFFFFFFFu) {
            std::fprintf(stderr, "qvnc1: %s is too large\n", argv[2]);
            return 1;
        }
        out = tools::packNC1(in);
    } else if (mode == "unpack") {
        out = formats::unpackNC1(in.data(), in.size());
        // An empty result is taken as failure, so unpacking never writes an empty OUT.
        if (out.empty()) {
            std::fprintf(stderr, "qvnc1: %s is not valid NC1 data\n", argv[2]);
            return 1;
        }
    } else {
        std::fprintf(stderr, "usage: qvnc1 pack|unpack IN OUT\n");
        return 2;
    }
    // Reached only with the whole result in memory, so a refused input or mode leaves OUT as it
    // was.
    if (!tools::writeFileBytes(argv[3], out)) {
        std::fprintf(stderr, "qvnc1: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
