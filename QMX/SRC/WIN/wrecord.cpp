// WRECORD: the recording files, and the record and playback loops.
#include "wrecord.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include "host/system/paths.h"

#include <cstdio>

// Records sound into a WAV file and plays it back, in loops that poll the device and the event
// queue. setupRecording builds the path in gSoundInputFName, which the other functions then use,
// so each call replaces the name left by the one before. Both loops end on an event, on gQuitFlag
// or when the device stops, and leave the last event code in gEventCode.
std::string gSoundInputFName;
int32_t gStatusBarWidth = 112;

namespace {

std::string format(const char* pattern, const char* path, int book = 0, int page = 0)
{
    // This first call writes nothing and only measures the length; a negative result becomes an
    // empty string.
    const int n = std::snprintf(nullptr, 0, pattern, path, book, page);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, path, book, page);
    return out;
}

void removeIfThere(const std::string& name)
{
    if (host::fileExists(name))
        host::removeFile(name);
}

} // namespace

void setupRecording(int16_t book, int16_t page)
{
    const char* path = GetDataPath();
    // A negative book selects the one shared file and ignores page; book 3, page 4 gives
    // B03P04.WAV.
    if (book >= 0)
        gSoundInputFName = format("%sUSERS\\B%02dP%02d.WAV", path, book, page);
    else
        gSoundInputFName = format("%sUSERS\\GP.WAV", path);
}

void RemoveRecordedPage()
{
    setupRecording(-1, 0);
    removeIfThere(gSoundInputFName);
}

bool RecordedPageExists()
{
    setupRecording(-1, 0);
    return host::fileExists(gSoundInputFName);
}

void RemoveRecordedBook(int16_t book)
{
    for (int16_t page = 0; page < 5; ++page) {
        setupRecording(book, page);
        removeIfThere(gSoundInputFName);
    }
}

// The earlier recording of that name stays until the new one is saved
// whole over it: a recording that fails, or finds no room, leaves it
// playable.
bool RecordToFile(int16_t book, int16_t page)
{
    setupRecording(book, page);
    const host::MCIDEVICEID device = snd_SetupAudio();
    if (!device)
        return false;
    if (snd_SetupRecording(device, kRecordMs) != 0) {
        snd_CloseRecording(device);
        return false;
    }
    while (snd_IsRecording(device)) {
        const int32_t position = snd_StreamHowFar(device);
        gEventCode = CheckEvent();
        // A failed position query yields -1, which never reaches the limit, so the other
        // conditions must end the loop.
        if (gEventCode != 0 || gQuitFlag != 0 || position >= int32_t(kRecordLoopStopMs))
            break;
    }
    // A recording cut short by an event or by quitting is saved as well, and this must happen
    // before the device is closed.
    const bool saved = snd_SaveRecording(gSoundInputFName, device) != 0;
    snd_CloseRecording(device);
    return saved;
}

void PlayFromFile(int16_t book, int16_t page)
{
    // Events still waiting from before would otherwise stop the playback on its first pass.
    ClearEvents();
    setupRecording(book, page);
    const host::MCIDEVICEID device = snd_LoadStreamResource(gSoundInputFName);
    if (!device)
        return;
    snd_PlayStreamSound(device);
    while (snd_IsStreamPlaying(device)) {
        snd_StreamHowFar(device);
        gEventCode = CheckEvent();
        if (gEventCode != 0 || gQuitFlag != 0)
            break;
    }
    snd_KillStreamSound(device);
    snd_FreeStreamResource(device);
}
