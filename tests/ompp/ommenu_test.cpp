// Menu bars and menus: numbering on install, the dispatch of commands, item
// states by position, the update on opening, and commands chosen through
// the frame window as a user (or the input timeline) chooses them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/menu.h"
#include "omapp.h"
#include "ommenu.h"
#include "omuitest.h"

namespace {

// What the links saw: "<name>" per chosen item, "u<name>" per update.
std::vector<std::string>& trace()
{
    static std::vector<std::string> t;
    return t;
}

void record(OMLinkArgument argument)
{
    trace().push_back(reinterpret_cast<const char*>(argument));
}

OMFunctionLink named(const char* name)
{
    return OMFunctionLink(&record, reinterpret_cast<OMLinkArgument>(name));
}

// A menu of text items (the names double as the item texts), "-" for a
// separator.
OMMenu* makeMenu(const std::vector<const char*>& items)
{
    auto* menu = new OMMenu();
    for (const char* name : items) {
        if (std::string(name) == "-") {
            menu->addSeparator();
            continue;
        }
        const OMFunctionLink link = named(name);
        menu->addItem(name, &link);
    }
    return menu;
}

class OMMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trace().clear();
        world = std::make_unique<uitest::HeadlessWorld>();
        app = std::make_unique<OMApp>(0, OMRect(0, 0, 640, 480), 8);
    }
    void TearDown() override
    {
        app.reset();
        world.reset();
    }

    // Two menus of three text items each, the second with a separator
    // between its first and second items.
    OMMenuBar* makeBar()
    {
        auto* bar = new OMMenuBar();
        first = makeMenu({"a", "b", "c"});
        second = makeMenu({"d", "-", "e", "f"});
        bar->addMenu(first, "&First");
        bar->addMenu(second, "&Second");
        return bar;
    }

    std::unique_ptr<uitest::HeadlessWorld> world;
    std::unique_ptr<OMApp> app;
    OMMenu* first = nullptr;
    OMMenu* second = nullptr;
};

TEST_F(OMMenuTest, InstallNumbersTheCommandsOfAllMenusSkippingSeparators)
{
    std::unique_ptr<OMMenuBar> bar(makeBar());
    first->check(1, 1);
    second->enable(3, 0);
    EXPECT_EQ(first->getItem(0)->command, OMMenuItem::kNoCommand);
    bar->install();

    const struct {
        OMMenu* menu;
        int32_t position;
        int32_t command;
        const char* text;
    } rows[] = {
        {first, 0, 0, "a"}, {first, 1, 1, "b"}, {first, 2, 2, "c"},
        {second, 0, 3, "d"}, {second, 1, -1, ""}, {second, 2, 4, "e"}, {second, 3, 5, "f"},
    };
    for (const auto& r : rows) {
        const OMMenuItem* item = r.menu->getItem(r.position);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(host::getMenuItemId(r.menu->getHandle(), r.position), r.command) << r.text;
        if (r.command >= 0) {
            EXPECT_EQ(item->command, uint32_t(r.command)) << r.text;
        }
        EXPECT_EQ(host::getMenuString(r.menu->getHandle(), uint32_t(r.position), 64, host::MF_BYPOSITION), r.text);
    }
    // The states survive the rewrite.
    EXPECT_EQ(first->isChecked(1), 1);
    EXPECT_EQ(first->isChecked(0), 0);
    EXPECT_EQ(second->isEnabled(3), 0);
    EXPECT_EQ(second->isEnabled(2), 1);
    EXPECT_EQ(host::getMenuItemCount(bar->getHandle()), 2);
    EXPECT_EQ(host::getSubMenu(bar->getHandle(), 1), second->getHandle());
}

TEST_F(OMMenuTest, ACommandFiresItsItemAndLeavesItsPosition)
{
    std::unique_ptr<OMMenuBar> bar(new OMMenuBar());
    bar->addMenu(makeMenu({"a", "b", "c"}), "One");
    bar->addMenu(makeMenu({"d", "e", "f"}), "Two");
    bar->install();
    EXPECT_EQ(bar->dispatchCommand(4), 1);
    EXPECT_EQ(trace(), std::vector<std::string>{"e"});
    EXPECT_EQ(OMMenu::getLastChosen(), 1);

    // A separator keeps its place among the positions.
    std::unique_ptr<OMMenuBar> other(makeBar());
    other->install();
    EXPECT_EQ(other->dispatchCommand(5), 1);
    EXPECT_EQ(OMMenu::getLastChosen(), 3);
    EXPECT_EQ(other->dispatchCommand(0), 1);
    EXPECT_EQ(OMMenu::getLastChosen(), 0);
    EXPECT_EQ(trace(), (std::vector<std::string>{"e", "f", "a"}));

    // Unknown commands are left to the default procedure.
    EXPECT_EQ(other->dispatchCommand(6), 0);
    EXPECT_EQ(other->dispatchCommand(OMMenuItem::kNoCommand), 0);
    EXPECT_EQ(OMMenu::getLastChosen(), 0);
}

