/*
 * Checks a registry made of a text file and built-in defaults, first the parser on its own and
 * then the calls that open, query and close keys. The fixture maps drive C to a temporary folder
 * and points the settings at a registry file there, which doesn't exist until a test writes it. A
 * lookup takes the file's value if there is one and otherwise a default derived from the settings.
 * Tests change the file or the settings between lookups, and the next lookup must already show the
 * change.
 */
#include "host/system/registry.h"

#include "host/system/paths.h"
#include "host/system/registry_text.h"
#include "host/system/settings.h"
#include "tools/lib/registry_writer.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using hosttest::TempFolder;
using hosttest::writeText;

// The path below the root key, as the open call wants it; for the registry file the root's name is
// put in front.
constexpr const char* kInstalledPath = "SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath";

TEST(RegistryTextTest, ReadsKeysAndStringValues)
{
    // Starts with a byte order mark and mixes CRLF with LF. It also holds what the parser must
    // leave out: a comment, a number value, a string without its closing quote, a key under an
    // unknown root and a key deletion.
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command]\r\n"
        "@=\"\\\"C:\\\\Browser\\\\run.exe\\\" \\\"%1\\\"\"\r\n"
        "\"Count\"=dword:00000001\r\n"
        "  \"Path\" = \"C:\\Plain\\x\"  \r\n"
        "\"path\"=\"later wins\"\n"
        "\"Broken\"=\"no end\n"
        "[HKEY_NOWHERE\\X]\n"
        "@=\"dropped\"\n"
        "[-HKEY_LOCAL_MACHINE\\Gone]\n"
        "@=\"dropped too\"\n"
        "[hkey_current_user\\\\Software\\]\n"
        "@=\"\"\n";
    const auto keys = host::parseRegistryText(text);
    // The values that follow a rejected key line are dropped with it; they must not end up in the
    // key before.
    ASSERT_EQ(keys.size(), 2u);

    EXPECT_EQ(keys[0].path, (std::vector<std::string>{"HKEY_LOCAL_MACHINE", "SOFTWARE", "Classes", "http", "shell",
                                                      "open", "command"}));
    // "path" and "Path" are one value: the later text replaces the earlier one, while the name
    // keeps its first spelling.
    ASSERT_EQ(keys[0].values.size(), 2u);
    EXPECT_EQ(keys[0].values[0].name, "");
    EXPECT_EQ(keys[0].values[0].text, "\"C:\\Browser\\run.exe\" \"%1\"");
    EXPECT_EQ(keys[0].values[1].name, "Path");
    EXPECT_EQ(keys[0].values[1].text, "later wins");

    // The root's name comes out in capitals, and the doubled and the trailing backslash add no
    // empty parts to the path.
    EXPECT_EQ(keys[1].path, (std::vector<std::string>{"HKEY_CURRENT_USER", "Software"}));
    ASSERT_EQ(keys[1].values.size(), 1u);
    // An empty string is a value of its own, different from having no value.
    EXPECT_EQ(keys[1].values[0].text, "");
}

TEST(RegistryTextTest, DeletionLinesAreKeptAsDeletions)
{
    // Five lines leave three values: "C" is set and then deleted but stays a single entry, and "D"
    // is dropped because something follows the minus sign.
    const auto keys = host::parseRegistryText("[HKEY_USERS\\A]\n@=-\n\"B\" = -\n\"C\"=\"c\"\n\"C\"=-\n\"D\"=-x\n");
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(keys[0].values.size(), 3u);
    for (const host::RegistryValue& value : keys[0].values) {
        EXPECT_TRUE(value.deleted) << value.name;
        EXPECT_EQ(value.text, "");
    }
    EXPECT_EQ(keys[0].values[2].name, "C");
}

TEST(RegistryTextTest, WriterAndReaderAgree)
{
    // The first and third entries belong to one key though another stands between them, so two
    // keys come back, the first with two values. Quotes and backslashes, also at the end of a text
    // or inside a name, must survive the escaping.
    const std::vector<tools::RegistryEntry> entries = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath", "", "C:\\Quill \"moor\"\\"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command", "", "run \"%1\""},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath", "Named\\x", "v"},
    };
    const auto keys = host::parseRegistryText(tools::registryText(entries));
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_EQ(keys[0].values.size(), 2u);
    EXPECT_EQ(keys[0].values[0].text, "C:\\Quill \"moor\"\\");
    EXPECT_EQ(keys[0].values[1].name, "Named\\x");
    EXPECT_EQ(keys[1].values[0].text, "run \"%1\"");
}

