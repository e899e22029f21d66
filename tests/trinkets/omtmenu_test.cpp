// Stage menus built in code and from MENU resources: layout, the item
// operations and their refusals, levels, the chosen item, and what items
// and frames draw.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "menutest.h"
#include "omprofile.h"
#include "omresource.h"
#include "tests/ompp/testfiles.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/menu_description.h"

namespace {

using menutest::MenuOwner;
using menutest::MenuStage;

// Three items 20, 50 and 30 pixels wide and 18 high, placed at (100, 100).
OMTMenu* threeItemMenu()
{
    auto* menu = new OMTMenu("Top", nullptr, nullptr);
    for (const char* text : {"ab", "abcde", "abc"})
        menu->append(text, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        menu->getItem(i)->setMenuStyle(0);
    menu->moveTo(100, 100);
    menu->layout();
    return menu;
}

TEST(OMTMenuTest, LayoutStacksItemsInsideTheMargins)
{
    MenuStage stage;
    MenuOwner owner{threeItemMenu()};
    OMTMenu* menu = owner.menu;
    EXPECT_EQ(menu->getBounds(), OMRect(100, 100, 156, 162));
    const OMRect expected[] = {{103, 103, 150, 121}, {103, 121, 150, 139}, {103, 139, 150, 157}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu->getItem(i)->getBounds(), expected[i]) << i;

    // A submenu hangs from its item's right edge; a separator is 5 x 8.
    auto* sub = new OMTMenu("Sub", nullptr, nullptr);
    sub->append("ab", nullptr, nullptr);
    menu->appendMenu(sub);
    menu->append(OMTMenuSeparatorText, nullptr, nullptr);
    const OMRect& opener = menu->getItem(3)->getBounds();
    EXPECT_EQ(sub->getBounds().left(), opener.right());
    EXPECT_EQ(sub->getBounds().top(), opener.top());
    EXPECT_EQ(menu->getItem(4)->getBounds().height(), 8);
    // 61 for the check mark and arrow in menu style, plus the text, plus
    // the margins.
    EXPECT_EQ(sub->getBounds().width(), 81 + 6);
    EXPECT_STREQ(menu->getItem(3)->getText(), "Sub");
    EXPECT_EQ(menu->getItem(3)->getKind(), OMTMenuItem::kSubmenu);
}

TEST(OMTMenuTest, LevelsAndTheChosenItemRunUpTheChain)
{
    MenuStage stage;
    MenuOwner owner{new OMTMenu(nullptr, nullptr, nullptr)};
    auto* second = new OMTMenu("Second", nullptr, nullptr);
    auto* third = new OMTMenu("Third", nullptr, nullptr);
    third->append("deep", nullptr, nullptr);
    second->appendMenu(third);
    owner.menu->appendMenu(second);
    EXPECT_EQ(owner.menu->getLevel(0), 1);
    EXPECT_EQ(second->getLevel(0), 2);
    EXPECT_EQ(third->getItem(0)->getLevel(0), 3);

    OMTMenuItem* deep = third->getItem(0);
    deep->choose();
    for (OMTMenu* menu : {owner.menu, second, third})
        EXPECT_EQ(menu->getChosenItem(), deep);
}

// Position 0 a text item, 1 a separator, 2 a submenu item.
struct OpCase {
    const char* name;
    std::function<void(OMTMenu*)> act;
    std::function<void(OMTMenu*)> check;
    const char* warning;  // the reporter's, or null
};

TEST(OMTMenuTest, ItemOperationsActOnTheirKindsAndRefuseTheRest)
{
    const auto setUp = [](OMTMenu* m) {
        m->append("text", nullptr, nullptr);
        m->append(OMTMenuSeparatorText, nullptr, nullptr);
        m->appendMenu(new OMTMenu("sub", nullptr, nullptr));
    };
    const OpCase cases[] = {
        {"insert at the count appends", [](OMTMenu* m) { m->insert(3, "end", nullptr, nullptr); },
         [](OMTMenu* m) { EXPECT_STREQ(m->getString(3), "end"); }, nullptr},
        {"insert past the count does nothing", [](OMTMenu* m) { m->insert(4, "far", nullptr, nullptr); },
         [](OMTMenu* m) { EXPECT_EQ(m->getItemCount(), 3); }, "OMTMenu::insert - position is invalid!"},
        {"insert before a position", [](OMTMenu* m) { m->insert(1, "mid", nullptr, nullptr); },
         [](OMTMenu* m) {
             EXPECT_STREQ(m->getString(1), "mid");
             EXPECT_EQ(m->getString(2), OMTMenuSeparatorText);
         },
         nullptr},
        {"a separator answers -1 as its text", [](OMTMenu*) {},
         [](OMTMenu* m) {
             EXPECT_EQ(m->getString(1), OMTMenuSeparatorText);
             EXPECT_EQ(m->getString(2), nullptr);
         },
         nullptr},
        {"check on a separator does nothing", [](OMTMenu* m) { m->check(1, 1); },
         [](OMTMenu* m) { EXPECT_EQ(m->getItem(1)->isChecked(), 0); }, "OMTMenu::check - menu item must be text!"},
        {"check works on a submenu item, isChecked answers 0", [](OMTMenu* m) { m->check(2, 1); },
         [](OMTMenu* m) {
             EXPECT_EQ(m->getItem(2)->isChecked(), 1);
             EXPECT_EQ(m->isChecked(2), 0);
         },
         "OMTMenu::isChecked - menu item must be text!"},
        {"getLink on a separator is null", [](OMTMenu*) {},
         [](OMTMenu* m) { EXPECT_EQ(m->getLink(1), nullptr); }, "OMTMenu::getLink - menu item must be text!"},
        {"enable on a separator does nothing", [](OMTMenu* m) { m->enable(1, 0); },
         [](OMTMenu* m) { EXPECT_EQ(m->isEnabled(1), 0); }, "OMTMenu::enable - menu item cannot be separator!"},
        {"enable on a submenu item", [](OMTMenu* m) { m->enable(2, 0); },
         [](OMTMenu* m) { EXPECT_EQ(m->isEnabled(2), 0); }, nullptr},
        {"getMenu of a text item is null", [](OMTMenu*) {},
         [](OMTMenu* m) {
             EXPECT_EQ(m->getMenu(0), nullptr);
             EXPECT_NE(m->getMenu(2), nullptr);
         },
         nullptr},
        {"setString on a text item", [](OMTMenu* m) { m->setString(0, "renamed", nullptr); },
         [](OMTMenu* m) { EXPECT_STREQ(m->getString(0), "renamed"); }, nullptr},
        {"setString on a submenu item changes nothing but lays out",
         [](OMTMenu* m) {
             m->setRight(999);
             m->setString(2, "other", nullptr);
         },
         [](OMTMenu* m) {
             EXPECT_STREQ(m->getItem(2)->getText(), "sub");
             EXPECT_NE(m->getBounds().right(), 999);
         },
         "OMTMenu::setString - menu item must be text!"},
        {"setString with -1 turns the item into a separator",
         [](OMTMenu* m) { m->setString(0, OMTMenuSeparatorText, nullptr); },
         [](OMTMenu* m) {
             EXPECT_EQ(m->getItem(0)->getKind(), OMTMenuItem::kSeparator);
             EXPECT_EQ(m->getItem(0)->getBounds().height(), 8);
         },
         nullptr},
        {"remove of a text item answers null", [](OMTMenu* m) { EXPECT_EQ(m->remove(0), nullptr); },
         [](OMTMenu* m) { EXPECT_EQ(m->getItemCount(), 2); }, nullptr},
        {"remove past the end", [](OMTMenu* m) { EXPECT_EQ(m->remove(-1), nullptr); },
         [](OMTMenu* m) { EXPECT_EQ(m->getItemCount(), 3); }, "OMTMenu::remove - position is invalid!"},
        {"destroy past the end", [](OMTMenu* m) { m->destroy(3); },
         [](OMTMenu* m) { EXPECT_EQ(m->getItemCount(), 3); }, "OMTMenu::destroy - position is invalid!"},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        OMSetProgramProfile(OMProgramProfile::reporter);
        MenuStage stage;
        MenuOwner owner{new OMTMenu(nullptr, nullptr, nullptr)};
        setUp(owner.menu);
        testing::internal::CaptureStderr();
        c.act(owner.menu);
        c.check(owner.menu);
        const std::string err = testing::internal::GetCapturedStderr();
        OMSetProgramProfile(OMProgramProfile::creative);
        if (c.warning)
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

// A list with an ordering places items itself, whatever the position.
TEST(OMTMenuTest, AnOrderedItemListDecidesThePlace)
{
    MenuStage stage;
    MenuOwner owner{new OMTMenu(nullptr, nullptr, nullptr)};
    owner.menu->getItems().setCompare(
        [](OMTMenuItem* a, OMTMenuItem* b) { return std::strcmp(a->getText(), b->getText()) < 0 ? 1 : 0; });
    for (const char* text : {"cc", "aa", "bb"})
        owner.menu->insert(0, text, nullptr, nullptr);
    const char* const sorted[] = {"aa", "bb", "cc"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(owner.menu->getString(i), sorted[i]) << i;
}

TEST(OMTMenuTest, RemoveHandsBackTheDetachedSubmenuAndClearsTheHover)
{
    MenuStage stage;
    MenuOwner owner{new OMTMenu(nullptr, nullptr, nullptr)};
    auto* sub = new OMTMenu("sub", nullptr, nullptr);
    owner.menu->append("text", nullptr, nullptr);
    owner.menu->appendMenu(sub);
    owner.menu->hover(owner.menu->getItem(1));
    ASSERT_EQ(owner.menu->getPendingItem(), owner.menu->getItem(1));
    OMTMenu* back = owner.menu->remove(1);
    EXPECT_EQ(back, sub);
    EXPECT_EQ(sub->getParentItem(), nullptr);
    EXPECT_EQ(owner.menu->getPendingItem(), nullptr);
    EXPECT_EQ(owner.menu->getCurrentItem(), nullptr);
    menutest::deleteMenu(sub);
}

// Pixels of a shown menu at (100, 100): items 18 high from y 103, their
// inner rectangle one pixel in; text starts 16 in, its blocks 12 high above
// the baseline at inner top + 13.
TEST(OMTMenuItemTest, ItemsDrawTextMarksAndArrowsInTheirColours)
{
    MenuStage stage;
    MenuOwner owner{new OMTMenu(nullptr, nullptr, nullptr)};
    OMTMenu* menu = owner.menu;
    menu->append("ab", nullptr, nullptr);    // checked
    menu->append("cd", nullptr, nullptr);    // disabled
    menu->append("ef", nullptr, nullptr);    // highlighted
    menu->append("gh", nullptr, nullptr);    // disabled and highlighted
    auto* sub = new OMTMenu("ij", nullptr, nullptr);
    sub->append("x", nullptr, nullptr);
    menu->appendMenu(sub);
    menu->check(0, 1);
    menu->enable(1, 0);
    menu->getItem(2)->setHighlighted(1);
    menu->enable(3, 0);
    menu->getItem(3)->setHighlighted(1);
    menu->moveTo(100, 100);
    menu->show();
    menu->layout();
    stage.run(3);

    struct Probe {
        const char* what;
        int32_t x, y;
        int grey;
    };
    const int32_t right = menu->getBounds().right();
    const int32_t bottom = menu->getBounds().bottom();
    const Probe probes[] = {
        {"frame outer top", 100, 100, 192},
        {"frame inner white", 101, 101, 255},
        {"frame bottom black", 120, bottom - 1, 0},
        {"frame right dark grey", right - 2, 110, 128},
        {"menu background right of the items", 182, 110, 255},
        {"text black", 122, 110, 0},
        {"item background white", 150, 119, 255},
        {"check mark", 106, 113, 0},
        {"disabled text dark grey", 122, 128, 128},
        {"highlighted background black", 150, 155, 0},
        {"highlighted text white", 122, 146, 255},
        {"disabled highlighted text stays dark grey", 122, 164, 128},
        {"disabled highlighted background black", 150, 173, 0},
        {"submenu arrow tip", 171, 180, 0},
        {"submenu arrow, lower half", 171, 189, 0},
        {"beside the arrow", 176, 180, 255},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(stage.grey(p.x, p.y), p.grey) << p.what;
}

TEST(OMTMenuItemTest, MenuBarItemsShowNoCheckMarkAndNoArrow)
{
    MenuStage stage;
    MenuOwner owner{new OMTMenuPanel};
    OMTMenu* bar = owner.menu;
    bar->append("ab", nullptr, nullptr);
    bar->check(0, 1);
    auto* sub = new OMTMenu("cd", nullptr, nullptr);
    sub->append("x", nullptr, nullptr);
    bar->appendMenu(sub);
    bar->show();
    bar->layout();
    stage.run(3);
    // Items 40 wide (10 + 20 + 10) from x 3, 20 high from y 1.
    EXPECT_EQ(bar->getBounds(), OMRect(0, 0, 640, 22));
    EXPECT_EQ(bar->getItem(1)->getBounds(), OMRect(43, 1, 83, 20));
    EXPECT_EQ(sub->getBounds().left(), 43);
    EXPECT_EQ(sub->getBounds().top(), 21);
    EXPECT_EQ(stage.grey(14, 8), 0) << "text";
    EXPECT_EQ(stage.grey(6, 12), 255) << "no check mark";
    EXPECT_EQ(stage.grey(63, 7), 255) << "no arrow";
    EXPECT_EQ(stage.grey(20, 21), 0) << "bottom line";
}

// A MENU resource written from its description into a container.
std::vector<uint8_t> menuTemplate(const char* description)
{
    std::vector<tools::MenuEntry> entries;
    std::string error;
    EXPECT_TRUE(tools::parseMenuDescription(description, entries, error)) << error;
    return tools::writeMenuTemplate(entries);
}

std::string containerWith(const restest::Folder& folder, std::vector<uint8_t> data)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::writeContainer({{"MENU", 200, "", std::move(data)}}, tools::ContainerOptions(), bytes, error))
        << error;
    return folder.write("MENUS.RSC", bytes);
}

const char* const kDescription = R"(MENU
POPUP "File"
BEGIN
    MENUITEM "Open", 101
    MENUITEM SEPARATOR
    MENUITEM "Gone", 102, GRAYED
    POPUP "More", CHECKED
    BEGIN
        MENUITEM "Deep", 103, CHECKED
    END
END
POPUP "Edit", GRAYED
{
    MENUITEM "Undo", 104
}
)";

// "KIND ENABLED CHECKED TEXT" per item, submenus after their items.
void listItems(OMTMenu* menu, std::vector<std::string>& out)
{
    for (int32_t i = 0; i < menu->getItemCount(); ++i) {
        OMTMenuItem* item = menu->getItem(i);
        out.push_back(std::to_string(item->getKind()) + " " + std::to_string(item->isEnabled()) + " " +
                      std::to_string(item->isChecked()) + " " + (item->getText() ? item->getText() : "-"));
        if (item->getSubmenu())
            listItems(item->getSubmenu(), out);
    }
}

TEST(OMTMenuTest, AMenuResourceLoadsIntoItems)
{
    MenuStage stage;
    restest::Folder folder;
    OMResourceModule module(containerWith(folder, menuTemplate(kDescription)).c_str());
    ASSERT_EQ(module.getStatus(), OMResourceModule::kOk);
    MenuOwner owner{new OMTMenu(200, &module, nullptr)};
    std::vector<std::string> items;
    listItems(owner.menu, items);
    const std::vector<std::string> expected = {
        "-2 1 0 File", "0 1 0 Open", "-1 1 0 -", "0 0 0 Gone", "-2 1 1 More", "0 1 1 Deep",
        "-2 0 0 Edit", "0 1 0 Undo",
    };
    EXPECT_EQ(items, expected);
    EXPECT_STREQ(owner.menu->getMenu(0)->getTitle(), "File");
    EXPECT_EQ(owner.menu->getMenu(0)->getLevel(0), 2);
}

TEST(OMTMenuTest, ABrokenOrMissingMenuResourceLeavesTheMenuEmpty)
{
    const std::vector<uint8_t> whole = menuTemplate(kDescription);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        uint16_t id;
    };
    const Case cases[] = {
        {"cut in the middle", {whole.begin(), whole.begin() + long(whole.size() / 2)}, 200},
        {"an extended template", {1, 0, 4, 0, 0, 0, 0, 0}, 200},
        {"first entry not a popup", menuTemplate("MENUITEM \"Plain\", 5\n"), 200},
        {"no such resource", whole, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuStage stage;
        restest::Folder folder;
        OMResourceModule module(containerWith(folder, c.data).c_str());
        MenuOwner owner{new OMTMenu(c.id, &module, nullptr)};
        EXPECT_EQ(owner.menu->getItemCount(), 0);
    }
}

} // namespace
