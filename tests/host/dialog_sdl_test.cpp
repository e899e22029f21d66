// A modal dialog in the SDL window under Xvfb: drawn in the window over its
// owner, and answered by a click on its Exit button that comes through SDL
// while the dialog waits.
#include <SDL.h>

#include <gtest/gtest.h>

#include "host/system/eventlog.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_answers.h"
#include "host/ui/queue.h"
#include "host/ui/window_tree.h"
#include "tests/host/dialogtest.h"
#include "tests/host/sdl_xvfb.h"
#include "tests/host/temp_folder.h"

namespace {

// What the procedure saw.
struct Seen {
    // Set with the one click, so that later passes of the hook queue no second one.
    bool clicked = false;
    std::vector<int> commands;
    host::RgbQuad face, exitEdge;
};

// The dialog procedure, the hook and the test share this one record, since the first two are plain
// functions with no place for a test's own data.
Seen& seen()
{
    static Seen s;
    return s;
}

// Maps a pixel of the 640 by 480 screen to the middle of the area it covers in the scaled
// viewport. With a viewport 1280 wide at 0, x = 10 gives (12800 + 640) / 640 = 21, within the two
// pixels 20 and 21.
host::POINT windowPixelOf(const host::Viewport& v, host::POINT screen)
{
    return host::POINT{v.x + (screen.x * v.width + v.width / 2) / 640, v.y + (screen.y * v.height + v.height / 2) / 480};
}

host::RgbQuad readPixel(host::SdlDisplay& display, host::POINT screen)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = display.readBack(width, height);
    const host::POINT p = windowPixelOf(display.viewport(), screen);
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
        return host::RgbQuad{1, 2, 3, 4};
    const uint32_t argb = pixels[size_t(p.y) * size_t(width) + size_t(p.x)];
    return host::RgbQuad{uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), 0};
}

// Borrowed from the fixture, and set by the test before the dialog opens, because the procedure
// and the hook read it.
host::SdlDisplay* gDisplay = nullptr;

// The user clicks Exit once the dialog is drawn: at the first retrieval of
// the modal loop that finds no window waiting for its paint. The click is
// queued in SDL and comes in through the display's wait like any other.
void clickExitOnceDrawn(host::HWND dialog)
{
    Seen& s = seen();
    // The hook runs on many passes. It waits until the dialog is visible and nothing is left to
    // paint, since the pixels read after the click must show a finished picture.
    if (s.clicked || !host::isWindowVisible(dialog) || host::windowNeedingPaint())
        return;
    s.clicked = true;
    const host::RECT exit = host::getWindowRect(host::getDlgItem(dialog, 1002));
    // SDL reports the mouse in window pixels, so the centre of the button is converted from screen
    // coordinates.
    const host::POINT at = windowPixelOf(gDisplay->viewport(),
                                         host::POINT{(exit.left + exit.right) / 2, (exit.top + exit.bottom) / 2});
    // The motion comes first, so the pointer is over the button before the press; press and
    // release together make the click.
    for (uint32_t type : {uint32_t(SDL_MOUSEMOTION), uint32_t(SDL_MOUSEBUTTONDOWN), uint32_t(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = gDisplay->windowId();
            e.motion.x = at.x;
            e.motion.y = at.y;
        } else {
            e.button.windowID = gDisplay->windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        SDL_PushEvent(&e);
    }
}

host::INT_PTR centredProc(host::HWND dialog, uint32_t message, host::WPARAM wParam, host::LPARAM)
{
    switch (message) {
    case host::WM_INITDIALOG: {
        const host::RECT r = host::getWindowRect(dialog);
        // The two zeros are no size: SWP_NOSIZE makes the call ignore them and only move the
        // dialog.
        host::setWindowPos(dialog, nullptr, (640 - (r.right - r.left)) / 2, (480 - (r.bottom - r.top)) / 2, 0, 0,
                           host::SWP_NOSIZE | host::SWP_NOZORDER);
        // Installed here because the dialog's handle is first known in this message. It is
        // captured by value, as the parameter is gone when the hook runs.
        host::setPassHook([dialog] { clickExitOnceDrawn(dialog); });
        return 1;
    }
    case host::WM_COMMAND: {
        const int id = host::loWord(wParam);
        seen().commands.push_back(id);
        // What the window shows while the dialog is still up.
        const host::POINT client = host::clientToScreen(dialog, host::POINT{2, 2});
        // Both pixels are read before endDialog, while the dialog is still on the screen. (2, 2)
        // is bare dialog surface, and the second point lies on the top edge of the Exit button.
        seen().face = readPixel(*gDisplay, client);
        const host::RECT exit = host::getWindowRect(host::getDlgItem(dialog, 1002));
        seen().exitEdge = readPixel(*gDisplay, host::POINT{exit.left + 3, exit.top});
        // Only Exit ends with 1, so the result tells it from any other command.
        host::endDialog(dialog, id == 1002 ? 1 : 0);
        return 1;
    }
    default:
        return 0;
    }
}

host::LRESULT ownerProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    return host::defWindowProc(hwnd, message, wParam, lParam);
}

class DialogSdlTest : public sdltest::SdlWindowTest {
protected:
    // Set in the constructor, which runs before the fixture's SetUp.
    DialogSdlTest() { options().fullScreenAsWindow = true; }
};

TEST_F(DialogSdlTest, AClickAnswersTheDialogInTheWindow)
{
    hosttest::TempFolder folder;
    host::openEventLog(folder / "events.log");
    host::WindowClass owner;
    owner.name = "DialogOwner";
    owner.procedure = ownerProc;
    ASSERT_TRUE(host::registerClass(owner));
    host::HWND frame = host::createWindow("DialogOwner", "Owner", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480,
                                          nullptr);
    ASSERT_TRUE(frame);
    settle();
    // If dialogs answered themselves, the test could succeed without the click ever passing
    // through SDL.
    ASSERT_FALSE(host::dialogsAnswerThemselves());

    gDisplay = &display();
    seen() = Seen();
    const std::vector<uint8_t> bytes = dialogtest::bytesOf(dialogtest::questionDialog());
    // Does not return until the procedure ends the dialog. The 9 is the number under which the log
    // names it.
    const host::INT_PTR result =
        host::dialogBoxIndirectParam(bytes.data(), bytes.size(), frame, &centredProc, 0, 9);
    // The hook holds the handle of a dialog that has ended, so it is removed before anything else
    // runs.
    host::setPassHook(nullptr);
    host::openEventLog("");

    EXPECT_EQ(result, 1);
    // Exactly one command: the click must not be delivered twice.
    EXPECT_EQ(seen().commands, std::vector<int>{1002});
    EXPECT_EQ(seen().face, (host::RgbQuad{192, 192, 192, 0}));
    EXPECT_EQ(seen().exitEdge, (host::RgbQuad{255, 255, 255, 0}));
    const std::string log = hosttest::readText(folder / "events.log");
    EXPECT_NE(log.find("dialog 9 \"Question\" pressed 1002 -> 1"), std::string::npos) << log;
    // A modal dialog disables its owner while it is up, and the owner must be enabled again
    // afterwards.
    EXPECT_FALSE(host::getWindowStyle(frame) & host::WS_DISABLED);
}

} // namespace
