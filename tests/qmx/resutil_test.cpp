// The resource cache: use counts, DuplicateResource, the order of entries
// after a release, a full cache and the release of everything.
#include "qmxtest.h"

using namespace qmxtest;

namespace {

// Fixture with one data file holding one "ASEQ" more than the cache has room for, and a "WAVE"
// sharing number 1 with an "ASEQ".
class ResourceCacheTest : public QmxTest {
protected:
    void SetUp() override
    {
        // The base reset closes the data files and frees every library slot, so it has to run
        // before the container is opened.
        QmxTest::SetUp();
        std::vector<tools::ContainerResource> resources;
        for (uint16_t id = 1; id <= kMaxCachedResources + 1; ++id)
            resources.push_back({"ASEQ", id, "", bytesOf("aseq " + std::to_string(id))});
        resources.push_back({"WAVE", 1, "", bytesOf("wave one")});
        tools::ContainerOptions options;
        // One-byte units keep sizes exact: "aseq 1" is reported as 6 bytes, without padding.
        options.alignShift = 0;
        DLLInfo[0] = xLoadLibrary(folder_.write("GRAPHIC.DAT", buildContainer(resources, options)).c_str());
        ASSERT_NE(DLLInfo[0], 0);
    }

    // Numbers in slot order, so a test sees both what is cached and where. Types are left out.
    static std::vector<int16_t> cachedIds()
    {
        std::vector<int16_t> ids;
        for (int i = 0; i < gResourceCount; ++i)
            ids.push_back(gResInfo[i].ResId);
        return ids;
    }

    Folder folder_;
};

TEST_F(ResourceCacheTest, ASecondLoadCountsAUseOfTheSameData)
{
    uint32_t size = 0;
    void* first = QMXLoadResource(1, "ASEQ", &size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DuplicateResource, 0);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(static_cast<const char*>(first), size), "aseq 1");

    EXPECT_EQ(QMXLoadResource(1, "ASEQ", &size), first);
    EXPECT_EQ(DuplicateResource, 1);
    EXPECT_EQ(size, 6u);
    // Stops the test here if the count is wrong, before entry 0 is looked at.
    ASSERT_EQ(gResourceCount, 1);
    EXPECT_EQ(gResInfo[0].UsageCount, 2);
    EXPECT_EQ(gResInfo[0].ResType, ConvStrToUint32("ASEQ"));

    // The same number of another type is another resource.
    void* wave = QMXLoadResource(1, "WAVE");
    EXPECT_NE(wave, first);
    EXPECT_EQ(DuplicateResource, 0);
    EXPECT_EQ(gResourceCount, 2);
}

TEST_F(ResourceCacheTest, TheLastFreeUnloadsAndLaterEntriesMoveDown)
{
    for (int16_t id : {1, 2, 3, 4})
        QMXLoadResource(id, "ASEQ");
    // Brings number 2 to two uses, so the first free below only lowers the count and the second
    // removes the entry.
    QMXLoadResource(2, "ASEQ");

    QMXFreeResource(2, "ASEQ");
    EXPECT_EQ(DuplicateResource, 1);
    EXPECT_EQ(cachedIds(), (std::vector<int16_t>{1, 2, 3, 4}));
    QMXFreeResource(2, "ASEQ");
    EXPECT_EQ(DuplicateResource, 0);
    EXPECT_EQ(cachedIds(), (std::vector<int16_t>{1, 3, 4}));
    // Number 3 moved from slot 2 to slot 1; its data pointer must have moved along with its
    // number.
    EXPECT_EQ(std::string(static_cast<const char*>(gResInfo[1].DataPtr), 6), "aseq 3");

    // Unknown entries are left alone.
    DuplicateResource = 7;
    QMXFreeResource(2, "ASEQ");
    QMXFreeResource(1, "WAVE");
    QMXFreeResource(1, nullptr);
    EXPECT_EQ(DuplicateResource, 7);
    EXPECT_EQ(cachedIds(), (std::vector<int16_t>{1, 3, 4}));
}

TEST_F(ResourceCacheTest, AFullCacheLoadsNothingNewButCountsUses)
{
    for (int16_t id = 1; id <= kMaxCachedResources; ++id)
        ASSERT_NE(QMXLoadResource(id, "ASEQ"), nullptr) << id;
    // This number is in the file, so the null comes from the full cache and not from a failed
    // lookup.
    EXPECT_EQ(QMXLoadResource(kMaxCachedResources + 1, "ASEQ"), nullptr);
    EXPECT_EQ(gResourceCount, kMaxCachedResources);
    EXPECT_NE(QMXLoadResource(7, "ASEQ"), nullptr);
    // Numbers start at 1 and slots at 0, so number 7 sits in slot 6.
    EXPECT_EQ(gResInfo[6].UsageCount, 2);

    // Empties the cache whatever the use counts, number 7 having two. The number refused above
    // then loads.
    QMXCloseResource();
    EXPECT_EQ(gResourceCount, 0);
    EXPECT_NE(QMXLoadResource(kMaxCachedResources + 1, "ASEQ"), nullptr);
}

// 'W' is 0x57 and lands lowest, 'E' is 0x45 and lands highest. Characters past the fourth are
// ignored, missing ones leave zero bytes, and null gives 0 like an empty string.
TEST(ConvStrToUint32Test, TheFirstCharacterIsTheLowByte)
{
    EXPECT_EQ(ConvStrToUint32("WAVE"), 0x45564157u);
    EXPECT_EQ(ConvStrToUint32("snd "), 0x20646E73u);
    EXPECT_EQ(ConvStrToUint32("ASEQ and more"), ConvStrToUint32("ASEQ"));
    EXPECT_EQ(ConvStrToUint32("AB"), 0x4241u);
    EXPECT_EQ(ConvStrToUint32(""), 0u);
    EXPECT_EQ(ConvStrToUint32(nullptr), 0u);
}

} // namespace
