// File-system drivers: the numbered drives (always empty), the DOS driver's
// open, read, write, close, listing, information and removal, and the file
// jobs of the reporter's engine going through them.
#include "omfilesys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "omfilecopier.h"
#include "omsearch.h"
#include "tests/enginetest.h"
#include "testfiles.h"

namespace {

using restest::pattern;

// A path belongs to a numbered drive when a digit comes first and a colon directly follows it. So
// "5:x" and "0:" get no driver, while "5", "5x" and "x5:" each miss part of that form and fall to
// the default driver, as the empty and null paths do.
TEST(OMFileSystemTest, NumberedDrivesHaveNoDriver)
{
    OMFileSystem* dos = OMFileSystem::defaultDriver();
    const struct {
        const char* path;
        OMFileSystem* driver;
    } rows[] = {
        {"", dos}, {"a", dos}, {"5", dos}, {"C:x", dos}, {"x5:", dos}, {"5x", dos},
        {"5:x", nullptr}, {"0:", nullptr}, {"9:\\a\\b", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OMFileSystem::driverFor(row.path), row.driver) << row.path;
    EXPECT_EQ(OMFileSystem::driverFor(nullptr), dos);

    EXPECT_TRUE(OMFileSystem::isKnownDriver(dos));
    EXPECT_FALSE(OMFileSystem::isKnownDriver(nullptr));
    // Being known depends on the object, not its class: this local driver has the same type as the
    // default one and is still refused.
    OMDOSFileSystem stranger;
    EXPECT_FALSE(OMFileSystem::isKnownDriver(&stranger));

    OMFileStatus status;
    // The 9 is a marker. Without a driver getInfo returns 0 and leaves the status alone, unlike
    // the DOS driver, which clears the size even when its query fails.
    status.size = 9;
    EXPECT_EQ(OMFileSystem::getInfo("5:\\a.rsc", status), 0);
    EXPECT_EQ(status.size, 9) << "no driver touched it";
    EXPECT_EQ(OMFileSystem::remove("5:\\a.rsc"), 0);
    const OMDirectoryRecord* records = nullptr;
    // Starts at 7 so that the 0 below must have been written by listDirectory itself, which resets
    // the count even when no driver exists to ask.
    int32_t count = 7;
    EXPECT_EQ(OMFileSystem::listDirectory("5:*.*", records, count), 0);
    EXPECT_EQ(count, 0);
}

TEST(OMFileSystemTest, TheBaseDriverDoesNothing)
{
    OMFileSystem base;
    OMFileRequest request;
    OMFileStatus status;
    const OMDirectoryRecord* records = nullptr;
    int32_t count = 0;
    // The seven results are added up, so a single nonzero answer from the base class breaks the
    // sum.
    EXPECT_EQ(base.open(request) + base.read(request) + base.write(request) + base.close(request) +
                  base.list("*.*", records, count) + base.info("x", status) + base.erase("x"),
              0);
}

TEST(OMFileSystemTest, TheDOSDriverOpensReadsWritesAndCloses)
{
    restest::Folder folder;
    const std::string path = folder.write("data.bin", pattern(1000));
    // The cast is unchecked and relies on the default driver being an OMDOSFileSystem.
    OMDOSFileSystem& dos = *static_cast<OMDOSFileSystem*>(OMFileSystem::defaultDriver());

    OMFileRequest missing;
    const std::string missingPath = folder.winPath("none.bin");
    missing.name = missingPath.c_str();
    // Handle and size get false values first, so the two -1 results prove that a failed open
    // overwrites them.
    missing.handle = 3;
    missing.size = 12;
    EXPECT_EQ(dos.open(missing), 0);
    EXPECT_EQ(missing.handle, -1);
    EXPECT_EQ(missing.size, -1);

    OMFileRequest in;
    in.name = path.c_str();
    ASSERT_NE(dos.open(in), 0);
    EXPECT_GE(in.handle, 0);
    EXPECT_EQ(in.size, 1000);
    std::vector<uint8_t> buffer(100);
    in.buffer = buffer.data();
    // Only 50 of the 1000 bytes lie past offset 950, so a request for 100 comes back short. That
    // still counts as success, and bytesRead tells how much of the buffer is valid.
    in.offset = 950;
    in.readCount = 100;
    EXPECT_NE(dos.read(in), 0);
    EXPECT_EQ(in.bytesRead, 50);
    const std::vector<uint8_t> all = pattern(1000);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 50), std::vector<uint8_t>(all.begin() + 950, all.end()));
    EXPECT_NE(dos.close(in), 0);
    // Close resets the handle in the request, which makes the next read with the same request fail
    // with bytesRead -1.
    EXPECT_EQ(in.handle, -1);
    EXPECT_EQ(dos.read(in), 0) << "closed";
    EXPECT_EQ(in.bytesRead, -1);