TEST_F(OMMenuTest, SubmenusAreNumberedWhereTheyStand)
{
    std::unique_ptr<OMMenuBar> bar(new OMMenuBar());
    OMMenu* menu = makeMenu({"a"});
    OMMenu* sub = makeMenu({"b", "-", "c"});
    menu->addSubmenu("More", sub);
    const OMFunctionLink d = named("d");
    menu->addItem("d", &d);
    bar->addMenu(menu, "Menu");
    bar->install();

    // The counter runs over every item but separators: "a" 0, the submenu
    // item 1 (it keeps its submenu and takes no command), "b" 2, "c" 3 and
    // "d" 4.
    EXPECT_EQ(menu->getItem(0)->command, 0u);
    EXPECT_EQ(menu->getItem(1)->command, 1u);
    EXPECT_EQ(sub->getItem(0)->command, 2u);
    EXPECT_EQ(sub->getItem(2)->command, 3u);
    EXPECT_EQ(menu->getItem(2)->command, 4u);
    // The submenu item still opens its submenu.
    EXPECT_EQ(menu->getItem(1)->kind, OMMenuItem::kSubmenu);
    EXPECT_EQ(host::getSubMenu(menu->getHandle(), 1), sub->getHandle());

    EXPECT_EQ(bar->dispatchCommand(1), 0);
    EXPECT_EQ(bar->dispatchCommand(3), 1);
    EXPECT_EQ(OMMenu::getLastChosen(), 2);
    EXPECT_EQ(bar->dispatchCommand(4), 1);
    EXPECT_EQ(OMMenu::getLastChosen(), 2);
    EXPECT_EQ(trace(), (std::vector<std::string>{"c", "d"}));
}

