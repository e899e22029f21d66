/*
 * Runs the profile-string calls against real files in a temporary folder that serves as drive C.
 * The fixture replaces the process-wide path translator and settings before a test and puts them
 * back afterwards, with the current folder, so no test sees another's. Reads are checked by
 * returned text and count, writes by comparing the whole file afterwards, so a change to an
 * unrelated line or a line end also fails.
 */
#include "host/system/ini.h"

#include "host/system/paths.h"
#include "host/system/settings.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using hosttest::readText;
using hosttest::TempFolder;
using hosttest::writeText;

// Drive C over a temporary folder, the Windows folder inside it; the
// process's settings, translator and current folder restored afterwards.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        savedCwd = std::filesystem::current_path();
        // The copies must be taken before mapDrive and useSettings change the globals, or TearDown
        // would put back the test's own values.
        savedPaths = host::paths();
        savedSettings = host::settings();
        host::paths().mapDrive('C', root.path());
        // Win is only named here, not made; BareNamesLiveInTheWindowsFolder relies on it being
        // absent until the first write.
        host::useSettings(host::Settings::fromPairs({{"windows", root / "Win"}}));
    }
    void TearDown() override
    {
        // One test moves into a folder under root. Members are destroyed after TearDown, so the
        // process has left the temporary folder before root goes.
        std::filesystem::current_path(savedCwd);
        host::paths() = savedPaths;
        host::useSettings(savedSettings);
    }

    // Passes size on as the buffer's length, so it must not exceed the 128 bytes held here. The
    // call's return value goes to count when the caller wants it.
    std::string read(const char* section, const char* key, const char* fallback, uint32_t size,
                     const char* file, uint32_t* count = nullptr)
    {
        char buffer[128];
        // The filler tells an untouched buffer from an emptied one: size 0 must leave "#", while
        // size 1 must give "", the terminator having replaced the first mark.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        const uint32_t n = host::getPrivateProfileString(section, key, fallback, buffer, size, file);
        if (count)
            *count = n;
        // Nothing is terminated at size 0, so reading the buffer as a C string would run past its
        // end; one byte is enough to show it was left alone.
        if (size == 0)
            return std::string(buffer, 1);  // untouched: "#"
        return std::string(buffer);
    }

    TempFolder root;
    std::filesystem::path savedCwd;
    host::PathTranslator savedPaths;
    host::Settings savedSettings;
};

// Each line sets up one case: blanks around the equals sign, paired and unpaired quotes, a key
// repeated in another case, a section name with inner blanks, and a second Artlumen section that
// differs only in case.
constexpr const char* kSample =
    "; leading comment\n"
    "[Artlumen]\n"
    "CDDrive = E:\\ \t\n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Half=\"abc\n"
    "Empty=\n"
    "Dup=first\n"
    "dup=second\n"
    "Inline=a ; not a comment\n"
    "  ;Commented=1\n"
    "NoEquals\n"
    "[ other section ]\n"
    "Key=other\n"
    "[ARTLUMEN]\n"
    "Later=hidden\n";

// Expects bare line feeds; text that already had CRLF would come out with two carriage returns per
// line.
std::string withCrlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST_F(IniTest, ReadsAsTheSystemDoes)
{
    // The count is the call's return value: characters copied, without the terminator.
    struct Row {
        const char* section;
        const char* key;
        const char* fallback;
        uint32_t size;
        const char* expected;
        uint32_t count;
    };
    // Paired quotes are dropped but the blanks inside stay, so "  padded  " counts 2 + 6 + 2 = 10.
    // The unpaired quote of Half is kept, giving 4. A semicolon after a value is part of it, hence
    // 17 for Inline.
    const Row rows[] = {
        {"artlumen", "cddrive", "d", 100, "E:\\", 3},
        {"  Artlumen ", " CDDrive", "d", 100, "E:\\", 3},
        {"Artlumen", "QUOTED", "d", 100, "  padded  ", 10},
        {"Artlumen", "Single", "d", 100, "x", 1},
        {"Artlumen", "Half", "d", 100, "\"abc", 4},
        {"Artlumen", "Empty", "d", 100, "", 0},
        {"Artlumen", "DUP", "d", 100, "first", 5},
        {"Artlumen", "Inline", "d", 100, "a ; not a comment", 17},
        {"Artlumen", "Commented", "dflt", 100, "dflt", 4},
        {"Artlumen", ";Commented", "dflt", 100, "dflt", 4},
        {"Artlumen", "NoEquals", "dflt", 100, "dflt", 4},
        {"Other Section", "key", "d", 100, "other", 5},
        // Only the first section of a name is read.
        {"Artlumen", "Later", "dflt", 100, "dflt", 4},
        {"Missing", "CDDrive", "dflt", 100, "dflt", 4},
        // Cut to the buffer less one.
        {"Artlumen", "CDDrive", "d", 3, "E:", 2},
        {"Artlumen", "CDDrive", "d", 1, "", 0},
        {"Artlumen", "CDDrive", "d", 0, "#", 0},
        {"Missing", "k", "default", 4, "def", 3},
        // Defaults lose trailing blanks; no default reads as empty.
        {"Missing", "k", "dflt  ", 100, "dflt", 4},
        {"Missing", "k", nullptr, 100, "", 0},
    };
    const std::string crlf = withCrlf(kSample);
    for (const std::string& text : {std::string(kSample), crlf}) {
        // Saved as Q.INI and read as q.ini, so the rows also depend on file names matching without
        // regard to case.
        writeText(root / "Q.INI", text);
        for (const Row& row : rows) {
            // No row expects 99, so a count that was never filled in shows up as a failure.
            uint32_t count = 99;
            EXPECT_EQ(read(row.section, row.key, row.fallback, row.size, "C:\\q.ini", &count), row.expected)
                << row.section << "/" << row.key;
            EXPECT_EQ(count, row.count) << row.section << "/" << row.key;
        }
    }
    EXPECT_EQ(read("Artlumen", "CDDrive", "none", 100, "C:\\absent.ini"), "none");
    EXPECT_EQ(read("Artlumen", "CDDrive", "none", 100, "C:\\..\\escape.ini"), "none");
}

