// The launcher's resource files: opening with the CD dialog, the search in
// the order the files were opened, NC1 resources unpacked as they load
// (damaged ones unreadable), the passes with the memory and CD dialogs and
// the end with 255, and the optional loads that fail quietly.
#include "launchertest.h"

#include "tests/qmx/animtest.h"
#include "tools/lib/nc1_packer.h"

#include "asequtil.h"
#include "graphhi.h"
#include "qmxfont.h"
#include "resutil.h"

#include <sys/stat.h>

#include <cstdio>

using namespace launchertest;

namespace {

std::vector<uint8_t> nc1(uint32_t size, const std::vector<uint8_t>& rest)
{
    std::vector<uint8_t> out = {'N', 'C', '1', 0x1A};
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.resize(16, 0);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<uint8_t> bytesAt(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

class ResourceFilesTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        startChecks();
        std::strcpy(FullCDPath, cdPath().c_str());
        gQuitFlag = 0;
    }

    void TearDown() override
    {
        QMXCloseResource();
        LauncherTest::TearDown();
    }

    // A resource file of the launcher's in SGRSC on the CD.
    void writeFile(const std::string& name, const std::vector<tools::ContainerResource>& resources) const
    {
        cd().write("SGRSC/" + name + ".RSC", qmxtest::buildContainer(resources));
    }

    // The resource as resLoad leaves it: its bytes and its block's size.
    static std::vector<uint8_t> load(const char* type, int16_t number, uint32_t* size = nullptr)
    {
        HGLOBAL handle = nullptr;
        void* data = nullptr;
        resLoad(type, number, &handle, &data);
        EXPECT_EQ(xLockResource(handle), data);
        const uint32_t bytes = xSizeResource(handle);
        if (size)
            *size = bytes;
        std::vector<uint8_t> out = data ? bytesAt(data, bytes) : std::vector<uint8_t>{};
        EXPECT_EQ(resUnload(data), data ? kResLoaded : kResNotFreed);
        return out;
    }

    // A TEXT resource, without the padding the container keeps after it.
    static std::string loadText(int16_t number)
    {
        const std::vector<uint8_t> bytes = load("TEXT", number);
        return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    }
};

TEST_F(ResourceFilesTest, PackedResourcesAreUnpackedAsTheyLoad)
{
    std::vector<uint8_t> large(5000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i % 7 == 0 ? i : 3);
    struct Row {
        const char* what;
        std::vector<uint8_t> stored;
        std::vector<uint8_t> loaded;
        bool exact;   // the block holds exactly these bytes (else they begin it)
    };
    const Row rows[] = {
        {"a back reference repeats the last byte", nc1(5, {97, 128, 1, 4}), std::vector<uint8_t>(5, 97), true},
        {"a literal run past the size is cut", nc1(4, {'a', 10, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'}),
         bytesOf("abcd"), true},
        // Control bytes after the last needed one are never read: as a
        // reference this one would reach before the start.
        {"a stream that ends at the size stops", nc1(3, {'a', 2, 'b', 'c', 0xFF, 0xFF, 0xFF}), bytesOf("abc"), true},
        {"packed by the suite's packer", tools::packNC1(large), large, true},
        {"without the signature", bytesOf("NCX\x1A" "plain"), bytesOf("NCX\x1A" "plain"), false},
        {"a fourth byte other than 26", bytesOf("NC1\x1B" "plain"), bytesOf("NC1\x1B" "plain"), false},
        {"shorter than the signature", bytesOf("NC"), bytesOf("NC"), false},
    };
    std::vector<tools::ContainerResource> resources;
    for (size_t i = 0; i < std::size(rows); ++i)
        resources.push_back({"ASEQ", uint16_t(100 + i), "", rows[i].stored});
    writeFile("qvsignin", resources);
    ASSERT_NE(resOpenFile("qvsignin"), 0);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        uint32_t size = 0;
        const std::vector<uint8_t> got = load("ASEQ", int16_t(100 + i), &size);
        if (rows[i].exact) {
            EXPECT_EQ(got, rows[i].loaded);
        } else {
            ASSERT_GE(got.size(), rows[i].loaded.size());
            EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + long(rows[i].loaded.size())), rows[i].loaded);
        }
    }
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ResourceFilesTest, TheFileOpenedFirstWins)
{
    writeFile("first", {{"TEXT", 1, "", bytesOf("first")}});
    writeFile("second", {{"TEXT", 1, "", bytesOf("second")}, {"TEXT", 2, "", bytesOf("only second")}});
    const int16_t second = resOpenFile("second");
    const int16_t first = resOpenFile("first");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_EQ(loadText(1), "second");
    resCloseFile(second);
    EXPECT_EQ(resFileCount, 1);
    EXPECT_EQ(resFileTable[0], first);
    ASSERT_NE(resOpenFile("second"), 0);
    EXPECT_EQ(loadText(1), "first");
    EXPECT_EQ(loadText(2), "only second");
    EXPECT_TRUE(resHolds("TEXT", 2));
    EXPECT_FALSE(resHolds("TEXT", 3));
    EXPECT_FALSE(resHolds("WAVE", 1));
    EXPECT_EQ(resUnload(static_cast<void*>(nullptr)), kResNotFreed);
}