// Drive C over a temporary folder, the install folder and the registry file
// inside it; the process's settings and translator restored afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        savedPaths = host::paths();
        savedSettings = host::settings();
        // A new translator drops the drives mapped before, so C is the one drive mapped by the
        // fixture and paths don't depend on the machine.
        host::paths() = host::PathTranslator();
        host::paths().mapDrive('C', root.path());
        std::filesystem::create_directories(root / "Quill/Users");
        use({{"install", root / "Quill"}, {"registry", root / "reg.txt"}});
    }
    void TearDown() override
    {
        host::paths() = savedPaths;
        host::useSettings(savedSettings);
    }

    // Replaces the settings as a whole: a test that passes just "registry" thereby takes the
    // install setting away.
    void use(const std::map<std::string, std::string>& pairs)
    {
        host::useSettings(host::Settings::fromPairs(pairs));
    }
    void writeRegistry(const std::vector<tools::RegistryEntry>& entries)
    {
        writeText(root / "reg.txt", tools::registryText(entries));
    }

    // The default or named value of a key under HKEY_LOCAL_MACHINE, opened
    // with full access as the programs do; nullopt when the key or the
    // value is missing.
    std::optional<std::string> value(const char* key, const char* name = nullptr)
    {
        host::HKEY open = nullptr;
        if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, key, 0, host::KEY_ALL_ACCESS, &open) != host::ERROR_SUCCESS)
            return std::nullopt;
        char buffer[512] = {};
        // Goes in as the size of the buffer and comes back as the length of the value with its
        // closing null, which is checked below.
        uint32_t size = sizeof buffer;
        uint32_t type = 0;
        const long result = host::regQueryValueEx(open, name, nullptr, &type, reinterpret_cast<uint8_t*>(buffer), &size);
        // Closed before the result is looked at, so a key without the value doesn't stay open when
        // nullopt is returned.
        EXPECT_EQ(host::regCloseKey(open), host::ERROR_SUCCESS);
        if (result != host::ERROR_SUCCESS)
            return std::nullopt;
        EXPECT_EQ(type, host::REG_SZ);
        EXPECT_EQ(size, std::string(buffer).size() + 1);
        return std::string(buffer);
    }

    // Differs from value() for a key that is there without a default value: this gives true where
    // value() gives nullopt.
    bool exists(const char* key)
    {
        host::HKEY open = nullptr;
        if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, key, 0, host::KEY_ALL_ACCESS, &open) != host::ERROR_SUCCESS)
            return false;
        host::regCloseKey(open);
        return true;
    }

    TempFolder root;
    host::PathTranslator savedPaths;
    host::Settings savedSettings;
};

TEST_F(RegistryTest, InstalledPathDefaultsToTheInstallSetting)
{
    // The setting holds a host path and the value is its Windows form under drive C, without a
    // backslash at the end.
    EXPECT_EQ(value(kInstalledPath), "C:\\Quill");
    EXPECT_EQ(value("software\\QUILLMOOR\\artlumen\\installedpath"), "C:\\Quill");
    EXPECT_FALSE(value(kInstalledPath, "Other"));
    EXPECT_TRUE(exists("SOFTWARE\\Quillmoor"));  // its parents exist, without a value
    EXPECT_FALSE(value("SOFTWARE\\Quillmoor"));
    host::HKEY key = nullptr;
    EXPECT_EQ(host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor\\Other", 0, host::KEY_READ, &key),
              host::ERROR_FILE_NOT_FOUND);
    // A failed open leaves no handle behind.
    EXPECT_EQ(key, nullptr);

    // The file's value wins; without the install setting there is none.
    writeRegistry({{std::string("HKEY_LOCAL_MACHINE\\") + kInstalledPath, "", "D:\\Elsewhere\\"}});
    EXPECT_EQ(value(kInstalledPath), "D:\\Elsewhere\\");
    // File and install setting both have to go, as each alone would still supply the value. The
    // parent keys then vanish too, because they exist just as part of the path to it.
    std::filesystem::remove(root / "reg.txt");
    use({{"registry", root / "reg.txt"}});
    EXPECT_FALSE(value(kInstalledPath));
    EXPECT_FALSE(exists("SOFTWARE\\Quillmoor"));
}

TEST_F(RegistryTest, TheProductsDefaultsAndTheirDeletion)
{
    constexpr const char* kDewhollow = "SOFTWARE\\Quillmoor\\Dewhollow\\InstalledPath";
    constexpr const char* kCommand = "SOFTWARE\\Classes\\http\\shell\\open\\command";
    EXPECT_EQ(value(kInstalledPath), "C:\\Quill");
    EXPECT_EQ(value(kDewhollow), "C:\\Quill");
    // The default command hands the address to xdg-open, the usual opener on Linux desktops.
    EXPECT_EQ(value(kCommand), "xdg-open \"%1\"");
    // The other products and every MainExe exist only when the file sets them.
    for (const char* key : {"SOFTWARE\\Quillmoor\\Moppetvale\\InstalledPath", "SOFTWARE\\Quillmoor\\Pebblegate",
                            "SOFTWARE\\Quillmoor\\Copperglen", "SOFTWARE\\Quillmoor\\Dewhollow\\MainExe",
                            "SOFTWARE\\Quillmoor\\Artlumen\\MainExe"})
        EXPECT_FALSE(exists(key)) << key;

    // File values win; "@=-" removes a default (its key stays); a value set
    // again after its deletion counts.
    writeText(root / "reg.txt",
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath]\n"
              "@=-\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Dewhollow\\InstalledPath]\n"
              "@=\"D:\\\\Dew\\\\\"\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command]\n"
              "@=\"first\"\n"
              "@=-\n"
              "\"Named\"=\"kept\"\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Moppetvale\\InstalledPath]\n"
              "@=-\n"
              "@=\"E:\\\\Mop\"\n"
              "\"Gone\"=\"x\"\n"
              "\"Gone\"=-\n");
    // A deletion in the file hides the default instead of letting it show through, but the key can
    // still be opened.
    EXPECT_FALSE(value(kInstalledPath));
    EXPECT_TRUE(exists(kInstalledPath));
    EXPECT_EQ(value(kDewhollow), "D:\\Dew\\");
    // Here the deletion follows the value and wins; for Moppetvale below, the value follows the
    // deletion and wins. The last line for a name decides.
    EXPECT_FALSE(value(kCommand));
    EXPECT_EQ(value(kCommand, "named"), "kept");
    EXPECT_EQ(value("SOFTWARE\\Quillmoor\\Moppetvale\\InstalledPath"), "E:\\Mop");
    EXPECT_FALSE(value("SOFTWARE\\Quillmoor\\Moppetvale\\InstalledPath", "Gone"));
}