TEST_F(IniTest, ReadsIntegers)
{
    writeText(root / "n.ini",
              "[N]\nplain=42\nneg=-7\nhex=0x1F\ntrail=12abc\nword=abc\nempty=\nblank= 5 \nquoted=\"8\"\n");
    struct Row {
        const char* key;
        int expected;
    };
    // The default 77 stands in for a missing key and for an empty value, but text without a
    // leading number gives 0. Reading stops at the first character that does not fit, so 12abc is
    // 12; 0x1F is 16 + 15 = 31.
    const Row rows[] = {
        {"plain", 42}, {"NEG", -7}, {"hex", 31}, {"trail", 12}, {"word", 0},
        {"empty", 77}, {"missing", 77}, {"blank", 5}, {"quoted", 8},
    };
    for (const Row& row : rows)
        EXPECT_EQ(host::getPrivateProfileInt("n", row.key, 77, "C:\\N.INI"), row.expected) << row.key;
}

TEST_F(IniTest, WritesBackKeepingOtherLines)
{
    // The comment and blank line between x=1 and [B] show where an insertion lands: a new key in A
    // must come before them, not just ahead of the next header.
    const std::string start = "; settings\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n";
    struct Row {
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    };
    // An empty value writes "z=" and deletes nothing; only null deletes. Removing section A takes
    // its note and blank line along, while the comment above the first header stays.
    const Row rows[] = {
        // An existing key is replaced in place, keeping the file's spelling.
        {"a", "X", "9", "; settings\r\n[A]\r\nx=9\r\n; note\r\n\r\n[B]\r\ny=2\r\n"},
        // A new key goes after the section's last entry.
        {"A", "new", "v", "; settings\r\n[A]\r\nx=1\r\nnew=v\r\n; note\r\n\r\n[B]\r\ny=2\r\n"},
        {"b", "z", "", "; settings\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\nz=\r\n"},
        // A new section is appended.
        {"C", "k", "v", start + "[C]\r\nk=v\r\n"},
        // A null value deletes the key, a null key the section.
        {"B", "Y", nullptr, "; settings\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\n"},
        {"a", nullptr, nullptr, "; settings\r\n[B]\r\ny=2\r\n"},
        {"B", "missing", nullptr, start},
        {"Z", nullptr, nullptr, start},
    };
    for (const Row& row : rows) {
        // Written afresh for each row, so that one row's edit does not carry into the next.
        writeText(root / "w.ini", start);
        // Deleting a key or section that is not there still counts as success. Rows that remove a
        // section have a null key, which must not be streamed as a C string, hence the substitute
        // text.
        EXPECT_TRUE(host::writePrivateProfileString(row.section, row.key, row.value, "C:\\W.ini"))
            << row.section << "/" << (row.key ? row.key : "(null)");
        EXPECT_EQ(readText(root / "w.ini"), row.expected)
            << row.section << "/" << (row.key ? row.key : "(null)");
    }
}