    OMFileRequest out;
    const std::string outPath = folder.winPath("out.bin");
    out.name = outPath.c_str();
    out.flags = host::CRT_O_RDWR | host::CRT_O_CREAT;
    out.permission = host::CRT_S_IREAD | host::CRT_S_IWRITE;
    ASSERT_NE(dos.open(out), 0);
    EXPECT_EQ(out.size, 0);
    const char text[] = "written";
    // Read and write share one non-const buffer field, hence the cast. The count of 7 leaves out
    // the terminating zero of the text.
    out.buffer = const_cast<char*>(text);
    // Writing at offset 2 of an empty file leaves a gap of two bytes. They read back as zero, and
    // the text begins at the third byte.
    out.offset = 2;
    out.writeCount = 7;
    EXPECT_NE(dos.write(out), 0);
    EXPECT_EQ(out.bytesWritten, 7);
    dos.close(out);
    const std::vector<uint8_t> written = folder.read("out.bin");
    EXPECT_EQ(std::string(written.begin() + 2, written.end()), "written");
    EXPECT_EQ(written[0], 0);
}

TEST(OMFileSystemTest, ListingsInformationAndRemoval)
{
    restest::Folder folder;
    folder.write("a.rsc", pattern(10));
    // The upper-case name shows that matching ignores case: "*.rsc" lists this file, and "b.rsc"
    // finds and removes it further down.
    folder.write("B.RSC", pattern(20));
    folder.write("c.txt", pattern(1));
    const OMDirectoryRecord* records = nullptr;
    int32_t count = 5;
    EXPECT_EQ(OMFileSystem::listDirectory("", records, count), 0) << "an empty pattern";
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0);

    const std::string rsc = folder.winPath("*.rsc");
    ASSERT_NE(OMFileSystem::listDirectory(rsc.c_str(), records, count), 0);
    ASSERT_EQ(count, 2);
    // The order of a listing is not relied on, so the names are copied and sorted. Capitals sort
    // before small letters, which puts "B.RSC" first.
    std::vector<std::string> names{records[0].name, records[1].name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.RSC", "a.rsc"}));
    const OMDirectoryRecord* a = records[0].name == "a.rsc" ? &records[0] : &records[1];
    EXPECT_EQ(a->size, 10u);
    EXPECT_EQ(a->attributes, host::CRT_A_ARCH);

    // The next listing replaces the first.
    const std::string txt = folder.winPath("*.txt");
    ASSERT_NE(OMFileSystem::listDirectory(txt.c_str(), records, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].name, "c.txt");
    const std::string none = folder.winPath("*.wav");
    EXPECT_EQ(OMFileSystem::listDirectory(none.c_str(), records, count), 0);
    EXPECT_EQ(count, 0);

    OMFileStatus status;
    const std::string b = folder.winPath("b.rsc");
    ASSERT_NE(OMFileSystem::getInfo(b.c_str(), status), 0);
    EXPECT_EQ(status.size, 20);
    EXPECT_NE(OMFileSystem::remove(b.c_str()), 0);
    EXPECT_FALSE(folder.exists("B.RSC"));
    // The status still holds 20 from the successful query, so the 0 checked next shows that a
    // failed query does not leave old values behind.
    EXPECT_EQ(OMFileSystem::getInfo(b.c_str(), status), 0);
    EXPECT_EQ(status.size, 0) << "cleared before the query";
    EXPECT_EQ(OMFileSystem::remove(b.c_str()), 0);
}

// The reporter's file jobs ask each path's driver: a numbered drive fails
// like a missing file; other paths read and copy as before.
TEST(OMFileSystemTest, TheReportersFileJobsGoThroughTheDrivers)
{
    OMSearchPath::clear();
    restest::Folder folder;
    const std::string source = folder.write("in.bin", pattern(5000));
    enginetest::ProfileScope reporter(OMProgramProfile::reporter);

    auto* numbered = new OMFileCopier("5:\\in.bin", nullptr, nullptr, 0, -1, 0, true);
    EXPECT_TRUE(numbered->hasError());
    delete numbered;
    auto* toNumbered = new OMFileCopier(source.c_str(), "5:\\out.bin", nullptr, 0, -1, 0, true);
    EXPECT_TRUE(toNumbered->hasError());
    delete toNumbered;

    // Copying starts at source offset 1000, and with -1 after it runs to the end of the file: 5000
    // - 1000 = 4000 bytes are expected in the target.
    auto* copy = new OMFileCopier(source.c_str(), folder.winPath("out.bin").c_str(), nullptr, 1000, -1, 0, false);
    EXPECT_EQ(copy->runToEnd(), 1);
    const std::vector<uint8_t> all = pattern(5000);
    EXPECT_EQ(folder.read("out.bin"), std::vector<uint8_t>(all.begin() + 1000, all.end()));
}

} // namespace