TEST_F(ResourceFilesTest, AtMostThreeFilesAreOpen)
{
    for (const char* name : {"a", "b", "c", "d"})
        writeFile(name, {{"TEXT", 1, "", bytesOf(name)}});
    const int16_t a = resOpenFile("a");
    const int16_t b = resOpenFile("b");
    const int16_t c = resOpenFile("c");
    EXPECT_EQ(resOpenFile("d"), 0);
    EXPECT_EQ(resFileCount, 3);
    // Closing one moves the later ones up.
    resCloseFile(b);
    EXPECT_EQ(resFileCount, 2);
    EXPECT_EQ(resFileTable[0], a);
    EXPECT_EQ(resFileTable[1], c);
    EXPECT_NE(resOpenFile("d"), 0);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ResourceFilesTest, AMissingFileAsksForTheCD)
{
    // Retry after the file was put in place opens it.
    startChecks({{"dialog-answers", "3099:2"}});
    qmxtest::dialogWatcher() = [this](host::HWND) { writeFile("qvsignin", {{"TEXT", 1, "", bytesOf("back")}}); };
    EXPECT_NE(resOpenFile("qvsignin"), 0);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"3099 \"Quillmoor\" pressed 2 -> 0"});
    EXPECT_EQ(gQuitFlag, 0);
    EXPECT_EQ(loadText(1), "back");

    // Closed (the close box, Escape: id 2, its Retry) it looks again, and
    // comes back while the file is still missing.
    int shown = 0;
    qmxtest::dialogWatcher() = [&](host::HWND dialog) {
        if (++shown == 2)
            writeFile("closed", {{"TEXT", 2, "", bytesOf("again")}});
        host::sendMessage(dialog, host::WM_CLOSE, 0, 0);
    };
    startChecks();
    EXPECT_NE(resOpenFile("closed"), 0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(gQuitFlag, 0);
    EXPECT_EQ(loadText(2), "again");

    // Exit leaves the screen without the file and asks for the quit overlay.
    qmxtest::dialogWatcher() = nullptr;
    startChecks({{"dialog-answers", "3099:2,1"}});
    EXPECT_EQ(resOpenFile("missing"), 0);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{"3099 \"Quillmoor\" pressed 2 -> 0",
                                                   "3099 \"Quillmoor\" pressed 1 -> 1"}));
    EXPECT_EQ(gQuitFlag, 1);
    EXPECT_EQ(resFileCount, 2);
}

// What the process left at its end: the probes, the files and cache, the
// chained program. Written by an exit handler of the child.
std::vector<uint32_t> gProbes;

void reportAtExit()
{
    std::string probes;
    for (uint32_t bytes : gProbes)
        probes += " " + std::to_string(bytes);
    std::fprintf(stderr, "at exit: probes%s; files %d; cached %d\n", probes.c_str(), int(resFileCount),
                 int(gResourceCount));
}

