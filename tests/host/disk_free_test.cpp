// The free space of a drive: the setting's fixed size, the mapped folder
// asked, and an unmapped drive.
#include "host/system/disk_free.h"

#include "host/system/paths.h"
#include "host/system/settings.h"

#include <gtest/gtest.h>

namespace {

// Checks a drive's free space as a cluster count, both from a configured size and from the mapped
// folder. Settings are process-wide, so the fixture copies them before each test body and puts
// them back in TearDown, even after a failed assertion.
class DiskFreeTest : public ::testing::Test {
protected:
    void TearDown() override { host::useSettings(saved_); }
    host::Settings saved_ = host::settings();
};

TEST_F(DiskFreeTest, TheSettingAnswersAFixedSizeInClusters)
{
    struct Row {
        const char* bytes;
        uint32_t clusters;
    };
    // Bytes divide by 4096 and round down, so 10000 gives 2. The last size needs more than 32 bits
    // of clusters and is held at 0xFFFFFFFF.
    const Row rows[] = {{"0", 0}, {"4096", 1}, {"10000", 2}, {"1099511627776", 268435456},
                        {"99999999999999999", 0xFFFFFFFFu}};
    for (const Row& row : rows) {
        host::useSettings(host::Settings::fromPairs({{"disk-free", row.bytes}}));
        host::DiskFree free;
        ASSERT_TRUE(host::getDiskFreeSpace('C', &free)) << row.bytes;
        EXPECT_EQ(free.freeClusters, row.clusters) << row.bytes;
        EXPECT_EQ(free.sectorsPerCluster * free.bytesPerSector, 4096u);
    }
}

TEST_F(DiskFreeTest, WithoutTheSettingTheMappedFolderIsAskedAndAnUnmappedDriveIsNot)
{
    host::DiskFree free;
    EXPECT_TRUE(host::getDiskFreeSpace('C', &free));
    EXPECT_GT(free.totalClusters, 0u);
    EXPECT_FALSE(host::getDiskFreeSpace('Q', &free));
}

} // namespace
