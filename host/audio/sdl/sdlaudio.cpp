#include "host/audio/sdl/sdlaudio.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <alsa/error.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/system/ending.h"

namespace host {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// A call was given up on: the sound system does not answer.
std::atomic<bool> gNotAnswering{false};

// Between the call's thread and its caller.
struct Waiter {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool givenUp = false;
};

// How often the waiting caller looks for an end under way.
constexpr auto kLook = std::chrono::milliseconds(10);

// Keeps a call that came back after its caller gave up on it, and what it
// holds, to the process's end (leaked on purpose: a device it opened may
// still reach its state).
void keepToTheEnd(std::shared_ptr<SoundSystemCall> call)
{
    static std::mutex& lock = *new std::mutex();
    static auto& kept = *new std::vector<std::shared_ptr<SoundSystemCall>>();
    std::lock_guard<std::mutex> held(lock);
    kept.push_back(std::move(call));
}

// The driver's starts not yet stopped. Leaked on purpose: a call kept to
// the end may still come back.
struct Driver {
    std::mutex lock;
    int starts = 0;
};

Driver& driver()
{
    static Driver& d = *new Driver();
    return d;
}

} // namespace

bool startSdlAudio(std::string& error)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> held(d.lock);
    if (d.starts == 0) {
        // SDL loads the same libasound the process already holds (the
        // music synthesizer links it), so the handler stays for every
        // later open.
        snd_lib_error_set_handler(quietAlsa);
        if (SDL_AudioInit(nullptr) != 0) {
            error = SDL_GetError();
            return false;
        }
    }
    ++d.starts;
    return true;
}

void stopSdlAudio()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> held(d.lock);
    if (d.starts > 0 && --d.starts == 0)
        SDL_AudioQuit();
}

bool soundSystemAnswers()
{
    return !gNotAnswering;
}

bool callSoundSystem(const std::shared_ptr<SoundSystemCall>& call, std::string& reason)
{
    if (gNotAnswering) {
        reason = "the sound system did not answer earlier";
        return false;
    }
    auto waiter = std::make_shared<Waiter>();
    // The call's thread takes no signal but a fault of its own: the
    // program's threads take them.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
        ::sigdelset(&all, fault);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread([call, waiter] {
            call->run();
            bool late = false;
            {
                std::lock_guard<std::mutex> held(waiter->lock);
                waiter->finished = true;
                late = waiter->givenUp;
            }
            waiter->done.notify_all();
            if (late)
                keepToTheEnd(call);
        }).detach();
    } catch (const std::system_error&) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        reason = "no thread for the sound system";
        return false;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kSoundSystemWaitSeconds);
    std::unique_lock<std::mutex> held(waiter->lock);
    while (!waiter->finished) {
        if (endingUnderway()) {
            reason = "the sound system was not waited for: the program is ending";
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            reason = "the sound system did not answer within " + std::to_string(kSoundSystemWaitSeconds) + " seconds";
            break;
        }
        waiter->done.wait_for(held, kLook);
    }
    if (waiter->finished)
        return true;
    waiter->givenUp = true;
    gNotAnswering = true;
    return false;
}

} // namespace host
