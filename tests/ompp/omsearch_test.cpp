// The file search path: names with a folder, indexed and live directories,
// the last-directory rule.
#include "omsearch.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class OMSearchPathTest : public testing::Test {
protected:
    void SetUp() override {
        // The folders must exist before a test adds them, as an indexed directory is read at that
        // moment.
        for (const char* name : {"app", "sounds", "cd"})
            fs::create_directories(folder_.hostPath(name));
        // The search path is static and shared by the whole program, so it is emptied both before
        // and after each test.
        OMSearchPath::clear();
    }
    void TearDown() override { OMSearchPath::clear(); }

    void touch(const std::string& relative) { folder_.write(relative, {'x'}); }
    // The Windows path of a folder under the test root, with no trailing "\".
    std::string dir(const std::string& name) const { return folder_.winPath(name); }
    // Takes over the returned array and frees it. A null result becomes "(null)", which keeps it
    // apart from an empty string.
    static std::string resolve(const char* name) {
        std::unique_ptr<char[]> path = OMSearchPath::resolve(name);
        return path ? std::string(path.get()) : std::string("(null)");
    }

    restest::Folder folder_;
};

} // namespace

TEST_F(OMSearchPathTest, NamesWithADriveOrAFolderComeBackUnchanged) {
    OMSearchPath::addDirectory(dir("app").c_str(), false);
    OMSearchPath::addDirectory(dir("cd").c_str(), true);
    // None of these files exists, so the names are passed through without a look at the disk.
    // "E:a.rsc" shows that a drive alone is enough, even with no backslash.
    for (const char* name : {"C:\\DATA\\A.RSC", "sub\\a.rsc", "E:a.rsc"})
        EXPECT_EQ(resolve(name), name);
    EXPECT_EQ(resolve(nullptr), "(null)");
    EXPECT_EQ(resolve(""), "(null)");
}

TEST_F(OMSearchPathTest, WithoutDirectoriesEveryNameComesBackUnchanged) {
    EXPECT_EQ(OMSearchPath::directoryCount(), 0);
    EXPECT_EQ(resolve("a.rsc"), "a.rsc");
}

TEST_F(OMSearchPathTest, TheFirstDirectoryHoldingTheNameWinsElseTheLastOne) {
    touch("app/onlyapp.rsc");
    touch("app/both.rsc");
    touch("sounds/both.rsc");
    touch("sounds/Voice.WAV");
    touch("cd/oncd.rsc");
    OMSearchPath::addDirectory(dir("app").c_str(), false);
    // The trailing backslash must not be doubled in the results, as the voice.wav cases check.
    OMSearchPath::addDirectory((dir("sounds") + "\\").c_str(), true);
    OMSearchPath::addDirectory(dir("cd").c_str(), true);
    ASSERT_EQ(OMSearchPath::directoryCount(), 3);

    struct Case { const char* name; std::string expected; };
    // Results carry the caller's spelling, not the one on disk: Voice.WAV is found as voice.wav or
    // VOICE.WAV. both.rsc is in two folders and comes from app, which was added first. nowhere.rsc
    // is in none and still gets a path, in the last directory, so a returned path does not prove
    // that the file exists.
    const Case cases[] = {
        {"onlyapp.rsc", dir("app") + "\\onlyapp.rsc"},
        // A live directory matches without regard to case.
        {"ONLYAPP.RSC", dir("app") + "\\ONLYAPP.RSC"},
        {"both.rsc", dir("app") + "\\both.rsc"},
        // An indexed directory compares its stored names without regard to case.
        {"voice.wav", dir("sounds") + "\\voice.wav"},
        {"VOICE.WAV", dir("sounds") + "\\VOICE.WAV"},
        {"oncd.rsc", dir("cd") + "\\oncd.rsc"},
        {"nowhere.rsc", dir("cd") + "\\nowhere.rsc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.name), c.expected) << c.name;
}

TEST_F(OMSearchPathTest, AnIndexedDirectoryKnowsOnlyTheFilesItHeldWhenAdded) {
    touch("sounds/early.wav");
    // Made before the directory is indexed, so its absence from the index is due to its being a
    // folder and not to its coming late.
    fs::create_directories(folder_.hostPath("sounds/folder"));
    OMSearchPath::addDirectory(dir("sounds").c_str(), true);
    OMSearchPath::addDirectory(dir("cd").c_str(), true);
    // Written after the index was taken, so the search passes over sounds and falls back to cd,
    // the last directory, although the file is not there.
    touch("sounds/late.wav");

    EXPECT_EQ(resolve("EARLY.wav"), dir("sounds") + "\\EARLY.wav");
    EXPECT_EQ(resolve("late.wav"), dir("cd") + "\\late.wav");
    // Sub-directories are not in the index.
    EXPECT_EQ(resolve("folder"), dir("cd") + "\\folder");
}

TEST_F(OMSearchPathTest, EmptyPathsAddNothingAndClearForgetsAll) {
    // A null or empty path is ignored and does not raise the count.
    OMSearchPath::addDirectory(nullptr, false);
    OMSearchPath::addDirectory("", true);
    EXPECT_EQ(OMSearchPath::directoryCount(), 0);
    OMSearchPath::addDirectory(dir("app").c_str(), false);
    OMSearchPath::addDirectory(dir("cd").c_str(), false);
    EXPECT_EQ(OMSearchPath::directoryCount(), 2);
    OMSearchPath::clear();
    EXPECT_EQ(OMSearchPath::directoryCount(), 0);
    EXPECT_EQ(resolve("a.rsc"), "a.rsc");
}
