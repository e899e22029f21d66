#pragma once
// A resource of the open resource files read whole: the readers of TEXT,
// COMB and LIPS data take its bytes and keep nothing open.
#include <cstdint>
#include <vector>

// Resource (id, type) read whole (dialog 4011 while no open file holds
// it); empty when it cannot be had or holds nothing.
std::vector<uint8_t> readResourceBytes(int16_t id, const char* type);