TEST_F(OMMenuTest, ItemsAreCheckedAndEnabledByPosition)
{
    std::unique_ptr<OMMenuBar> bar(new OMMenuBar());
    OMMenu* menu = makeMenu({"a", "-"});
    menu->addSubmenu("sub", makeMenu({"b"}));
    bar->addMenu(menu, "Menu");
    bar->install();

    struct Row {
        int32_t position;
        bool checkable;
        bool enableable;
    };
    const Row rows[] = {{0, true, true}, {1, false, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const Row& r : rows) {
        menu->check(r.position, 1);
        EXPECT_EQ(menu->isChecked(r.position), r.checkable ? 1 : 0) << r.position;
        menu->enable(r.position, 0);
        EXPECT_EQ(menu->isEnabled(r.position), 0) << r.position;
        if (r.position >= 0 && r.position < 3) {
            const uint32_t state = host::getMenuState(menu->getHandle(), uint32_t(r.position), host::MF_BYPOSITION);
            EXPECT_EQ((state & host::MF_CHECKED) != 0, r.checkable) << r.position;
            EXPECT_EQ((state & (host::MF_GRAYED | host::MF_DISABLED)) != 0, r.enableable) << r.position;
        }
        menu->enable(r.position, 1);
        EXPECT_EQ(menu->isEnabled(r.position), r.enableable ? 1 : 0) << r.position;
        menu->check(r.position, 0);
        EXPECT_EQ(menu->isChecked(r.position), 0) << r.position;
    }
}

TEST_F(OMMenuTest, OpeningTheMenuBarUpdatesEveryMenuAndSubmenu)
{
    std::unique_ptr<OMMenuBar> bar(new OMMenuBar());
    OMMenu* one = makeMenu({"a"});
    OMMenu* sub = makeMenu({"b"});
    OMMenu* two = makeMenu({"c"});
    one->addSubmenu("sub", sub);
    const OMFunctionLink u1 = named("u1"), uSub = named("usub"), u2 = named("u2");
    one->setUpdateLink(&u1);
    sub->setUpdateLink(&uSub);
    two->setUpdateLink(&u2);
    bar->addMenu(one, "One");
    bar->addMenu(two, "Two");
    bar->updateMenus();
    EXPECT_EQ(trace(), (std::vector<std::string>{"u1", "usub", "u2"}));
}

TEST_F(OMMenuTest, RemovingAndDeletingMenus)
{
    std::unique_ptr<OMMenuBar> bar(makeBar());
    EXPECT_EQ(bar->removeMenu(-1), nullptr);
    EXPECT_EQ(bar->removeMenu(2), nullptr);
    EXPECT_EQ(bar->getMenus().count(), 2);
    EXPECT_EQ(host::getMenuItemCount(bar->getHandle()), 2);

    std::unique_ptr<OMMenu> taken(bar->removeMenu(0));
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(bar->getMenus().count(), 1);
    EXPECT_EQ(host::getSubMenu(bar->getHandle(), 0), second->getHandle());
    EXPECT_FALSE(OMMenuBar::findMenu(first, nullptr, nullptr));
    EXPECT_TRUE(host::isMenu(first->getHandle()));

    // A menu that goes leaves its menu bar, and takes its submenus along.
    OMMenu* sub = makeMenu({"x"});
    second->addSubmenu("sub", sub);
    const host::HMENU subHandle = sub->getHandle();
    const host::HMENU secondHandle = second->getHandle();
    OMMenuBar* holder = nullptr;
    int32_t position = -1;
    EXPECT_TRUE(OMMenuBar::findMenu(second, &holder, &position));
    EXPECT_EQ(holder, bar.get());
    EXPECT_EQ(position, 0);
    delete second;
    EXPECT_EQ(bar->getMenus().count(), 0);
    EXPECT_EQ(host::getMenuItemCount(bar->getHandle()), 0);
    EXPECT_FALSE(host::isMenu(secondHandle));
    EXPECT_FALSE(host::isMenu(subHandle));
}

TEST_F(OMMenuTest, TheApplicationsMenuBarGoesBackToTheDefaultWhenDeleted)
{
    OMMenuBar* standard = app->getMenuBar();
    ASSERT_NE(standard, nullptr);
    OMMenuBar* bar = makeBar();
    app->setMenuBar(bar);
    EXPECT_EQ(host::getMenu(app->getFrame()), bar->getHandle());
    EXPECT_EQ(first->getItem(2)->command, 2u);

    // A menu added to the menu bar in use is numbered at once.
    bar->addMenu(makeMenu({"g"}), "Third");
    EXPECT_EQ(bar->getMenus().lastItem()->getItem(0)->command, 6u);

    delete bar;
    EXPECT_EQ(app->getMenuBar(), standard);
    EXPECT_EQ(host::getMenu(app->getFrame()), standard->getHandle());
}

// Resetting while the default bar is in use replaces it: the old one is
// freed (also when its own deletion asked for the reset), never leaked.
TEST_F(OMMenuTest, ResettingTheDefaultMenuBarFreesTheOldOne)
{
    const int32_t bars = OMMenuBar::allMenuBars().count();
    OMMenuBar* standard = app->getMenuBar();
    app->resetMenuBar();
    OMMenuBar* replaced = app->getMenuBar();
    EXPECT_NE(replaced, standard);
    EXPECT_EQ(OMMenuBar::allMenuBars().count(), bars);
    EXPECT_EQ(host::getMenu(app->getFrame()), replaced->getHandle());

    delete replaced;
    EXPECT_NE(app->getMenuBar(), nullptr);
    EXPECT_EQ(OMMenuBar::allMenuBars().count(), bars);
    app.reset();
    EXPECT_EQ(OMMenuBar::allMenuBars().count(), bars - 1);
}

// The frame hands the opening and the commands of its menu bar to the menu
// bar in use: through the messages directly, and chosen on the timeline.
TEST_F(OMMenuTest, TheFrameDeliversOpeningAndCommands)
{
    OMMenuBar* bar = makeBar();
    const OMFunctionLink update = named("u");
    first->setUpdateLink(&update);
    app->setMenuBar(bar);
    const host::HWND frame = app->getFrame();

    EXPECT_EQ(host::sendMessage(frame, host::WM_INITMENU, 0, 0), 0);
    EXPECT_EQ(host::sendMessage(frame, host::WM_COMMAND, 1, 0), 0);
    EXPECT_EQ(trace(), (std::vector<std::string>{"u", "b"}));

    trace().clear();
    ASSERT_TRUE(host::inputMenuCommand(4));
    second->enable(3, 0);
    EXPECT_FALSE(host::inputMenuCommand(5));
    EXPECT_FALSE(host::inputMenuCommand(9));
    host::MSG msg;
    while (host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE))
        host::dispatchMessage(msg);
    EXPECT_EQ(trace(), (std::vector<std::string>{"u", "u", "u", "e"}));
}

TEST_F(OMMenuTest, TheTimelineChoosesMenuCommandsInTheLoop)
{
    app.reset();
    world.reset();
    world = std::make_unique<uitest::HeadlessWorld>("pass 2 menu 3\npass 3 menu 0x2\npass 4 sysmenu 0x200\n");
    app = std::make_unique<OMApp>(0, OMRect(0, 0, 640, 480), 8);
    const OMFunctionLink about = named("about");
    app->setAboutLink(&about);
    OMMenuBar* bar = makeBar();
    app->setMenuBar(bar);
    omuitest::StopAfter stop(*app, 8);
    app->run();
    EXPECT_EQ(trace(), (std::vector<std::string>{"d", "c", "about"}));
    EXPECT_EQ(OMMenu::getLastChosen(), 2);
}

} // namespace
