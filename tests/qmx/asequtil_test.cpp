// Loaded animations: the byte order and the conversion on first load, the
// recolouring, "AFRM" for negative numbers, the pool and the use counts, a
// full pool and the whole-block check of damaged blocks.
#include "animtest.h"
#include "qmxtest.h"
#include "toyprogram.h"

#include "asequtil.h"
#include "wscreen.h"

#include <map>

using namespace qmxtest;
using namespace animtest;
using formats::ByteOrder;

namespace {

// Two sequences over three cels, one with a transparent pixel.
tools::AseqDescription sample(ByteOrder order)
{
    tools::AseqDescription d;
    d.order = order;
    d.framesPerSecond = 12;
    d.invisibleColor = 3;
    d.numberOfRects = 2;
    d.slot0 = {1, 2, 3, 4};
    d.sequences = {{{0, 0, 0, 0}, {2, -1, 1, 7}, {0, 0, -2, 0}}, {{5, 5, 2, 0}}};
    tools::RlePicture spotted = solid(3, 2, 0x20);
    spotted.pixels[1] = tools::kRleTransparent;
    d.images = {solid(4, 3, 0x10), spotted, solid(6, 1, 0x30)};
    return d;
}

class AnimationTest : public QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        toy::clear();
        for (int i = 0; i < 256; ++i)
            gColorTable[i] = uint8_t(i ^ 1);
        InitAnim();
    }
    void TearDown() override
    {
        CloseAnim();
        toy::clear();
        QmxTest::TearDown();
    }

    void openData(const std::vector<tools::ContainerResource>& resources)
    {
        tools::ContainerOptions options;
        options.alignShift = 0;
        DLLInfo[0] = xLoadLibrary(folder_.write("GRAPHIC.DAT", buildContainer(resources, options)).c_str());
        ASSERT_NE(DLLInfo[0], 0);
    }

    static std::vector<uint8_t> bytesOfBlock(const A* record, size_t size)
    {
        const uint8_t* data = record->Data.FrameOffsets - formats::kAseqHeaderSize;
        return std::vector<uint8_t>(data, data + size);
    }

    Folder folder_;
};

TEST_F(AnimationTest, ALittleEndianBlockIsUsedAsItLiesABigEndianOneIsConverted)
{
    const std::vector<uint8_t> little = block(sample(ByteOrder::Little));
    const std::vector<uint8_t> big = block(sample(ByteOrder::Big));
    ASSERT_EQ(little.size(), big.size());
    openData({{"ASEQ", 10, "", little}, {"ASEQ", 11, "", big}});

    std::vector<uint8_t> converted[2];
    for (int16_t number : {10, 11}) {
        SCOPED_TRACE(number);
        const A* a = LoadAnimatingObject(number);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->ResourceId, number);
        EXPECT_EQ(a->UsageCount, 1);
        EXPECT_EQ(a->Data.NumberOfSequences, 2);
        EXPECT_EQ(a->Data.NumberOfFrames, 3);
        EXPECT_EQ(a->Data.FramesPerSecond, 12);
        EXPECT_EQ(a->Data.InvisibleColor, 3);
        EXPECT_EQ(a->Data.NumberOfRects, 2);
        ASSERT_EQ(a->Data.Seqs.size(), 2u);
        EXPECT_EQ(a->CurrentSeq, &a->Data.Seqs[0]);
        EXPECT_EQ(a->Data.Seqs[0].Count, 3);
        EXPECT_EQ(a->Data.Seqs[1].Count, 1);
        const SequenceStruct& step = a->Data.Seqs[0].Steps[1];
        EXPECT_EQ((std::vector<int>{step.DeltaX, step.DeltaY, step.Frame, step.Pad}),
                  (std::vector<int>{2, -1, 1, 7}));
        EXPECT_EQ(a->Data.Seqs[1].Steps[0].Frame, 2);
        EXPECT_EQ(GetFrameWidth(a, 1), 3);
        EXPECT_EQ(GetFrameHeight(a, 1), 2);
        int16_t width = 0;
        int16_t height = 0;
        GetAOInfo(a, &width, &height);
        EXPECT_EQ(width, 6);
        EXPECT_EQ(height, 3);
        EXPECT_EQ(a->Data.Cels[0].Data[7], 0x11);   // cel 0's fill, 0x10 remapped
        converted[number - 10] = bytesOfBlock(a, little.size());
    }
    // Converted and remapped, the big-endian block is the little-endian one
    // byte for byte: header words, offsets, steps and cel headers turned, the
    // slots left, and every colour remapped once.
    EXPECT_EQ(converted[0], converted[1]);
    EXPECT_EQ(converted[0][4], 12);
    EXPECT_EQ(converted[0][5], 0);
}