TEST_F(IniTest, WritingKeepsLineEndsAndCreatesFiles)
{
    writeText(root / "lf.ini", "[S]\na=1\n");
    EXPECT_TRUE(host::writePrivateProfileString("s", "b", "2", "C:\\LF.INI"));
    // The added line ends in a bare line feed like the rest of the file, whereas a file made from
    // nothing gets CRLF.
    EXPECT_EQ(readText(root / "lf.ini"), "[S]\na=1\nb=2\n");

    // A new file takes the caller's case.
    EXPECT_TRUE(host::writePrivateProfileString("S", "k", "v", "C:\\New.Ini"));
    EXPECT_EQ(readText(root / "New.Ini"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(read("s", "K", "", 100, "c:\\new.ini"), "v");

    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(host::writePrivateProfileString("S", nullptr, nullptr, "C:\\none.ini"));
    EXPECT_FALSE(std::filesystem::exists(root / "none.ini"));

    // A folder that does not exist is not created.
    EXPECT_FALSE(host::writePrivateProfileString("S", "k", "v", "C:\\NoFolder\\x.ini"));
    EXPECT_FALSE(host::writePrivateProfileString("S", "k", "v", "C:\\..\\x.ini"));
}

TEST_F(IniTest, DeletingRemovesEveryCopy)
{
    writeText(root / "d.ini", "[A]\nk=1\nk=2\n[B]\nb=1\n[a]\nk=3\n");
    // Both k lines of the first [A] go, but k=3 under the later [a] stays: deleting a key touches
    // only the first section of that name.
    EXPECT_TRUE(host::writePrivateProfileString("A", "K", nullptr, "C:\\d.ini"));
    EXPECT_EQ(readText(root / "d.ini"), "[A]\n[B]\nb=1\n[a]\nk=3\n");
    // Deleting a section, unlike deleting a key, removes each section of that name, the later [a]
    // included.
    EXPECT_TRUE(host::writePrivateProfileString("A", nullptr, nullptr, "C:\\d.ini"));
    EXPECT_EQ(readText(root / "d.ini"), "[B]\nb=1\n");
}

TEST_F(IniTest, RefusesTextThatWouldSplitLines)
{
    const std::string start = "[A]\nx=1\n";
    writeText(root / "r.ini", start);
    // Stored as given, this value would read back as a new section B holding y=2.
    EXPECT_FALSE(host::writePrivateProfileString("A", "x", "1\n[B]\ny=2", "C:\\r.ini"));
    EXPECT_FALSE(host::writePrivateProfileString("A\r\n", "x", "1", "C:\\r.ini"));
    // Would read back as key x with the value y=1, since the first equals sign ends the key.
    EXPECT_FALSE(host::writePrivateProfileString("A", "x=y", "1", "C:\\r.ini"));
    EXPECT_FALSE(host::writePrivateProfileString("A]", "x", "1", "C:\\r.ini"));
    EXPECT_FALSE(host::writePrivateProfileString(nullptr, "x", "1", "C:\\r.ini"));
    // Keys that would read back as a section header or a comment.
    for (const char* key : {"[B]", " [B", ";note", "  ;x"}) {
        EXPECT_FALSE(host::writePrivateProfileString("A", key, "1", "C:\\r.ini")) << key;
        // Deleting is refused for these keys as well, although deleting an ordinary missing key
        // succeeds.
        EXPECT_FALSE(host::writePrivateProfileString("A", key, nullptr, "C:\\r.ini")) << key;
    }
    // One comparison covers all the refusals above: none may have altered the file.
    EXPECT_EQ(readText(root / "r.ini"), start);
    // A later real section still reads back; a key with those characters
    // further in is stored as any other.
    writeText(root / "r.ini", start + "[B]\ny=2\n");
    EXPECT_FALSE(host::writePrivateProfileString("A", "[B]", "1", "C:\\r.ini"));
    EXPECT_TRUE(host::writePrivateProfileString("A", "k[1];", "v", "C:\\r.ini"));
    char out[16];
    EXPECT_EQ(host::getPrivateProfileString("B", "y", "", out, sizeof out, "C:\\r.ini"), 1u);
    EXPECT_STREQ(out, "2");
    EXPECT_EQ(host::getPrivateProfileString("A", "k[1];", "", out, sizeof out, "C:\\r.ini"), 1u);
    EXPECT_STREQ(out, "v");
}

TEST_F(IniTest, BareNamesLiveInTheWindowsFolder)
{
    // The Windows folder is made on the first write.
    EXPECT_TRUE(host::writeProfileString("windows", "device", "Printer,drv,LPT1:"));
    EXPECT_EQ(readText(root / "Win/win.ini"), "[windows]\r\ndevice=Printer,drv,LPT1:\r\n");
    char out[80];
    // The stored text has 7 + 1 + 3 + 1 + 5 = 17 characters and the fallback only 3, so the count
    // alone tells which was returned.
    EXPECT_EQ(host::getProfileString("Windows", "Device", ",,,", out, sizeof out), 17u);
    EXPECT_STREQ(out, "Printer,drv,LPT1:");

    writeText(root / "Win/System.INI", "[display]\ndevbmp=1\n");
    // The path comes back in the spelling found on disk, not the one asked for.
    EXPECT_EQ(host::profilePath("system.ini"), root / "Win/System.INI");
    EXPECT_EQ(host::getPrivateProfileInt("DISPLAY", "devbmp", 0, "system.ini"), 1);

    // A name with a folder goes through the drives instead.
    writeText(root / "Work/qmxapps.ini", "[Total]\nBlanket=1\n");
    // The name with a dot folder is resolved against the current folder, so the process has to
    // move there first.
    std::filesystem::current_path(root / "Work");
    EXPECT_EQ(host::profilePath(".\\QMXAPPS.INI"), root / "Work/qmxapps.ini");
    EXPECT_EQ(host::getPrivateProfileInt("Total", "Blanket", 0, ".\\qmxapps.ini"), 1);
    // Without a folder the name means the Windows folder, which has no such file, so the default 0
    // returns even though the current folder holds one.
    EXPECT_EQ(host::getPrivateProfileInt("Total", "Blanket", 0, "qmxapps.ini"), 0);
}

} // namespace
