// The container tool's list command: the resources a container holds as the
// engine finds them.
#include "tools/lib/container_writer.h"
#include "tools/lib/file_bytes.h"

#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Declared by hand, so it must match the definition. It stays outside the unnamed namespace, where
// it would name a different function that nothing defines.
int qvrcList(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

namespace {

struct ListRun {
    int code;
    std::string out;
    std::string err;
};

// Rewinds first because the writer leaves the position at the end. It also closes the file, so
// each one can be drained only once, and a temporary file is gone after that.
std::string drain(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    std::fclose(file);
    return text;
}

ListRun list(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = qvrcList(args, out, err);
    return {code, drain(out), drain(err)};
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

TEST(QvrcListTest, PrintsTypesAndNumbersAsTheEngineFindsThem) {
    // Both layouts must give the same listing: with a name table, and without one but with types
    // stored as Named.
    for (bool nameTable : {true, false}) {
        tools::ContainerOptions options;
        if (!nameTable) {
            options.nameTable = false;
            options.types = tools::TypeStorage::Named;
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeContainer({{"WAVE", 5, "", bytesOf("five")},
                                           {"ASEQ", 100, "", std::vector<uint8_t>(40, 1)},
                                           {"ASEQ", 7, "", bytesOf("seven")},
                                           {"snd ", 3, "", bytesOf("click")},
                                           {"TEXT", 0, "readme", bytesOf("named")}},
                                          options, bytes, error))
            << error;
        const hosttest::TempFolder folder;
        const std::string path = folder / "a.rsc";
        ASSERT_TRUE(tools::writeFileBytes(path, bytes));
        const ListRun run = list({path});
        EXPECT_EQ(run.code, 0);
        // Sorted by type in byte order, so "snd " follows the capitals, then by number as a value:
        // 7 comes before 100. Sizes are larger than the data given, 48 for 40 bytes and 16 for 4
        // or 5. The TEXT entry, which has a name and number 0, is not listed.
        EXPECT_EQ(run.out, "ASEQ:7 16\nASEQ:100 48\nWAVE:5 16\nsnd :3 16\n") << nameTable;
    }
}

TEST(QvrcListTest, RefusesWhatIsNotAContainer) {
    const hosttest::TempFolder folder;
    const std::string path = folder / "b.rsc";
    ASSERT_TRUE(tools::writeFileBytes(path, bytesOf("not a container")));
    const ListRun bad = list({path});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("is not a resource container"), std::string::npos);
    // A file that is gone gives 1, like one with the wrong contents; 2 is kept for a wrong count
    // of arguments.
    std::filesystem::remove(path);
    EXPECT_EQ(list({path}).code, 1);
    EXPECT_EQ(list({}).code, 2);
    EXPECT_EQ(list({"a", "b"}).code, 2);
}
