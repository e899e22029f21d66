// ASEQUTIL: the pool of loaded animations, and the check and conversion of
// a block on its first load.
#include "asequtil.h"

#include "qmxhooks.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "wdrawrle.h"

#include "formats/aseq.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Loads animations from resources and shares each one among its users through a fixed pool of
// records. The first gAoCount pointers in gAoList are in use and the rest are free; the records
// themselves sit in gAoBuff. A first load checks the block, converts it in place and points the
// record into it, while a repeated load only raises UsageCount. Each counted use stands for one
// use of the resource, which UnloadAnimatingObject or CloseAnim gives back. InitAnim has to run
// first, as loading without a pool yields null.
A* gAoBuff;
A** gAoList;
int16_t gAoCount;

namespace {

// A little-endian frame rate of 255 or more is a big-endian block.
constexpr int16_t kBigEndianRate = 255;
// Byte offset of the rate, the third 16-bit word of the block.
constexpr size_t kFrameRateWord = 4;

int16_t poolSize()
{
    return gAoList ? std::max<int16_t>(ShellBuild().animPoolSize, 0) : 0;
}

// "ASEQ" for numbers >= 0, "AFRM" with the absolute value for the others.
const char* typeOf(int16_t number)
{
    return number >= 0 ? "ASEQ" : "AFRM";
}

// Records keep the signed number, so -12 (AFRM 12) and 12 (ASEQ 12) remain separate entries.
int16_t idOf(int16_t number)
{
    return number >= 0 ? number : int16_t(-number);
}

// Put together from single bytes, so odd offsets work and the host's byte order does not matter:
// 2C 01 gives 300.
int16_t word(const uint8_t* block, size_t offset)
{
    return int16_t(block[offset] | block[offset + 1] << 8);
}

A* inUse(int16_t number)
{
    for (int i = gAoCount - 1; i >= 0; --i)
        if (gAoList[i]->ResourceId == number)
            return gAoList[i];
    return nullptr;
}

int inUseIndex(const A* record)
{
    for (int i = 0; i < gAoCount; ++i)
        if (gAoList[i] == record)
            return i;
    return -1;
}

// Checks the whole block, then converts it in place and fills the record.
// False, with nothing changed, when the block fails the checks.
bool convert(uint8_t* block, uint32_t size, A& record)
{
    const formats::ByteView view{block, size};
    const auto rate = formats::readU16(view, kFrameRateWord);
    // A rate of 10 stored big-endian is 00 0A and reads here as 2560, so the block is taken as
    // big-endian; stored as 0A 00 it reads as 10. If the word cannot be read, little-endian is
    // assumed and parseAseq decides.
    const formats::ByteOrder order = rate && int16_t(*rate) >= kBigEndianRate ? formats::ByteOrder::Big
                                                                              : formats::ByteOrder::Little;
    const auto layout = formats::parseAseq(view, order);
    if (!layout)
        return false;
    if (order == formats::ByteOrder::Big) {
        formats::swapAseqToLittle(block, *layout);
        // Covers the words at offsets 4, 6 and 8, which must be little-endian before word() reads
        // them below.
        SwapNWords(block + kFrameRateWord, 3);
    }
    AnimatingDataStruct& data = record.Data;
    data.NumberOfSequences = word(block, 0);
    data.NumberOfFrames = word(block, 2);
    data.FramesPerSecond = word(block, 4);
    data.InvisibleColor = word(block, 6);
    data.NumberOfRects = word(block, 8);
    // The record points into the block and copies none of its pictures or steps, so the block must
    // stay loaded as long as the record is in use.
    data.FrameOffsets = block + layout->imageTableOffset;
    data.BasePtr = block + layout->imageAreaOffset;
    data.Seqs.clear();
    for (const formats::AseqSequence& s : layout->sequences)
        data.Seqs.push_back(SEQLOC{reinterpret_cast<const SequenceStruct*>(block + s.stepsOffset()),
                                   int16_t(s.stepCount)});
    data.Cels.clear();
    for (const formats::AseqImage& image : layout->images)
        data.Cels.push_back(CELLOC{block + image.offset, uint32_t(image.length)});
    // Cels that share their bytes are remapped once.
    for (size_t offset : formats::distinctImageOffsets(*layout)) {
        const auto same = std::find_if(layout->images.begin(), layout->images.end(),
                                       [&](const formats::AseqImage& image) { return image.offset == offset; });
        // A second pass over shared bytes would remap colours that had been remapped already.
        RecolorRLEPic(block + offset, uint32_t(same->length));
    }
    // Points into the Seqs vector; adding sequences later could move its storage and leave this
    // pointer stale.
    record.CurrentSeq = &data.Seqs[0];
    return true;
}

void release(A& record)
{
    record = A();
}

} // namespace

