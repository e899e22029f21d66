// MENU descriptions: the template written from one, the descriptions
// refused, and qvrc with qvmenu from a description to the laid-out menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/temp_folder.h"
#include "tools/lib/menu_description.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

TEST(MenuDescription, WritesThePlainTemplate)
{
    std::vector<tools::MenuEntry> entries;
    std::string error;
    // The leading menu line may be in lower case, braces stand for BEGIN and END, and an id may be
    // hexadecimal.
    ASSERT_TRUE(tools::parseMenuDescription("menu\n# top\nPOPUP \"A\", grayed\n{\n MENUITEM \"b\", 0x102, CHECKED\n"
                                            " MENUITEM SEPARATOR\n}\n",
                                            entries, error))
        << error;
    // A popup has no id, so its text follows the flags at once and its items come right after it.
    // MF_END marks the last entry of each level: "A" is last at the top and the separator is last
    // inside the popup.
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0,                            // version, header size
        0x91, 0x00, 'A', 0, 0, 0,              // MF_POPUP | MF_GRAYED | MF_END, "A"
        0x08, 0x00, 0x02, 0x01, 'b', 0, 0, 0,  // MF_CHECKED, id 0x102, "b"
        0x80, 0x00, 0, 0, 0, 0,                // MF_END, id 0, no text: a separator
    };
    EXPECT_EQ(tools::writeMenuTemplate(entries), expected);
}

TEST(MenuDescription, RefusesWhatIsNotOneMenu)
{
    // Several cases are about structure: a popup needs a block with its items, a block needs a
    // popup before it, and BEGIN and END must pair up.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "a menu with no items"},
        {"POPUP \"a\"\n", "a POPUP without its items"},
        {"POPUP \"a\"\nBEGIN\nMENUITEM \"b\", 1\n", "END missing"},
        {"END\n", "END without a BEGIN"},
        {"BEGIN\n", "BEGIN without a POPUP"},
        {"MENUITEM \"b\", 70000\n", "an id from 0 to 65535"},
        {"MENUITEM \"b\"\n", "MENUITEM \"text\", id"},
        {"MENUITEM \"b\", 1, BOLD\n", "unknown option BOLD"},
        {"MENUITEM \"b, 1\n", "text without its closing quote"},
        {"BUTTON \"b\", 1\n", "unknown statement BUTTON"},
    };
    for (const auto& c : cases) {
        std::vector<tools::MenuEntry> entries;
        std::string error;
        EXPECT_FALSE(tools::parseMenuDescription(c.text, entries, error)) << c.text;
        // The reason may stand anywhere in the message, so other text around it does not matter.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

using testsupport::toolPath;

TEST(MenuDescription, QvrcWritesAndQvmenuListsTheLaidOutMenu)
{
    const std::string qvrc = toolPath("qvrc");
    const std::string qvmenu = toolPath("qvmenu");
    // The test runs the built programs, so it is skipped where either one is absent.
    if (!fs::exists(qvrc) || !fs::exists(qvmenu))
        GTEST_SKIP() << "qvrc or qvmenu is not built";
    const hosttest::TempFolder dir;
    hosttest::writeText(dir / "file.mnu", "POPUP \"File\"\nBEGIN\n  MENUITEM \"Open\", 101\n  MENUITEM SEPARATOR\n"
                                          "  MENUITEM \"Gone\", 102, GRAYED, CHECKED\nEND\n");
    const std::string out = dir / "menus.rsc";
    // Stops here on failure, since qvmenu would have no resource file to list.
    ASSERT_EQ(std::system(("'" + qvrc + "' write '" + out + "' MENU:200=" + (dir / "file.mnu")).c_str()), 0);

    const testsupport::CommandOutput listed =
        testsupport::commandOutput("'" + qvmenu + "' '" + out + "' 200 --at 10,20");
    EXPECT_EQ(listed.exitCode, 0);
    const std::vector<std::string> lines = hosttest::splitLines(listed.out);
    // One line for the top menu and one for its item, then one for the submenu and three for its
    // items.
    ASSERT_EQ(lines.size(), 6u);
    int level = 0, left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "menu %d %d %d %d %d", &level, &left, &top, &right, &bottom), 5);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    // The top menu has no title, so its line ends in an empty pair of quotes.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), " \"\"");
    int kind = 0, enabled = 0, checked = 0, il = 0, it = 0, ir = 0, ib = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "item %d %d %d %d %d %d %d", &kind, &enabled, &checked, &il, &it, &ir, &ib),
              7);
    // Kind -2 is an item that opens a submenu; below, -1 is the separator and 0 an ordinary item.
    EXPECT_EQ(kind, -2);
    // The menu was placed at 10,20 and its first item starts 3 further in each direction, at
    // 13,23.
    EXPECT_EQ(il, 13) << "the left margin";
    EXPECT_EQ(it, 23) << "the top margin";
    EXPECT_NE(lines[1].find("\"File\""), std::string::npos);
    int sl = 0, st = 0;
    // Reads the level and the left and top edges, enough to compare with the edges of the parent
    // item.
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "menu %d %d %d", &level, &sl, &st), 3);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(sl, ir) << "a submenu hangs from its item's right edge";
    EXPECT_EQ(st, it);
    // rfind from position 0 tests for a prefix: kind, enabled, checked. "Gone" is both grayed and
    // checked, hence 0 0 1.
    EXPECT_EQ(lines[3].rfind("item 0 1 0 ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("item -1 1 0 ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind("item 0 0 1 ", 0), 0u) << lines[5];
    EXPECT_NE(lines[5].find("\"Gone\""), std::string::npos);

    // Without a menu id the program must fail; its message is dropped to keep the test output
    // readable.
    EXPECT_NE(testsupport::runCommand("'" + qvmenu + "' '" + out + "' 2>/dev/null"), 0) << "usage";
}

} // namespace
