// qvstudiofile: writes a creative program's studio user file
// (users\<key>.dat): a new player's file changed by the given assignments
// to its record.
//
//   qvstudiofile FILE [OFFSET=V | OFFSET:16=V ...]
//   e.g. qvstudiofile user3.dat 24:16=6 26:16=3 58=1 849:16=2000
#include "tools/lib/file_bytes.h"
#include "tools/lib/studio_user_file_writer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvstudiofile FILE [OFFSET=V | OFFSET:16=V ...]\n");
        return 2;
    }
    std::vector<uint8_t> file = tools::newStudioUserFile();
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!tools::setStudioRecordField(file, argv[i], error)) {
            std::fprintf(stderr, "qvstudiofile: %s\n", error.c_str());
            return 2;
        }
    }
    if (!tools::writeFileBytes(argv[1], file)) {
        std::fprintf(stderr, "qvstudiofile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
