// qvaseq: ASEQ animation blocks.
//
//   qvaseq write OUT DESCRIPTION   writes the block that the description
//                                  (tools/lib/aseq_writer.h) says
#include "tools/lib/aseq_writer.h"
#include "tools/lib/file_bytes.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qvaseq write OUT DESCRIPTION\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "write")
        return usage();
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qvaseq: cannot read %s\n", argv[3]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    tools::AseqDescription description;
    std::string error;
    std::vector<uint8_t> block;
    if (!tools::parseAseqDescription(text.str(), description, error) || !tools::writeAseq(description, block, error)) {
        std::fprintf(stderr, "qvaseq: %s: %s\n", argv[3], error.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(argv[2], block)) {
        std::fprintf(stderr, "qvaseq: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