// A resource that cannot be had ends the launcher with 255, its exit
// handlers (the chained program among them) still running.
TEST_F(ResourceFilesTest, AResourceThatCannotBeHadEndsWith255)
{
    hosttest::TempFolder programs;
    hosttest::writeText(programs / "QVPW32", "#!/bin/sh\n");
    ::chmod((programs / "QVPW32").c_str(), 0755);
    struct Row {
        const char* what;
        int16_t number;
        bool memory;
        const char* answers;
        const char* output;
        std::vector<std::string> shown;
        int damaged;   // resource-error lines logged
    };
    const Row rows[] = {
        {"missing, Exit", 12, true, "", "at exit: probes 700000; files 0; cached 0\n",
         {"4011 \"Quillmoor\" pressed 1002 -> 0"}, 0},
        {"missing, Retry then Exit", 30100, true, "4011:1001,1002", "at exit: probes 1100000; files 0; cached 0\n",
         {"4011 \"Quillmoor\" pressed 1001 -> 1", "4011 \"Quillmoor\" pressed 1002 -> 0"}, 0},
        {"no memory", 30399, false, "", "at exit: probes 1100000; files 0; cached 0\n",
         {"4010 \"Quillmoor\" pressed 1002 -> 0"}, 0},
        {"damaged, Retry then Exit", 7, true, "4011:1001,1002", "at exit: probes; files 0; cached 0\n",
         {"4011 \"Quillmoor\" pressed 1001 -> 1", "4011 \"Quillmoor\" pressed 1002 -> 0"}, 2},
    };
    writeFile("qvsignin", {{"TEXT", 1, "", bytesOf("kept")}, {"ASEQ", 7, "", nc1(100, {'a', 50, 'b'})}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        startChecks({{"dialog-answers", row.answers}, {"starts", "log"}, {"programs", programs.path()}});
        static const Row* current;
        current = &row;
        EXPECT_EXIT(
            {
                ASSERT_NE(resOpenFile("qvsignin"), 0);
                ASSERT_NE(QMXLoadResource(1, "TEXT"), nullptr);
                launchProgram("QVPW32.exe");
                gProbes.clear();
                gMemoryProbe = [](uint32_t bytes) {
                    gProbes.push_back(bytes);
                    return current->memory;
                };
                std::atexit(reportAtExit);
                QMXLoadResource(current->number, "ASEQ");
            },
            testing::ExitedWithCode(255), row.output);
        EXPECT_EQ(dialogs(), row.shown);
        const std::string log = eventLog();
        EXPECT_NE(log.find("program-start QVPW32.exe"), std::string::npos) << log;
        size_t damaged = 0;
        for (size_t at = 0; (at = log.find("resource-error NC1 ASEQ 7\n", at)) != std::string::npos; ++at)
            ++damaged;
        EXPECT_EQ(damaged, size_t(row.damaged));
        gQuitFlag = 0;
    }
}

// The library's loads that may find nothing ask the open files first: the
// cursor's animation 22009, fonts.
TEST_F(ResourceFilesTest, OptionalLoadsFailQuietly)
{
    const auto cursor = animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, -1, 0}}, {animtest::solid(8, 8, 3)}));
    writeFile("without", {{"TEXT", 1, "", bytesOf("x")}});
    writeFile("with", {{"ASEQ", kCursorAnimation, "", cursor}});
    InitAnim();
    QMXInitResource();
    const int16_t without = resOpenFile("without");
    cSetupCursorAO(kCursorAnimation);
    EXPECT_EQ(gCursorAO, nullptr);
    EXPECT_EQ(fntNew(1018), kNoFont);
    EXPECT_TRUE(dialogs().empty());
    resCloseFile(without);
    resOpenFile("with");
    cSetupCursorAO(kCursorAnimation);
    EXPECT_NE(gCursorAO, nullptr);
    cRemoveCursorAO();
    CloseAnim();
}

} // namespace
