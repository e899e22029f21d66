#pragma once
// What passes between the program's thread and the SDL display thread, under
// one lock. The program's thread states what it wants of the native window
// (its wishes) and hands over the screen's changed rows; the display thread
// does it, and hands back the native events and what the program needs to
// know of the window. Neither waits on the other while it holds the lock,
// and the display thread never holds it inside a display call. The program's
// thread is woken through an eventfd (host/ui/sdl/sdl_wake.h), so that the
// display thread's fault handler can wake it too.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/ui/cursor.h"
#include "host/ui/message.h"
#include "host/ui/sdl/sdl_viewport.h"
#include "host/ui/sdl/sdl_wake.h"

namespace host {

struct SdlWishes {
    // The native window is shown (the program has a visible window), under
    // the title, full screen, minimised.
    bool shown = false;
    std::string title;
    bool fullScreen = false;
    bool minimized = false;
    // Counts of one-off requests: restore and raise, the pointer put on a
    // window point.
    uint32_t raises = 0;
    uint32_t warps = 0;
    POINT warpTo{};
    // The cursor: its picture at the screen's size, or hidden.
    uint32_t cursorChanges = 0;
    bool cursorVisible = false;
    CursorImage cursor;
    // Counts every change above.
    uint32_t changes = 0;
};

// What the display thread tells of the window.
struct SdlFacts {
    uint32_t windowId = 0;
    // SDL's window coordinates and the renderer's pixels.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    Viewport viewport;
    bool minimized = false;
    // The keyboard's modifiers as the last events left them.
    uint16_t modState = 0;
    // Frames presented so far.
    uint32_t presents = 0;
};

struct SdlLink {
    enum class Open { Opening, Opened, Failed };

    std::mutex lock;
    // Given by the display thread when it changed what the program's thread
    // waits for: events, answers, the open, the loss.
    Wake changed;

    // The program's thread waits at most ms, the lock let go meanwhile, until
    // done() holds (looked at under the lock); whether it does. The ms count
    // only while the process runs: it waits in slices, and one that came
    // back late (the process stopped and let go meanwhile) counts as the
    // slice it asked for, so a stop does not spend the bound.
    template <typename Done>
    bool waitUntil(std::unique_lock<std::mutex>& held, uint32_t ms, Done done)
    {
        using Clock = std::chrono::steady_clock;
        int64_t left = ms;
        while (!done()) {
            if (left <= 0)
                return false;
            const int slice = int(std::min<int64_t>(left, kWaitSliceMs));
            const Clock::time_point start = Clock::now();
            held.unlock();
            changed.wait(slice);
            held.lock();
            const int64_t took = std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - start).count();
            left -= std::clamp<int64_t>(took, 1, slice);
        }
        return true;
    }
    static constexpr int kWaitSliceMs = 50;

    // From the program's thread.
    SdlWishes wishes;
    // The screen (ARGB, top row first) and the rows changed since the
    // display thread last took them.
    std::vector<uint32_t> frame;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t dirtyFirst = 0;
    int32_t dirtyEnd = 0;
    // Under the lock: hands over rows [first, end) of a width x height
    // screen (image: all its rows, top first), added to the rows not yet
    // taken. A screen of another size is handed whole, and only its own rows
    // are left to take.
    void handRows(int32_t width, int32_t height, int32_t first, int32_t end, const uint32_t* image);
    bool readBackAsked = false;
    // The display thread finishes what it was asked and rests (the
    // process's exit), or lets the window go and ends (the display is
    // dropped).
    bool rest = false;
    bool quit = false;
    // Counts the requests; done is the last the display thread has carried
    // out, with the native events queued meanwhile taken in.
    uint64_t asked = 0;

    // From the display thread.
    Open open = Open::Opening;
    std::string error;
    uint64_t done = 0;
    std::deque<SDL_Event> events;
    SdlFacts facts;
    std::vector<uint32_t> readBack;
    int32_t readBackWidth = 0;
    int32_t readBackHeight = 0;
    bool resting = false;
    bool ended = false;
    // The cursor's picture as the display thread shows it.
    CursorImage cursorShown;
    // Set without the lock (the fault handler sets it), then changed given.
    std::atomic<bool> lost{false};
};

} // namespace host
