/*
 * Answers the primary screen's size and colour format: an override set by the program comes first,
 * otherwise the current settings are read anew at each call.
 */
#include "host/system/screen.h"

#include "host/system/settings.h"

#include <optional>

namespace host {

namespace {

// Trivially destructible: safe at any point of exit.
std::optional<ScreenFormat>& screenOverride()
{
    static std::optional<ScreenFormat> format;
    return format;
}

} // namespace

ScreenFormat screenFormat()
{
    if (screenOverride())
        return *screenOverride();
    const Settings& s = settings();
    ScreenFormat format;
    format.width = s.screenWidth();
    format.height = s.screenHeight();
    format.bitsPerPixel = s.colorDepth();
    format.planes = 1;
    return format;
}

void setScreenFormat(const ScreenFormat& format)
{
    // The override replaces the whole answer, planes included; no field falls back to the
    // settings.
    screenOverride() = format;
}

void resetScreenFormat()
{
    screenOverride().reset();
}

void playSystemSound(const char*, unsigned) {}

} // namespace host
