// Colours and the reference-counted palettes in their cache, ordered by
// last use.
#include "omcolor.h"

#include "omlist.h"

namespace {

// The palette cache, ordered by last use. Made on first use and never
// destroyed, so a program that ends from anywhere (exit -1) finds it intact.
OMList<OMPalette>& paletteCache()
{
    static OMList<OMPalette>& cache = *new OMList<OMPalette>;
    return cache;
}

} // namespace

OMPalette::OMPalette(uint16_t id, const uint8_t* data, size_t size)
    : colors_(new OMColor[256]), refCount_(0), id_(id)
{
    for (size_t i = 0; i < 256 && data && (i + 1) * 6 <= size; ++i) {
        const uint8_t* record = data + i * 6;
        colors_[i] = OMColor(uint16_t(record[0] << 8), uint16_t(record[2] << 8), uint16_t(record[4] << 8));
    }
    addRef();
}

OMPalette::OMPalette(const OMColor* colors) : colors_(new OMColor[256]), refCount_(0), id_(0)
{
    for (int i = 0; i < 256; ++i)
        colors_[i] = colors[i];
    addRef();
}

OMPalette::~OMPalette()
{
    delete[] colors_;
}

int32_t OMPalette::addRef()
{
    OMList<OMPalette>& cache = paletteCache();
    cache.remove(this);
    cache.append(this);
    return ++refCount_;
}

void OMPalette::release()
{
    if (refCount_ == 0)
        return;
    if (--refCount_ == 0) {
        paletteCache().remove(this);
        delete this;
    }
}

OMPalette* OMPalette::find(uint16_t id)
{
    OMPalette* found = paletteCache().find(+[](OMPalette* palette, uint16_t wanted) {
        return palette->getId() == wanted;
    }, id);
    if (found)
        found->addRef();
    return found;
}

OMPalette* OMPalette::latest()
{
    return paletteCache().lastItem();
}
