// A program's own resource container: where it lies beside the program and
// the version strings of its VERSION resource.
#include "host/system/program_resources.h"

#include "temp_folder.h"
#include "tools/lib/container_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Builds container bytes in one of two layouts: the writer's default options, or no name table
// with types stored under their names. The function returns a value, so a failed write is recorded
// with EXPECT and the bytes are handed back all the same.
std::vector<uint8_t> container(const std::vector<tools::ContainerResource>& resources, bool nameTable)
{
    tools::ContainerOptions options;
    if (!nameTable) {
        options.nameTable = false;
        options.types = tools::TypeStorage::Named;
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeContainer(resources, options, out, error)) << error;
    return out;
}

using Strings = std::map<std::string, std::string>;

} // namespace

TEST(ProgramResourcesTest, TheContainerLiesBesideTheProgramFile)
{
    EXPECT_EQ(host::programResourceFile("/opt/qv/Creative"), "/opt/qv/Creative.rsc");
    // An extension is replaced, not added to. The next row has its dot in a folder name, which
    // doesn't count as an extension, so the whole path stays and ".rsc" is appended.
    EXPECT_EQ(host::programResourceFile("/opt/qv/Creative.exe"), "/opt/qv/Creative.rsc");
    EXPECT_EQ(host::programResourceFile("/opt/q.v/tallyport"), "/opt/q.v/tallyport.rsc");
    EXPECT_EQ(host::programResourceFile(""), "");
    EXPECT_TRUE(std::filesystem::exists(host::runningProgramFile()));
    EXPECT_TRUE(host::readProgramResources("/nonexistent/program").empty());
}

TEST(ProgramResourcesTest, ReadsTheVersionStringsInBothLayouts)
{
    // Lines may end in CRLF or LF. The blank line, the line without "=" and the line with an empty
    // name give no entry. The first "=" splits, so "Comments=a=b" gives the value "a=b".
    const std::string text = "ProductName=Quill Creative\r\nProductVersion=2.1\n\nno equals sign\n=empty name\n"
                             "Comments=a=b\n";
    const Strings expected = {{"ProductName", "Quill Creative"}, {"ProductVersion", "2.1"}, {"Comments", "a=b"}};
    for (bool nameTable : {true, false}) {
        // Resource 2 of the same type holds another ProductName, which must not replace the one
        // from resource 1.
        const auto bytes = container({{"VERSION", 1, "", bytesOf(text)}, {"ASEQ", 1, "", bytesOf("x")},
                                      {"VERSION", 2, "", bytesOf("ProductName=Other")}},
                                     nameTable);
        EXPECT_EQ(host::readVersionStrings(bytes), expected) << nameTable;
    }
}

TEST(ProgramResourcesTest, NoVersionResourceMeansNoStrings)
{
    // An empty map is the answer to absent resources and to unreadable bytes alike.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no VERSION type", container({{"ASEQ", 1, "", bytesOf("ProductName=A")}}, true)},
        {"no VERSION 1", container({{"VERSION", 2, "", bytesOf("ProductName=A")}}, true)},
        {"not a container", bytesOf("MZ")},
        {"nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(host::readVersionStrings(c.bytes).empty()) << c.what;
}

TEST(ProgramResourcesTest, TheRunningProgramsInstanceCarriesItsFile)
{
    hosttest::TempFolder folder;
    const auto bytes = container({{"VERSION", 1, "", bytesOf("ProductName=Test\nProductVersion=1\n")}}, true);
    const std::string program = folder / "prog";
    // The file "prog" itself isn't created: reading needs just its path, from which the ".rsc"
    // name is derived.
    hosttest::writeText(program + ".rsc", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(host::readProgramResources(program), bytes);
    EXPECT_EQ(host::loadProgramInstance().programFile, host::runningProgramFile());
}
