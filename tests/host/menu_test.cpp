// Menu commands chosen as a user chooses them: the opening message, then the
// command, for enabled items only; and the timeline steps that choose them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/ui/menu.h"
#include "tests/host/uitest.h"

namespace {

using namespace host;

// A menu command is fed in as user input, and what reaches the window is compared with what the
// menu allows. The opening message runs the window procedure at once and is logged there, while a
// chosen command waits in the queue until it is taken off. The log and the opening hook are shared
// by all tests in the process, so the fixture resets both before each one. A separate test checks
// the timeline text that leads to the same two kinds of input.
struct Seen {
    uint32_t message;
    WPARAM wParam;
};

std::vector<Seen>& seen()
{
    static std::vector<Seen> s;
    return s;
}

// Set by a test: what the window does when its menu opens.
std::function<void(HWND)>& onOpen()
{
    static std::function<void(HWND)> f;
    return f;
}

// The message is logged before the hook runs, so the opening is on record even when the hook
// destroys the window.
LRESULT recordingProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITMENU || message == WM_COMMAND || message == WM_SYSCOMMAND)
        seen().push_back({message, wParam});
    if (message == WM_INITMENU && onOpen())
        onOpen()(hwnd);
    return message == WM_INITMENU ? 0 : defWindowProc(hwnd, message, wParam, lParam);
}

TEST(MenuTimelineTest, ReadsMenuSteps)
{
    // Keywords and the hex prefix are accepted in either case, and 0 is a valid command: "0XF060"
    // gives 0xF060.
    const std::pair<const char*, uint32_t> good[] = {
        {"at 0 menu 4", 4}, {"at 0 MENU 0x200", 0x200}, {"at 0 sysmenu 0XF060", 0xF060}, {"at 0 menu 0", 0}};
    for (const auto& [line, command] : good) {
        std::string error;
        const auto steps = parseTimeline(line, error);
        ASSERT_TRUE(steps) << line << ": " << error;
        EXPECT_EQ(steps->front().command, command) << line;
        EXPECT_EQ(steps->front().action, std::string(line).find("sysmenu") != std::string::npos
                                             ? TimelineStep::Action::SystemMenu
                                             : TimelineStep::Action::Menu)
            << line;
    }
    // Refused are a missing number, a non-number, a bare prefix, a second argument, a sign, and a
    // stray letter after valid hex digits.
    const char* bad[] = {"at 0 menu", "at 0 menu x", "at 0 menu 0x", "at 0 menu 1 2", "at 0 menu -1",
                         "at 0 sysmenu 0x1g"};
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(parseTimeline(line, error)) << line;
    }
}

class MenuInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen().clear();
        onOpen() = nullptr;
        registerClass(WindowClass{0, recordingProc, 0, nullptr, "MenuFrame"});
        frame = createWindow("MenuFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr);
        showWindow(frame, SW_SHOW);
        bar = createMenu();
        HMENU file = createPopupMenu();
        HMENU more = createPopupMenu();
        appendMenu(file, MF_STRING, 10, "&Open");
        appendMenu(file, MF_SEPARATOR, 0, "");
        appendMenu(file, MF_STRING | MF_GRAYED, 11, "&Print");
        appendMenu(more, MF_STRING, 12, "&Deep");
        // For MF_POPUP the id argument carries the submenu's handle. Command 12 therefore sits two
        // popups below the bar and is reached only by a search through submenus.
        appendMenu(file, MF_POPUP, reinterpret_cast<uintptr_t>(more), "&More");
        appendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), "&File");
        setMenu(frame, bar);
    }
    // The hook outlives the fixture and may hold its this pointer, so it is dropped before the
    // fixture goes.
    void TearDown() override { onOpen() = nullptr; }

    // The commands posted, taken off the queue (the rest is dispatched).
    std::vector<Seen> posted()
    {
        std::vector<Seen> out;
        MSG msg;
        while (peekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_COMMAND || msg.message == WM_SYSCOMMAND)
                out.push_back({msg.message, msg.wParam});
            else
                dispatchMessage(msg);
        }
        return out;
    }

    // As a member, the world is built before SetUp creates any window in it.
    uitest::HeadlessWorld world;
    HWND frame = nullptr;
    HMENU bar = nullptr;
};

TEST_F(MenuInputTest, OnlyEnabledItemsAreChosenAfterTheOpening)
{
    struct Case {
        const char* what;
        bool system;
        uint32_t command;
        bool chosen;
    };
    const Case cases[] = {
        {"an item", false, 10, true},
        {"an item of a submenu", false, 12, true},
        {"a greyed item", false, 11, false},
        {"no such item", false, 99, false},
        {"a system command", true, SC_MINIMIZE, true},
        {"not in the system menu", true, 10, false},
    };
    for (const Case& c : cases) {
        seen().clear();
        // The result says whether the command was chosen. It is known at once, before the queue is
        // read.
        EXPECT_EQ(c.system ? inputSystemMenuCommand(c.command) : inputMenuCommand(c.command), c.chosen) << c.what;
        // The opening is sent even when the item is then refused, because the items are judged
        // after it.
        ASSERT_EQ(seen().size(), 1u) << c.what;
        EXPECT_EQ(seen()[0].message, uint32_t(WM_INITMENU)) << c.what;
        // The opening message names the menu that was opened: the window's system menu or its bar.
        const HMENU opened = c.system ? getSystemMenu(frame, false) : bar;
        EXPECT_EQ(seen()[0].wParam, WPARAM(reinterpret_cast<uintptr_t>(opened))) << c.what;
        const std::vector<Seen> commands = posted();
        ASSERT_EQ(commands.size(), c.chosen ? 1u : 0u) << c.what;
        if (c.chosen) {
            EXPECT_EQ(commands[0].message, uint32_t(c.system ? WM_SYSCOMMAND : WM_COMMAND)) << c.what;
            EXPECT_EQ(commands[0].wParam, WPARAM(c.command)) << c.what;
        }
    }
}

TEST_F(MenuInputTest, TheOpeningMayChangeTheItems)
{
    // Item 10 is enabled when the input arrives and grey once the opening returns, so it is
    // refused. Item 11 goes the other way and is chosen.
    onOpen() = [this](HWND) { enableMenuItem(bar, 10, MF_BYCOMMAND | MF_GRAYED); };
    EXPECT_FALSE(inputMenuCommand(10));
    onOpen() = [](HWND) { enableMenuItem(getMenu(getActiveWindow()), 11, MF_BYCOMMAND | MF_ENABLED); };
    EXPECT_TRUE(inputMenuCommand(11));
    // With the window gone after its own opening message, the command has no receiver and the
    // result is false.
    onOpen() = [](HWND hwnd) { destroyWindow(hwnd); };
    EXPECT_FALSE(inputMenuCommand(12));
}

TEST_F(MenuInputTest, NothingIsChosenWithoutAnActiveWindowOrMenu)
{
    setMenu(frame, nullptr);
    EXPECT_FALSE(inputMenuCommand(10));
    EXPECT_TRUE(seen().empty());
    // The bar is put back so that the refusals below come from the inactive program alone.
    setMenu(frame, bar);
    inputActivate(false);
    EXPECT_FALSE(inputMenuCommand(10));
    EXPECT_FALSE(inputSystemMenuCommand(SC_MINIMIZE));
    EXPECT_TRUE(seen().empty());
}

} // namespace
