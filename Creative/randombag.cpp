/*
 * Holds the values as separately allocated numbers in a list; a draw unlinks one, copies it and
 * frees it, so no value comes twice. Both random picks take rand() modulo a count already known
 * not to be zero.
 */
#include "Creative/randombag.h"

#include <cstdio>
#include <cstdlib>

#include "host/system/paths.h"

RandomBag::RandomBag(int32_t a, int32_t b)
{
    const int32_t first = b != 0 ? a : 0;
    const int32_t last = b != 0 ? b : a - 1;
    // The counter is 64 bits wide, so a last value of INT32_MAX still ends the loop.
    for (int64_t v = first; v <= last; ++v)
        values_.append(new int32_t(int32_t(v)));
}

RandomBag::~RandomBag()
{
    clear();
}

int32_t RandomBag::draw()
{
    const int32_t n = values_.count();
    if (n == 0)
        return -1;
    OMListIterator<int32_t> at(values_);
    at.advance(std::rand() % n);
    int32_t* item = at.remove();
    const int32_t value = *item;
    delete item;
    return value;
}

void RandomBag::clear()
{
    values_.clear(true);
}

int32_t randomExcept(int32_t n, int32_t excluded)
{
    if (n < 1)
        return 0;
    const int32_t r = std::rand() % n;
    return r == excluded ? (r + 1) % n : r;
}

bool fileExists(const char* path)
{
    // Opened as the programs test it: an entry that cannot be read does not count.
    std::FILE* file = path ? host::openFile(path, "r") : nullptr;
    if (!file)
        return false;
    std::fclose(file);
    return true;
}
