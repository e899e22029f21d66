// MENU templates read into menus: the items and their states as the menu
// calls answer them, every truncation refused, and LoadMenuA over a
// program's resource container.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/ui/menu.h"
#include "host/ui/menu_resource.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/menu_description.h"

namespace {

using namespace host;

// Menu descriptions written as text are turned into template bytes by the tools library, and those
// bytes are given to the host's loader, so what the writer produces is checked against what the
// reader accepts. The loaded menus are then questioned through the ordinary menu calls. The same
// bytes are also cut short, altered or wrapped in a resource container. A failed parse is reported
// here but does not stop the test, which goes on with whatever entries were read.
std::vector<uint8_t> templateOf(const char* description)
{
    std::vector<tools::MenuEntry> entries;
    std::string error;
    EXPECT_TRUE(tools::parseMenuDescription(description, entries, error)) << error;
    return tools::writeMenuTemplate(entries);
}

const char* const kMenu = R"(POPUP "&File"
BEGIN
    MENUITEM "&Open", 101
    MENUITEM SEPARATOR
    MENUITEM "Café", 102, GRAYED, CHECKED
    POPUP "More", INACTIVE
    BEGIN
        MENUITEM "Deep", 103, MENUBREAK
    END
END
)";

TEST(MenuResourceTest, ATemplateLoadsIntoMenusWithTheirStates)
{
    const std::vector<uint8_t> bytes = templateOf(kMenu);
    HMENU menu = loadMenuIndirect(bytes.data(), bytes.size());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(getMenuItemCount(menu), 1);
    // A popup's state: its item count in the high byte.
    EXPECT_EQ(getMenuState(menu, 0, MF_BYPOSITION), 0x0400u | MF_POPUP);
    EXPECT_EQ(getMenuString(menu, 0, 63, MF_BYPOSITION), "&File");
    HMENU file = getSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    struct Row {
        uint32_t state;
        const char* text;
        int32_t id;
    };
    // A state of 0x0100 in the high byte says that "More" holds one item. Its INACTIVE reads back
    // as MF_DISABLED, and both separators and popups answer -1 for an id. The accented letter
    // comes back as the single byte 0xE9.
    const Row rows[] = {
        {0, "&Open", 101},
        {MF_SEPARATOR, "", -1},
        {MF_GRAYED | MF_CHECKED, "Caf\xe9", 102},
        {0x0100u | MF_POPUP | MF_DISABLED, "More", -1},
    };
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(getMenuState(file, i, MF_BYPOSITION), rows[i].state) << i;
        EXPECT_EQ(getMenuString(file, i, 63, MF_BYPOSITION), rows[i].text) << i;
        EXPECT_EQ(getMenuItemId(file, int(i)), rows[i].id) << i;
    }
    // Position 4 is one past the last of the four items.
    EXPECT_EQ(getMenuState(file, 4, MF_BYPOSITION), 0xFFFFFFFFu);
    EXPECT_EQ(getMenuState(getSubMenu(file, 3), 0, MF_BYPOSITION), uint32_t(MF_MENUBREAK));
    EXPECT_TRUE(destroyMenu(menu));
    EXPECT_FALSE(isMenu(file)) << "popups go with their menu";
}

TEST(MenuResourceTest, EveryTruncatedOrMalformedTemplateGivesNothing)
{
    const std::vector<uint8_t> whole = templateOf(kMenu);
    // The buffer stays whole while only the stated size shrinks, so a loader reading past that
    // size would return a menu here. Size 0 is covered too.
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ(loadMenuIndirect(whole.data(), size), nullptr) << size;

    std::vector<uint8_t> extended = whole;
    // This is the low byte of the header's first word, the version; 1 marks the extended template
    // format.
    extended[0] = 1;
    EXPECT_FALSE(parseMenuTemplate(extended.data(), extended.size()));

    // The header's second word skips bytes before the items.
    std::vector<uint8_t> skipping = {0, 0, 2, 0, 0xAA, 0xBB};
    // The four header bytes of the original are left out, since the new header stands in for them;
    // its 2 covers 0xAA and 0xBB.
    skipping.insert(skipping.end(), whole.begin() + 4, whole.end());
    const auto parsed = parseMenuTemplate(skipping.data(), skipping.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0].items.size(), 4u);

    // Popups nested deeper than the limit.
    std::string deep;
    // Counting from 0 through the limit plus 1 opens two popups more than the limit. The second
    // loop must close just as many, or the description would not balance.
    for (int i = 0; i <= kMaxMenuTemplateDepth + 1; ++i)
        deep += "POPUP \"p\"\nBEGIN\n";
    deep += "MENUITEM \"x\", 1\n";
    for (int i = 0; i <= kMaxMenuTemplateDepth + 1; ++i)
        deep += "END\n";
    const std::vector<uint8_t> nested = templateOf(deep.c_str());
    EXPECT_FALSE(parseMenuTemplate(nested.data(), nested.size()));
}

TEST(MenuResourceTest, LoadMenuReadsTheProgramsContainer)
{
    hosttest::TempFolder folder;
    std::vector<uint8_t> container;
    std::string error;
    ASSERT_TRUE(tools::writeContainer({{"MENU", 300, "", templateOf(kMenu)}}, tools::ContainerOptions(), container,
                                      error))
        << error;
    {
        // The inner scope closes the stream, so the bytes are on disk before the menu is loaded.
        std::ofstream out(folder / "prog.rsc", std::ios::binary);
        out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    }
    Instance instance;
    // Only the .rsc file exists; the container is found from the program's path by its base name.
    instance.programFile = folder / "prog.exe";
    HMENU menu = loadMenu(&instance, 300);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(getMenuString(menu, 0, 63, MF_BYPOSITION), "&File");
    destroyMenu(menu);
    EXPECT_EQ(loadMenu(&instance, 301), nullptr);
}

} // namespace
