// qvplayer: writes a player's progress record (users\user<N>GP.DAT), a new
// player's record changed by the given assignments.
//
//   qvplayer FILE [FIELD=VALUE...]
//   e.g. qvplayer user3GP.DAT level=1,0,2 numProb[1][2]=5 zntAttempted[1][2]=6
#include "tools/lib/player_record_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvplayer FILE [FIELD=VALUE...]\n");
        return 2;
    }
    formats::USER_INFO record = tools::newPlayerRecord();
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!tools::setPlayerRecordField(record, argv[i], error)) {
            std::fprintf(stderr, "qvplayer: %s\n", error.c_str());
            return 2;
        }
    }
    if (!tools::writePlayerRecord(argv[1], record)) {
        std::fprintf(stderr, "qvplayer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