TEST_F(RegistryTest, ValueEndingInABackslashJoinsTheUsersFolder)
{
    writeText(root / "Quill/Users/users.dat", "x");
    writeRegistry({{std::string("HKEY_LOCAL_MACHINE\\") + kInstalledPath, "", "C:\\Quill\\"}});
    const std::optional<std::string> install = value(kInstalledPath);
    ASSERT_TRUE(install);
    // The joined path is "C:\Quill\/Users/USERS.DAT", with two separators in a row, both kinds of
    // slash and a name in the wrong case. It must still lead to the lower-case file on disk.
    EXPECT_EQ(host::paths().toHost(*install + "/Users/" + "USERS.DAT"), root / "Quill/Users/users.dat");
    EXPECT_TRUE(host::fileExists(*install + "/Users/USERS.DAT"));
}

TEST_F(RegistryTest, QueriesFollowTheSystemsSizeRules)
{
    writeRegistry({{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command", "", "browse \"%1\""}});
    host::HKEY classes = nullptr;
    ASSERT_EQ(host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", 0, host::KEY_ALL_ACCESS, &classes),
              host::ERROR_SUCCESS);
    host::HKEY command = nullptr;
    // Opened relative to a key that is itself open, so the path is continued from
    // SOFTWARE\Classes.
    ASSERT_EQ(host::regOpenKeyEx(classes, "http\\shell\\open\\command", 0, host::KEY_ALL_ACCESS, &command),
              host::ERROR_SUCCESS);

    // Without a buffer the call just reports the size needed: 11 characters and the closing null
    // make 12. The empty name and a null name both mean the default value.
    uint32_t size = 0;
    EXPECT_EQ(host::regQueryValueEx(command, "", nullptr, nullptr, nullptr, &size), host::ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    // One byte short, with room for the text but not for its null. The call fails and puts the
    // needed size into the variable, which the next call then uses as the size of its buffer.
    uint8_t small[11];
    size = sizeof small;
    EXPECT_EQ(host::regQueryValueEx(command, nullptr, nullptr, nullptr, small, &size), host::ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    uint8_t exact[12];
    EXPECT_EQ(host::regQueryValueEx(command, nullptr, nullptr, nullptr, exact, &size), host::ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(exact), "browse \"%1\"");
    // A buffer without a size is refused, since the call couldn't know how much it may write.
    EXPECT_EQ(host::regQueryValueEx(command, nullptr, nullptr, nullptr, exact, nullptr),
              long(host::ERROR_INVALID_PARAMETER));

    EXPECT_EQ(host::regCloseKey(command), host::ERROR_SUCCESS);
    EXPECT_EQ(host::regCloseKey(classes), host::ERROR_SUCCESS);
    // The root keys aren't opened by the caller, yet closing one succeeds, while a null handle is
    // an error for closing and for opening below it.
    EXPECT_EQ(host::regCloseKey(host::HKEY_LOCAL_MACHINE), host::ERROR_SUCCESS);
    EXPECT_EQ(host::regCloseKey(nullptr), host::ERROR_INVALID_HANDLE);
    EXPECT_EQ(host::regOpenKeyEx(nullptr, "x", 0, 0, &command), host::ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, FileDefaultsToTheWindowsFolder)
{
    // With no "registry" setting the file's path is derived from the Windows folder.
    use({{"windows", root / "Win"}});
    EXPECT_EQ(host::registryFilePath(), root / "Win/registry.reg");
    writeText(root / "Win/registry.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Q]\n\"A\"=\"b\"\n");
    host::HKEY key = nullptr;
    ASSERT_EQ(host::regOpenKeyEx(host::HKEY_CURRENT_USER, "Software\\Q", 0, host::KEY_ALL_ACCESS, &key),
              host::ERROR_SUCCESS);
    char buffer[8];
    uint32_t size = sizeof buffer;
    // Asks for "a" where the file has "A": value names, like key names, ignore case.
    EXPECT_EQ(host::regQueryValueEx(key, "a", nullptr, nullptr, reinterpret_cast<uint8_t*>(buffer), &size),
              host::ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "b");
    host::regCloseKey(key);
}

} // namespace
