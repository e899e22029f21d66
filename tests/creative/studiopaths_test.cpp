#include "Creative/studiopaths.h"

#include "host/system/paths.h"
#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh current folder.
class CDPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Noted before the move and restored in TearDown, which runs before folder_ is destroyed,
        // so the process has left the folder by then.
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
    }

    static void writeIni(const fs::path& folder, const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
    }

    static std::string read()
    {
        char out[kCDPathSize];
        // The filler shows up a missing terminator: the search would stop at the buffer's end and
        // the Z bytes would fail the comparison.
        std::memset(out, 'Z', sizeof out);
        readCDPath(out);
        return std::string(out, std::find(out, out + sizeof out, '\0'));
    }

    fs::path previous_;
    hosttest::TempFolder folder_;
    // Initialised from folder_, so it must stay declared after it.
    const fs::path dir_ = folder_.path();
};

TEST_F(CDPath, ReadsTheDriveFromTheIniInTheCurrentFolder)
{
    const std::string x150(150, 'X');
    struct Case {
        const char* name;
        const char* file;  // nullptr: no INI file
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"drive", "QVCREATE.INI", "[Artlumen]\r\nCDDrive=E:\\\r\n", "E:\\data\\"},
        {"file name in another case", "qvcreate.ini", "[Artlumen]\nCDDrive=F:\\\n", "F:\\data\\"},
        {"section and key in another case", "QVCREATE.INI", "[ARTLUMEN]\ncddrive=G:\\\n", "G:\\data\\"},
        {"no key", "QVCREATE.INI", "[Artlumen]\nCheckSound=1\n", "data\\"},
        {"key in another section", "QVCREATE.INI", "[Other]\nCDDrive=E:\\\n", "data\\"},
        {"empty value", "QVCREATE.INI", "[Artlumen]\nCDDrive=\n", "data\\"},
        {"no file", nullptr, "", "data\\"},
        {"value that just fits", "QVCREATE.INI", "[Artlumen]\nCDDrive=" + x150.substr(0, 94) + "\n",
         x150.substr(0, 94) + "data\\"},
        {"value too long is cut to fit", "QVCREATE.INI", "[Artlumen]\nCDDrive=" + x150 + "\n",
         x150.substr(0, 94) + "data\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the case with no file would read the INI of the case before it.
        for (const fs::directory_entry& e : fs::directory_iterator(dir_))
            fs::remove(e.path());
        if (c.file)
            writeIni(dir_, c.file, c.text);
        EXPECT_EQ(read(), c.expected);
    }
}

TEST_F(CDPath, CurrentFolderOfAtMost100Characters)
{
    const size_t base = host::paths().currentFolder().size();
    ASSERT_LT(base, 90u);
    for (size_t length : {size_t(100), size_t(101)}) {
        SCOPED_TRACE(length);
        // The 1 is the separator: with a base of 40 the names have 59 and 60 characters. A base
        // under 90 leaves at least 10.
        const fs::path folder = dir_ / std::string(length - base - 1, char('a' + length % 26));
        fs::create_directory(folder);
        writeIni(folder, "QVCREATE.INI", "[Artlumen]\nCDDrive=E:\\\n");
        fs::current_path(folder);
        ASSERT_EQ(host::paths().currentFolder().size(), length);
        // A longer folder is not cut (that would name another file).
        EXPECT_EQ(read(), length <= 100 ? "E:\\data\\" : "data\\");
        fs::current_path(dir_);
    }
}

// Exit code 1 means a wrong first reading, 2 that the second call gave another pointer or text.
// The INI names F: by then, so a second reading would show.
TEST_F(CDPath, FirstCallIsKept)
{
    // The kept path lives for the whole process: check it in a child.
    EXPECT_EXIT(
        {
            writeIni(dir_, "QVCREATE.INI", "[Artlumen]\nCDDrive=E:\\\n");
            const char* first = getCDPath();
            if (std::strcmp(first, "E:\\data\\") != 0)
                std::exit(1);
            writeIni(dir_, "QVCREATE.INI", "[Artlumen]\nCDDrive=F:\\\n");
            const char* second = getCDPath();
            std::exit(second == first && std::strcmp(second, "E:\\data\\") == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
