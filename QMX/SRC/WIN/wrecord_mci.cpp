// WRECORD: the device calls, each showing its errors.
#include "wrecord.h"

#include "qmxhooks.h"

// Wraps the device calls for recording and playback, turning error codes into simple results and a
// message for the user. An open call yields a device, or 0 on failure, which the later calls take
// until one of the two closing functions ends it. Except while trying formats, results pass
// through ok, which shows a failure by way of MCIError.
void MCIError(host::MCIERROR error)
{
    std::string text;
    if (!host::mciGetErrorString(error, text))
        text = "QMXSound:  Unknown error";
    ErrorMsg(text.c_str());
}

namespace {

// True when the call succeeded; else its error is shown.
bool ok(host::MCIERROR error)
{
    if (error == 0)
        return true;
    MCIError(error);
    return false;
}

} // namespace

host::MCIDEVICEID snd_SetupAudio()
{
    host::MCIDEVICEID device = 0;
    return ok(host::waveAudioOpenNew(device)) ? device : 0;
}

int16_t snd_SetupRecording(host::MCIDEVICEID device, uint32_t ms)
{
    // The device's first choice wins; the last one is not looked at.
    const host::WaveFormatPcm formats[] = {
        {1, 22050, 22050, 1, 8},
        {1, 11025, 22050, 2, 16},
        {1, 11025, 11025, 1, 8},
    };
    // Tested without ok, so a refused format shows no message and the next is tried; if all are
    // refused, recording is still attempted.
    for (const host::WaveFormatPcm& format : formats)
        if (host::waveAudioSetFormat(device, format) == 0)
            break;
    // Here 1 means failure, whereas snd_SaveRecording and snd_CloseRecording return 1 for success.
    if (!ok(host::waveAudioRecord(device, ms)))
        return 1;
    SetVolume(1);
    return 0;
}

int16_t snd_IsRecording(host::MCIDEVICEID device)
{
    uint32_t mode = 0;
    // A failed query counts as not recording, which ends the caller's loop instead of showing the
    // error again on each pass.
    if (!ok(host::waveAudioMode(device, mode)))
        return 0;
    return mode == host::MCI_MODE_RECORD ? 1 : 0;
}

int16_t snd_SaveRecording(const std::string& fileName, host::MCIDEVICEID device)
{
    SetWatchCursor();
    const host::MCIERROR error = host::waveAudioSave(device, fileName);
    // The arrow returns before ok can show an error, so the message does not appear under the
    // watch cursor.
    SetArrowCursor();
    return ok(error) ? 1 : 0;
}

int16_t snd_CloseRecording(host::MCIDEVICEID device)
{
    return ok(host::waveAudioClose(device)) ? 1 : 0;
}

host::MCIDEVICEID snd_LoadStreamResource(const std::string& fileName)
{
    host::MCIDEVICEID device = 0;
    return ok(host::waveAudioOpenFile(fileName, device)) ? device : 0;
}

void snd_PlayStreamSound(host::MCIDEVICEID device)
{
    // Playing is skipped when the seek fails, so one fault gives one message.
    if (ok(host::waveAudioSeekToStart(device)))
        ok(host::waveAudioPlay(device));
}

int16_t snd_IsStreamPlaying(host::MCIDEVICEID device)
{
    if (!device)
        return 0;
    uint32_t mode = 0;
    if (!ok(host::waveAudioMode(device, mode)))
        return 0;
    return mode == host::MCI_MODE_PLAY ? 1 : 0;
}

int32_t snd_StreamHowFar(host::MCIDEVICEID device)
{
    if (!device)
        return -1;
    uint32_t ms = 0;
    if (!ok(host::waveAudioPosition(device, ms)))
        return -1;
    return int32_t(ms);
}

void snd_KillStreamSound(host::MCIDEVICEID device)
{
    ok(host::waveAudioStop(device));
}

void snd_FreeStreamResource(host::MCIDEVICEID device)
{
    ok(host::waveAudioClose(device));
}
