// libFuzzer target: ASEQ blocks on any bytes, through the shared parse in
// both byte orders and through the older library's check and conversion on
// first load. A block the library accepts is read everywhere it points (its
// steps, its cels drawn with their lengths); one it refuses must come back
// unchanged. Nothing may be read outside the block.
#include "asequtil.h"
#include "qmxhooks.h"
#include "resutil.h"
#include "rlecel.h"
#include "wdrawrle.h"

#include "formats/aseq.h"

#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The block the load is served, alone in memory of its own size.
std::vector<uint8_t>* gBlock;
int gUses;

uint8_t gTable[256];

} // namespace

// What the library's asequtil needs of the program and the cache.
int16_t DuplicateResource;

void* QMXLoadResource(int16_t, const char*, uint32_t* size)
{
    // As the cache: no data, no use.
    if (gBlock->empty())
        return nullptr;
    ++gUses;
    DuplicateResource = gUses > 1 ? 1 : 0;
    *size = uint32_t(gBlock->size());
    return gBlock->data();
}

void QMXFreeResource(int16_t, const char*)
{
    --gUses;
}

// As the cache's check: every resource is held (the load answers for it).
bool QMXResourceHeld(const char*, int16_t)
{
    return true;
}

void RecolorRLEPic(uint8_t* picture, uint32_t size)
{
    RLERecolorCel(picture, size, gTable);
}

const SHELLBUILD& ShellBuild()
{
    static SHELLBUILD build{};
    build.animPoolSize = 2;
    return build;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The shared parse, and the conversion of what it accepts, on copies.
    for (formats::ByteOrder order : {formats::ByteOrder::Little, formats::ByteOrder::Big}) {
        std::vector<uint8_t> copy(data, data + size);
        const auto layout = formats::parseAseq({copy.data(), copy.size()}, order);
        if (!layout)
            continue;
        for (const formats::AseqImage& image : layout->images)
            check(image.offset >= layout->imageAreaOffset && image.offset + image.length <= copy.size());
        // Images may share bytes, so a converted block need not parse
        // again; it must only be read safely.
        if (order == formats::ByteOrder::Big) {
            formats::swapAseqToLittle(copy.data(), *layout);
            formats::parseAseq({copy.data(), copy.size()}, formats::ByteOrder::Little);
        }
    }

    // The library's first load.
    for (int i = 0; i < 256; ++i)
        gTable[i] = uint8_t(255 - i);
    std::vector<uint8_t> block(data, data + size);
    gBlock = &block;
    gUses = 0;
    InitAnim();
    A* a = LoadAnimatingObject(7);
    if (!a) {
        check(gUses == 0);
        check(block == std::vector<uint8_t>(data, data + size));
    } else {
        check(gUses == 1);
        int sum = 0;
        for (const SEQLOC& s : a->Data.Seqs)
            for (int i = 0; i < s.Count; ++i)
                sum += s.Steps[i].Frame;
        int16_t width = 0;
        int16_t height = 0;
        GetAOInfo(a, &width, &height);
        std::vector<uint8_t> buffer(64 * 64);
        RLETARGET target;
        target.row0 = buffer.data();
        target.pitch = 64;
        target.right = 64;
        target.bottom = 64;
        for (const CELLOC& cel : a->Data.Cels)
            RLEDrawCel(target, sum & 31, 0, cel.Data, cel.Size);
        check(LoadAnimatingObject(7) == a && a->UsageCount == 2);
        UnloadAnimatingObject(a);
        UnloadAnimatingObject(a);
        check(gUses == 0 && gAoCount == 0);
    }
    CloseAnim();
    return 0;
}
