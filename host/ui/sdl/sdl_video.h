#pragma once
// The SDL display thread. SDL's video runs here and nowhere else: its start,
// the native window and renderer, the event pump, the presents, the window's
// calls (show, hide, title, full screen, minimise, raise, pointer warp) and
// the cursor. The program's thread talks to it through the link
// (host/ui/sdl/sdl_link.h) and never waits on it without a bound, so that a
// display call that does not come back (the display's end met inside it,
// host/ui/sdl/sdl_connection.h) never holds the program: its end goes on and
// writes the players' data back.
//
// The thread waits on the connection and on the program's requests. Each
// round it takes what the program asked (the wishes, the screen's changed
// rows), carries the window's calls out, pumps the native events into the
// link's queue, presents the screen when it changed or the window needs it
// drawn again (after any event of the window: shown, exposed, resized, moved,
// focused), and tells what the program needs of the window (sizes, where the
// screen sits, the modifiers). Before each of these pieces of work it looks
// at the connection: once lost, nothing more is asked of the display (this is
// the one place that rule lives). At the process's exit it rests for good
// once it has carried out what it was asked (host/ui/program_exit.h), and
// makes no call at all once the exit went on without waiting for it.
//
// Test hook: QV_TEST_DISPLAY_STOP=MOMENT[:FILE] stops the process (SIGSTOP)
// the first time the display thread is about to make the call MOMENT names
// (renderer: the renderer's creation; present; hide: the window's hide), once
// FILE exists when one is named. A test ends the display server meanwhile
// and lets the program go on (SIGCONT), so that the call meets the end.
//
// Test hook: QV_TEST_DISPLAY_REFUSE=FILE: once FILE exists, the display
// thread makes three requests that the X server refuses (where a window it
// has just destroyed is, as SDL asks it of a window a window manager has
// destroyed meanwhile).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/ui/sdl/sdl_connection.h"
#include "host/ui/sdl/sdl_cursor.h"
#include "host/ui/sdl/sdl_display.h"
#include "host/ui/sdl/sdl_link.h"
#include "host/ui/sdl/sdl_wake.h"

namespace host {

class SdlVideo {
public:
    // The outcome of the window's opening as the program's thread sees it.
    enum class Opening { Opened, Failed, Lost, NoAnswer };

    // Starts the thread, which opens the window for a screen of this size.
    static std::shared_ptr<SdlVideo> start(const SdlOptions& options, int32_t screenWidth, int32_t screenHeight);
    ~SdlVideo();

    // The program's thread.
    // Waits for the window's opening: Failed with the reason in error; Lost
    // (the display went meanwhile); NoAnswer when the display has not
    // answered within kOpenLimitMs, or within kEndWaitMs of a session's end
    // that began meanwhile.
    Opening waitOpen(std::string& error);
    // Changes what is asked under the lock and wakes the thread.
    template <typename Change>
    uint64_t ask(Change change)
    {
        uint64_t serial;
        {
            std::lock_guard<std::mutex> guard(link_.lock);
            change(link_);
            serial = ++link_.asked;
        }
        wake();
        return serial;
    }
    // Waits at most ms until the request of that serial is carried out;
    // false when it was not (the display lost, an end under way, no answer).
    bool waitDone(uint64_t serial, uint32_t ms);
    // Waits at most ms for a native event in the link's queue; true when
    // one is there.
    bool waitForEvent(uint32_t ms);
    // The process ends: the thread finishes what it was asked and rests.
    // False when it did not within ms (the display lost, or a call that does
    // not come back); the thread then rests before its next piece of work,
    // should the call come back.
    bool restForExit(uint32_t ms);
    // The display is dropped: the window goes, SDL's video ends, and the
    // thread with them; waits at most ms for it. Nothing is asked of a lost
    // display.
    void drop(uint32_t ms);
    SdlLink& link() { return link_; }

    static constexpr uint32_t kOpenLimitMs = 30000;
    static constexpr uint32_t kEndWaitMs = 1000;

private:
    SdlVideo(const SdlOptions& options, int32_t screenWidth, int32_t screenHeight);
    void wake();

    // The display thread.
    void run();
    bool openWindow(std::string& error);
    void waitForWork();
    // Takes what the program asked: the requests, the wishes, the rows.
    void take();
    // One piece of work, unless the display is lost (false) or the process's
    // exit went on without the thread (it rests for good): the rule's one
    // place.
    bool step(void (SdlVideo::*work)());
    void followWishes();
    void pump();
    void present();
    void readPixels();
    void finishRound();
    void letGo();
    bool uploadFrame();
    void draw();
    void applyCursor();
    SdlFacts facts() const;
    void stopAt(const char* moment);
    void refuse();

    SdlLink link_;
    // Wakes the display thread: the program asked something.
    Wake work_;
    std::thread thread_;
    // The program's thread no longer waits for the display thread's rest.
    std::atomic<bool> abandoned_{false};

    // The display thread's own.
    SdlOptions options_;
    DisplayConnection connection_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    uint32_t windowId_ = 0;
    SdlCursor cursor_;
    Viewport viewport_;
    // The screen as the program last handed it, and the rows not yet sent
    // to the texture.
    std::vector<uint32_t> frame_;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    int32_t unsentFirst_ = 0;
    int32_t unsentEnd_ = 0;
    // The program's wishes and how far they are carried out.
    SdlWishes wishes_;
    uint32_t seenChanges_ = 0;
    bool shown_ = false;
    std::string title_;
    bool fullScreen_ = false;
    bool followedMinimized_ = false;
    uint32_t raises_ = 0;
    uint32_t warps_ = 0;
    uint32_t cursorChanges_ = 0;
    // The whole window must be drawn again (shown, exposed, resized).
    bool redraw_ = true;
    uint32_t presents_ = 0;
    // This round's requests.
    uint64_t serial_ = 0;
    bool readBackAsked_ = false;
    bool rest_ = false;
    bool quit_ = false;
    std::vector<SDL_Event> pumped_;
    std::vector<uint32_t> readBack_;
    int32_t readBackWidth_ = 0;
    int32_t readBackHeight_ = 0;
    // The test hooks' moment and files.
    std::string stopMoment_;
    std::string stopFile_;
    std::string refuseFile_;
};

} // namespace host
