// After the sound system did not answer a call, nothing calls into SDL's
// audio again: the devices opened before it, playing and recording through
// SDL2's dummy driver, are used in every way, and no call reaches SDL; the
// output plays on the null device. Nor does a call given up on that comes
// back late: what it made is left to the process's end. The calls that reach
// a device or the driver are counted on their way into SDL: defined here,
// they stand before SDL's own for every caller in this test program, and
// pass each call on; a test may hold one there (a sound server slow to
// answer) until it lets it go.
#include "host/audio/sdl/sdlaudio.h"
#include "host/audio/sdl/sdlwavedevice.h"
#include "host/audio/sdl/sdlwaveindevice.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/ui/sdl/sdl_subsystems.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound_settings_scope.h"
#include "temp_folder.h"

namespace {

std::atomic<bool> gSdlAudioCounting{false};
std::mutex gSdlAudioCallsLock;
std::vector<std::string> gSdlAudioCalls;

// The call to hold on its way into SDL (its name), the thread held there,
// until it is let go.
std::mutex gHoldLock;
std::condition_variable gHoldChanged;
std::string gHoldName;
pid_t gHeldThread = 0;
bool gHolding = false;

void countSdlAudioCall(const char* name)
{
    if (gSdlAudioCounting) {
        std::lock_guard<std::mutex> held(gSdlAudioCallsLock);
        gSdlAudioCalls.emplace_back(name);
    }
    std::unique_lock<std::mutex> held(gHoldLock);
    if (gHoldName != name)
        return;
    gHoldName.clear();
    gHeldThread = ::gettid();
    gHolding = true;
    gHoldChanged.notify_all();
    gHoldChanged.wait(held, [] { return !gHolding; });
}

template <typename F>
F realSdl(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

#define QV_COUNTED(result, name, params, args)                                   \
    extern "C" result name params                                                \
    {                                                                            \
        countSdlAudioCall(#name);                                                          \
        static const auto real = realSdl<result(*) params>(#name);                   \
        return real args;                                                        \
    }

QV_COUNTED(SDL_AudioDeviceID, SDL_OpenAudioDevice,
           (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
           (device, capture, desired, obtained, changes))
QV_COUNTED(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
QV_COUNTED(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause))
QV_COUNTED(void, SDL_LockAudioDevice, (SDL_AudioDeviceID device), (device))
QV_COUNTED(void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID device), (device))
QV_COUNTED(int, SDL_GetNumAudioDevices, (int capture), (capture))
QV_COUNTED(Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID device), (device))
QV_COUNTED(Uint32, SDL_DequeueAudio, (SDL_AudioDeviceID device, void* data, Uint32 length), (device, data, length))
QV_COUNTED(SDL_AudioStatus, SDL_GetAudioDeviceStatus, (SDL_AudioDeviceID device), (device))

// The driver's start and end.
QV_COUNTED(int, SDL_AudioInit, (const char* driver), (driver))
QV_COUNTED(void, SDL_AudioQuit, (), ())

namespace {

// A call into the sound system that never comes back.
struct CallThatNeverComesBack : host::SoundSystemCall {
    void run() override
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
};

// A second source beside the wave output.
struct SilentSourceBeside : host::AudioSource {
    uint32_t sampleRate() const override { return 22050; }
    void render(int16_t* out, size_t frames) override { std::fill_n(out, frames * kChannels, int16_t(0)); }
};

// Every operation of the devices after a give-up; the number of those
// that called into SDL, with what they called on stderr.
int useEveryDeviceAfterAGiveUp(const std::string& log)
{
    hosttest::SettingsScope scope({}, "dummy");
    host::openEventLog(log);
    std::string error;
    std::unique_ptr<host::SdlWaveOutDevice> out = host::SdlWaveOutDevice::create(error);
    // Capture where this SDL2's dummy driver has it.
    std::unique_ptr<host::SdlWaveInDevice> in = host::SdlWaveInDevice::create(error);
    if (!out)
        return 10;
    std::vector<uint8_t> memory(2 * 2205, 128);
    host::WaveHeader playing;
    host::WaveHeader later;
    for (host::WaveHeader* header : {&playing, &later}) {
        header->data = memory.data() + (header == &later ? 2205 : 0);
        header->length = 2205;
        header->prepare();
    }
    SilentSourceBeside beside;
    SilentSourceBeside another;
    out->open(22050);
    out->write(playing);
    out->addSource(beside);
    if (in)
        in->start({22050, 8});

    // The counter counts: a device's use before the give-up calls into SDL.
    gSdlAudioCounting = true;
    out->deviceCount();
    { host::WaveOutDevice::Lock held(*out); }
    gSdlAudioCounting = false;
    {
        std::lock_guard<std::mutex> held(gSdlAudioCallsLock);
        if (gSdlAudioCalls.empty())
            return 12;
        gSdlAudioCalls.clear();
    }

    // Given up on as the program's end begins; the end then let go
    // (a test's), so that each operation does what it would.
    host::setEndingOnSignal(true);
    std::string reason;
    const bool answered = host::callSoundSystem(std::make_shared<CallThatNeverComesBack>(), reason);
    host::setEndingOnSignal(false);
    if (answered)
        return 11;

    gSdlAudioCounting = true;
    std::vector<uint8_t> taken;
    const struct {
        const char* name;
        std::function<void()> operation;
        bool capture;
    } rows[] = {
        {"output deviceCount", [&] { out->deviceCount(); }, false},
        {"output lock", [&] { host::WaveOutDevice::Lock held(*out); }, false},
        {"output update", [&] { out->update(); }, false},
        {"output msUntilNextDone", [&] { out->msUntilNextDone(); }, false},
        {"output pause", [&] { out->pause(); }, false},
        {"output restart", [&] { out->restart(); }, false},
        {"output write", [&] { out->write(later); }, false},
        {"output reset", [&] { out->reset(); }, false},
        {"output addSource", [&] { out->addSource(another); }, false},
        {"output removeSource", [&] { out->removeSource(beside), out->removeSource(another); }, false},
        {"output close", [&] { out->close(); }, false},
        {"output open", [&] { out->open(11025); }, false},
        {"output's end", [&] { out.reset(); }, false},
        {"capture deviceCount", [&] { in->deviceCount(); }, true},
        {"capture take", [&] { in->take(taken); }, true},
        {"capture stop", [&] { in->stop(); }, true},
        {"capture start", [&] { in->start({11025, 16}); }, true},
        {"capture's end", [&] { in.reset(); }, true},
    };
    int failed = 0;
    for (const auto& row : rows) {
        if (row.capture && !in)
            continue;
        row.operation();
        std::lock_guard<std::mutex> held(gSdlAudioCallsLock);
        for (const std::string& call : gSdlAudioCalls)
            std::fprintf(stderr, "%s: %s\n", row.name, call.c_str());
        failed += gSdlAudioCalls.empty() ? 0 : 1;
        gSdlAudioCalls.clear();
    }
    host::openEventLog("");
    // The output went over to the null device, and said so once.
    const std::string said = "audio no sound output (the sound system did not answer earlier): sounds play "
                             "on the null device";
    const std::string events = hosttest::readText(log);
    const std::size_t at = events.find(said);
    if (at == std::string::npos || events.find(said, at + 1) != std::string::npos) {
        std::fprintf(stderr, "event log:\n%s", events.c_str());
        ++failed;
    }
    return failed;
}

TEST(SdlAudioAfterAGiveUp, NoDeviceOperationCallsIntoSdl)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    hosttest::TempFolder folder;
    EXPECT_EXIT(std::_Exit(useEveryDeviceAfterAGiveUp(folder / "events.log")), testing::ExitedWithCode(0), "");
}

// Which call is given up on while SDL holds it.
enum class LateCall {
    OutputStart,   // the driver's start for the output
    OutputOpen,    // the output device's open
    CaptureStart,  // the driver's start for the capture
    CaptureOpen,   // the capture device's open
};

// Waits at most 20 s for what is looked for; true when it came.
bool within20s(const std::function<bool()>& there)
{
    for (int i = 0; i < 2000; ++i) {
        if (there())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return there();
}

// The call held inside SDL is given up on as the program's end begins, and
// then comes back: the calls counted from its give-up to its thread's end
// (0 when none), with what they called on stderr; 10 and more when the test
// could not do what it meant to.
int aCallThatComesBackLate(LateCall late)
{
    hosttest::SettingsScope scope({}, "dummy");
    const bool capture = late == LateCall::CaptureStart || late == LateCall::CaptureOpen;
    const bool start = late == LateCall::OutputStart || late == LateCall::CaptureStart;
    std::string error;
    std::unique_ptr<host::SdlWaveInDevice> in;
    if (late == LateCall::CaptureOpen) {
        in = host::SdlWaveInDevice::create(error);
        if (!in)
            return 0;  // no capture in this SDL2's dummy driver
    }
    {
        std::lock_guard<std::mutex> held(gHoldLock);
        gHoldName = start ? "SDL_AudioInit" : "SDL_OpenAudioDevice";
    }
    gSdlAudioCounting = true;
    // Once the call is held, the program's end begins: the wait for it
    // stops and gives it up.
    std::atomic<bool> heldThere{false};
    std::thread ending([&] {
        heldThere = within20s([] {
            std::lock_guard<std::mutex> held(gHoldLock);
            return gHolding;
        });
        host::setEndingOnSignal(true);
    });
    std::unique_ptr<host::SdlWaveOutDevice> out;
    bool given = false;
    if (late == LateCall::CaptureOpen) {
        given = !in->start({22050, 8});
    } else if (capture) {
        in = host::SdlWaveInDevice::create(error);
        given = !in;
    } else {
        out = host::SdlWaveOutDevice::create(error);
        given = !out;
    }
    ending.join();
    host::setEndingOnSignal(false);
    if (!heldThere)
        return 12;
    if (!given)
        return 11;
    // The counter counts: the held call reached it.
    {
        std::lock_guard<std::mutex> held(gSdlAudioCallsLock);
        if (gSdlAudioCalls.empty())
            return 13;
        gSdlAudioCalls.clear();
    }
    pid_t thread = 0;
    {
        std::lock_guard<std::mutex> held(gHoldLock);
        thread = gHeldThread;
        gHolding = false;
    }
    gHoldChanged.notify_all();
    // The call's thread ends once it has done all it would.
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    if (!within20s([&] { return !std::filesystem::exists(task); }))
        return 14;
    std::lock_guard<std::mutex> held(gSdlAudioCallsLock);
    for (const std::string& call : gSdlAudioCalls)
        std::fprintf(stderr, "after the give-up: %s\n", call.c_str());
    return int(gSdlAudioCalls.size());
}

TEST(SdlAudioAfterAGiveUp, ACallThatComesBackLateCallsNothingMore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        LateCall late;
    } rows[] = {
        {"the output's start", LateCall::OutputStart},
        {"the output device's open", LateCall::OutputOpen},
        {"the capture's start", LateCall::CaptureStart},
        {"the capture device's open", LateCall::CaptureOpen},
    };
    for (const auto& row : rows)
        EXPECT_EXIT(std::_Exit(aCallThatComesBackLate(row.late)), testing::ExitedWithCode(0), "") << row.name;
}

// A sound's end held inside SDL (a sound server slow to let go) holds
// nothing the display's start and end wait for: the display starts and
// ends SDL's video meanwhile. 0 when it did; 10 and more when it could not
// do what it meant to.
int theDisplayStartsAndEndsWhileASoundEndIsHeld()
{
    hosttest::SettingsScope scope({}, "dummy");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<host::SdlWaveOutDevice> out = host::SdlWaveOutDevice::create(error);
    if (!out)
        return 10;
    {
        std::lock_guard<std::mutex> held(gHoldLock);
        gHoldName = "SDL_AudioQuit";
    }
    std::thread ending([&] { out.reset(); });
    const bool heldThere = within20s([] {
        std::lock_guard<std::mutex> held(gHoldLock);
        return gHolding;
    });
    // 1 started, 2 started and ended; kept for a thread that never ends.
    static std::atomic<int> display{0};
    std::thread([] {
        if (host::startSdlSubsystem(SDL_INIT_VIDEO) != 0)
            return;
        display = 1;
        host::quitSdlSubsystem(SDL_INIT_VIDEO);
        display = 2;
    }).detach();
    const bool displayDone = heldThere && within20s([] { return display == 2; });
    bool stillHeld = false;
    {
        std::lock_guard<std::mutex> held(gHoldLock);
        stillHeld = gHolding;
        gHolding = false;
    }
    gHoldChanged.notify_all();
    ending.join();
    if (!heldThere)
        return 11;
    if (!displayDone) {
        std::fprintf(stderr, "the display %s while the sound's end was held\n",
                     display == 0 ? "did not start" : "did not end");
        return 12;
    }
    return stillHeld ? 0 : 13;
}

TEST(SdlAudioAndDisplay, ASoundEndHeldInsideSdlHoldsNotTheDisplay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(theDisplayStartsAndEndsWhileASoundEndIsHeld()), testing::ExitedWithCode(0), "");
}

} // namespace