void InitAnim()
{
    QMXTrace("InitAnim");
    const int16_t size = std::max<int16_t>(ShellBuild().animPoolSize, 0);
    gAoBuff = new A[size_t(size)];
    gAoList = new A*[size_t(size)];
    for (int i = 0; i < size; ++i)
        gAoList[i] = &gAoBuff[i];
    gAoCount = 0;
}

void CloseAnim()
{
    QMXTrace("CloseAnim");
    for (int i = gAoCount - 1; i >= 0; --i) {
        const A& record = *gAoList[i];
        // Every successful load took one use of the resource, so as many are returned.
        for (int use = 0; use < record.UsageCount; ++use)
            QMXFreeResource(idOf(record.ResourceId), typeOf(record.ResourceId));
    }
    delete[] gAoList;
    delete[] gAoBuff;
    // With the list null, LoadAnimatingObject refuses and poolSize gives 0 until InitAnim runs
    // again.
    gAoList = nullptr;
    gAoBuff = nullptr;
    gAoCount = 0;
}

A* LoadAnimatingObject(int16_t number)
{
    if (!gAoList)
        return nullptr;
    const char* type = typeOf(number);
    const int16_t id = idOf(number);
    uint32_t size = 0;
    auto* block = static_cast<uint8_t*>(QMXLoadResource(id, type, &size));
    if (!block)
        return nullptr;
    // A duplicate must not reach convert: its bytes have already been swapped and recoloured.
    if (DuplicateResource == 1) {
        // Converted already, by the record that holds it. A block cached
        // for another holder is not one of ours: its use goes back.
        if (A* record = inUse(number)) {
            ++record->UsageCount;
            return record;
        }
        QMXFreeResource(id, type);
        return nullptr;
    }
    // Tested before gAoList is indexed; the use just taken goes back, as on the other failure
    // paths.
    if (gAoCount >= poolSize()) {
        QMXFreeResource(id, type);
        return nullptr;
    }
    // The first free record is filled but not yet counted, so a failed conversion only has to
    // reset it.
    A& record = *gAoList[gAoCount];
    if (!convert(block, size, record)) {
        release(record);
        QMXFreeResource(id, type);
        return nullptr;
    }
    record.UsageCount = 1;
    record.ResourceId = number;
    ++gAoCount;
    return &record;
}

void UnloadAnimatingObject(A* record)
{
    if (!record || record->ResourceId == 0)
        return;
    const int i = inUseIndex(record);
    if (i < 0)
        return;
    // Done before release, which wipes the number needed here.
    QMXFreeResource(idOf(record->ResourceId), typeOf(record->ResourceId));
    if (--record->UsageCount > 0)
        return;
    // The record stays where it is (objects point at it); its pointer
    // changes places with the last in use.
    std::swap(gAoList[i], gAoList[gAoCount - 1]);
    --gAoCount;
    release(*record);
}

bool AnimHeld(int16_t number)
{
    return QMXResourceHeld(typeOf(number), idOf(number));
}

namespace {

const CELLOC* celOf(const A* record, int16_t cel)
{
    if (!record || cel < 0 || size_t(cel) >= record->Data.Cels.size())
        return nullptr;
    return &record->Data.Cels[size_t(cel)];
}

} // namespace

// The width is the word at byte 2 of the cel's data and the height the word at byte 4; a cel that
// does not exist measures 0.
int16_t GetFrameWidth(const A* record, int16_t cel)
{
    const CELLOC* c = celOf(record, cel);
    return c ? word(c->Data, 2) : 0;
}

int16_t GetFrameHeight(const A* record, int16_t cel)
{
    const CELLOC* c = celOf(record, cel);
    return c ? word(c->Data, 4) : 0;
}

// The two maxima are independent: cels of 10 by 40 and 30 by 20 give 30 by 40, a box that holds
// either. A null record gives zeros.
void GetAOInfo(const A* record, int16_t* width, int16_t* height)
{
    int16_t w = 0;
    int16_t h = 0;
    if (record) {
        for (size_t cel = 0; cel < record->Data.Cels.size(); ++cel) {
            w = std::max(w, GetFrameWidth(record, int16_t(cel)));
            h = std::max(h, GetFrameHeight(record, int16_t(cel)));
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// n counts words, not bytes; swapping byte by byte needs no alignment.
void SwapNWords(void* words, int32_t n)
{
    auto* p = static_cast<uint8_t*>(words);
    for (int32_t i = 0; i < n; ++i, p += 2)
        std::swap(p[0], p[1]);
}

// Reverses four bytes per value, so 01 02 03 04 becomes 04 03 02 01.
void SwapN32s(void* values, int32_t n)
{
    auto* p = static_cast<uint8_t*>(values);
    for (int32_t i = 0; i < n; ++i, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}