TEST_F(AnimationTest, LoadsOfOneNumberShareARecordAndACacheEntry)
{
    openData({{"ASEQ", 10, "", block(sample(ByteOrder::Big))}, {"AFRM", 5, "", block(sample(ByteOrder::Little))}});
    A* first = LoadAnimatingObject(10);
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t> once = bytesOfBlock(first, 20);
    EXPECT_EQ(LoadAnimatingObject(10), first);
    EXPECT_EQ(LoadAnimatingObject(10), first);
    EXPECT_EQ(first->UsageCount, 3);
    EXPECT_EQ(bytesOfBlock(first, 20), once);   // converted on the first load only
    ASSERT_EQ(gResourceCount, 1);
    EXPECT_EQ(gResInfo[0].UsageCount, 3);
    EXPECT_EQ(gAoCount, 1);

    // A negative number loads "AFRM" with its absolute value.
    A* frame = LoadAnimatingObject(-5);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ResourceId, -5);
    EXPECT_EQ(gResInfo[1].ResId, 5);
    EXPECT_EQ(gResInfo[1].ResType, ConvStrToUint32("AFRM"));

    // The first record leaves the pool: its pointer changes places with the
    // last in use, the records stay where they are.
    for (int i = 0; i < 3; ++i)
        UnloadAnimatingObject(first);
    EXPECT_EQ(gAoCount, 1);
    EXPECT_EQ(gAoList[0], frame);
    EXPECT_EQ(gAoList[1], first);
    EXPECT_EQ(gResourceCount, 1);
    EXPECT_EQ(gResInfo[0].ResId, 5);
    UnloadAnimatingObject(first);   // no longer in use: nothing
    UnloadAnimatingObject(frame);
    EXPECT_EQ(gAoCount, 0);
    EXPECT_EQ(gResourceCount, 0);
}

TEST_F(AnimationTest, TheAnimationAfterAFullPoolIsRefusedWithItsCacheUseReturned)
{
    std::vector<tools::ContainerResource> resources;
    const std::vector<uint8_t> one = block(animation({{0, 0, 0, 0}}, {solid(1, 1, 1)}));
    for (uint16_t id = 1; id <= 151; ++id)
        resources.push_back({"ASEQ", id, "", one});
    openData(resources);
    for (int16_t id = 1; id <= 150; ++id)
        ASSERT_NE(LoadAnimatingObject(id), nullptr) << id;
    EXPECT_EQ(LoadAnimatingObject(151), nullptr);
    EXPECT_EQ(gAoCount, 150);
    EXPECT_EQ(gResourceCount, 150);
    // A loaded one still counts up.
    EXPECT_NE(LoadAnimatingObject(150), nullptr);
}

// A search of the test's own that serves blocks from memory and keeps a
// copy of each as it was released, so that a refused block can be read
// afterwards.
std::map<int16_t, std::vector<uint8_t>> gServed;
std::vector<std::vector<uint8_t>> gReleased;

void serve(const char*, int16_t number, HGLOBAL* handle, void** data)
{
    *handle = nullptr;
    *data = nullptr;
    auto it = gServed.find(number);
    if (it == gServed.end())
        return;
    *handle = xGlobalAlloc(uint32_t(it->second.size()));
    *data = xLockResource(*handle);
    std::memcpy(*data, it->second.data(), it->second.size());
}

int16_t keep(HGLOBAL handle)
{
    gReleased.push_back(blockBytes(handle));
    xGlobalFree(handle);
    return 0;
}

TEST_F(AnimationTest, ADamagedBlockIsRefusedWholeAndLeftAsItWas)
{
    toy::program().build.loadResource = serve;
    toy::program().build.unloadResource = keep;
    const std::vector<uint8_t> good = block(sample(ByteOrder::Big));
    auto set16 = [](std::vector<uint8_t> b, size_t at, int v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
        return b;
    };
    // Offsets in the big-endian sample: table at 10 (3 x 4), slots at 22
    // (2 x 4), sequence 0's count at 30, sequence 1's at 56, cels from 66.
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> lastCelCut = good;
    lastCelCut.pop_back();
    std::vector<uint8_t> farCel = good;
    farCel[10 + 8] = 0x7F;   // cel 2's offset far past the end
    const Row rows[] = {
        {"no sequence", set16(good, 0, 0)},
        {"a negative cel count", set16(good, 2, -1)},
        {"more cels than the table holds", set16(good, 2, 2000)},
        {"a step count past the end", set16(good, 56, 400)},
        {"a negative step count", set16(good, 30, -2)},
        {"a cel offset past the end", farCel},
        {"the last cel's runs cut short", lastCelCut},
        {"the header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
    };
    ASSERT_NE(formats::parseAseq({good.data(), good.size()}, ByteOrder::Big), std::nullopt);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gServed[20] = row.bytes;
        gReleased.clear();
        EXPECT_EQ(LoadAnimatingObject(20), nullptr);
        EXPECT_EQ(gReleased, std::vector<std::vector<uint8_t>>{row.bytes});
        EXPECT_EQ(gResourceCount, 0);
        EXPECT_EQ(gAoCount, 0);
    }
    gServed[20] = good;
    EXPECT_NE(LoadAnimatingObject(20), nullptr);
}

TEST_F(AnimationTest, WordsAndValuesTurnInPlace)
{
    uint8_t words[] = {1, 2, 3, 4, 5};
    SwapNWords(words, 2);
    EXPECT_EQ(std::vector<uint8_t>(words, words + 5), (std::vector<uint8_t>{2, 1, 4, 3, 5}));
    uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapN32s(values, 2);
    EXPECT_EQ(std::vector<uint8_t>(values, values + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
}

} // namespace
