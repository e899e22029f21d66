#pragma once
// What the system answers about the primary screen: its size and its colour
// format, from the host settings (the programs were made for 640 x 480 at
// 8 bits per pixel, the default answer).
namespace host {

struct ScreenFormat {
    int width = 640;
    int height = 480;
    int bitsPerPixel = 8;
    int planes = 1;
};

ScreenFormat screenFormat();
// Tests and back-ends may change the answer.
void setScreenFormat(const ScreenFormat& format);
// Back to the answer of the settings.
void resetScreenFormat();

// The system's simple sound player (PlaySound). Only the stop request is
// used by the engine; it is a no-op here and is logged nowhere.
void playSystemSound(const char* sound, unsigned flags);

} // namespace host
