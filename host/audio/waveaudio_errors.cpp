// The texts of the waveaudio device's error codes.
#include "host/audio/waveaudio.h"

namespace host {

// Turns an error code into a sentence to show the user. Each code declared in the header has its
// own case, which replaces the text and returns true. Any other value, including 0 for success,
// returns false and leaves the text as the caller passed it, so check the result before showing
// it. A newly added error code needs a case here, or it will be reported as having no text.
bool mciGetErrorString(MCIERROR error, std::string& text)
{
    switch (error) {
    case MCIERR_INVALID_DEVICE_ID:
        text = "The sound device is not open.";
        return true;
    case MCIERR_UNSUPPORTED_FUNCTION:
        text = "The sound device cannot do this with what it holds.";
        return true;
    case MCIERR_FILE_NOT_FOUND:
        text = "The sound file cannot be found. Make sure the path and the file name are correct.";
        return true;
    case MCIERR_INVALID_FILE:
        text = "The file is not a sound file that can be played.";
        return true;
    case MCIERR_FILE_NOT_SAVED:
        text = "The sound file cannot be written. Make sure the folder exists and the disk has room.";
        return true;
    case MCIERR_WAVE_OUTPUTSINUSE:
        text = "The sound output is in use.";
        return true;
    case MCIERR_WAVE_OUTPUTSUNSUITABLE:
        text = "The sound output cannot play this sound.";
        return true;
    case MCIERR_WAVE_INPUTSUNSUITABLE:
        text = "There is no sound input device to record with.";
        return true;
    case MCIERR_WAVE_SETINPUTUNSUITABLE:
        text = "The sound input device cannot record in this format.";
        return true;
    default:
        return false;
    }
}

} // namespace host
