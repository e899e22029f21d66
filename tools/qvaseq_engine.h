#pragma once
// The engine half of qvaseq: dump and play of one block on a headless
// 640 x 480 stage, run as the program's entry.
#include <cstdint>
#include <string>
#include <vector>

struct QvaseqRequest {
    bool play = false;
    std::string file;
    std::vector<uint8_t> block;
    int32_t sequence = 0;
    int32_t repeat = 0;
    int32_t milliseconds = 1000;
    // The exit status: 0 done, 1 the block failed its checks.
    int status = 0;
};

QvaseqRequest& qvaseqRequest();
void qvaseqEntry();
