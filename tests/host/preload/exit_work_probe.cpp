// A library preloaded into a program in a window (LD_PRELOAD) that does what
// the GL driver's shader compiler does: it takes an exit handler during play,
// at the program's first present, after the display's window was opened.
// When exit() runs it, the handler works for a while, as a library's
// teardown may, and counts the display calls the program makes meanwhile; it
// then writes the count to the file QV_TEST_EXIT_WORK_PROBE names. No file:
// the process left before any library's exit work.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

constexpr useconds_t kWorkUs = 400000;

std::atomic<bool> gTaken{false};
std::atomic<bool> gBegun{false};
std::atomic<int> gCalls{0};

void exitWork()
{
    gBegun = true;
    ::usleep(kWorkUs);
    const char* path = std::getenv("QV_TEST_EXIT_WORK_PROBE");
    if (!path)
        return;
    const std::string count = std::to_string(gCalls.load()) + "\n";
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, count.data(), count.size());
        ::close(fd);
    }
}

void counted()
{
    if (gBegun)
        ++gCalls;
}

// The display library's own function of that name.
template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void SDL_PumpEvents(void)
{
    counted();
    static const auto real = next<void (*)()>("SDL_PumpEvents");
    real();
}

Uint32 SDL_GetWindowFlags(SDL_Window* window)
{
    counted();
    static const auto real = next<Uint32 (*)(SDL_Window*)>("SDL_GetWindowFlags");
    return real(window);
}

int SDL_RenderClear(SDL_Renderer* renderer)
{
    counted();
    static const auto real = next<int (*)(SDL_Renderer*)>("SDL_RenderClear");
    return real(renderer);
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    if (!gTaken.exchange(true))
        std::atexit(exitWork);
    counted();
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    real(renderer);
}

} // extern "C"
