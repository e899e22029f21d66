#pragma once
// Random bags and the file test: values drawn at random without repetition
// (every hint or picture once before any repeats), a random number that
// avoids one value, and whether a file can be read. All randomness comes
// from rand(), which each program seeds once at start-up; nothing here
// seeds it.
#include <cstdint>

#include "omlist.h"

class RandomBag {
public:
    // a, a + 1, ..., b when b is not 0; 0, 1, ..., a - 1 when b is 0.
    RandomBag(int32_t a, int32_t b);
    ~RandomBag();
    RandomBag(const RandomBag&) = delete;
    RandomBag& operator=(const RandomBag&) = delete;

    // A value taken out at random, or -1 when the bag is empty.
    int32_t draw();
    // Takes every value out.
    void clear();
    int32_t count() const { return values_.count(); }

private:
    OMList<int32_t> values_;
};

// rand() modulo n, but the value after `excluded` (wrapping) when it hits
// it; an excluded value outside 0 ... n - 1 excludes nothing. 0 for n below 1.
int32_t randomExcept(int32_t n, int32_t excluded);

// True when the file opens for reading.
bool fileExists(const char* path);
