// The display settings and the system check.
#include <cstdio>
#include <cstring>

#include "host/system/ini.h"
#include "host/system/memory.h"
#include "omalert.h"
#include "omapp.h"
#include "omfont.h"
#include "omutil.h"
#include "ttlmain.h"

namespace {

// Reads the display switches from an ini section and tests whether the machine can show the
// program. QMXInit turns the settings into answers of 0 or 1 and selects DirectDraw in OMApp only
// when both the setting and a probe allow it. verifySystem stops at the first unmet need of
// memory, screen size or colour depth.
constexpr uint32_t kAlertFlags = 0x3000;
constexpr const char* kSettingsFile = ".\\qmxapps.ini";
constexpr const char* kSettingsSection = "Total";
constexpr uint32_t kSettingBuffer = 1000;
constexpr uint64_t kMemoryNeeded = 4000000;

// The comparisons are exact: "ON" is not "on".
bool settingIs(const char* key, const char* fallback, const char* value)
{
    char buffer[kSettingBuffer];
    host::getPrivateProfileString(kSettingsSection, key, fallback, buffer, kSettingBuffer, kSettingsFile);
    return std::strcmp(buffer, value) == 0;
}

} // namespace

extern "C" int32_t QMXInit(int32_t width, int32_t height, int32_t* useDirectDraw, int32_t* highColor,
                           int32_t* blanket)
{
    // Blanket stays on unless the setting is exactly "off"; "OFF" or another word leaves it at 1.
    const int32_t blanketOn = settingIs("Blanket", "on", "off") ? 0 : 1;
    const int32_t highColorOn = settingIs("HighColor", "off", "on") ? 1 : 0;
    int32_t directDrawOn = settingIs("DirectDraw", "on", "on") ? 1 : 0;
    // The probe's depth comes from the colour setting, so that must be read first. A refusal turns
    // the answer to 0 and does not fail the call.
    if (directDrawOn && !OMApp::probeDirectDraw(width, height, highColorOn ? 16 : 8))
        directDrawOn = 0;
    if (directDrawOn)
        OMApp::useDirectDraw();
    // A null pointer means the caller does not want that answer; reporterMain passes null for the
    // blanket.
    if (useDirectDraw)
        *useDirectDraw = directDrawOn;
    if (highColor)
        *highColor = highColorOn;
    if (blanket)
        *blanket = blanketOn;
    return 0;
}

int32_t verifySystem()
{
    if (host::availableMemory() < kMemoryNeeded) {
        alertBox("Not enough memory to run this application.", kAlertFlags, nullptr);
        return 0;
    }
    const OMRect screen = getScreenRect(0);
    if (screen.width() < 640 || screen.height() < 480) {
        alertBox("This application requires screen resolution of at least 640 x 480.", kAlertFlags, nullptr);
        return 0;
    }
    if (getColorDepth() < 8) {
        alertBox("This application requires at least 256 color mode to run", kAlertFlags, nullptr);
        return 0;
    }
    const char* face = "Arial";
    // A missing font brings an alert only: the check still ends with 1.
    if (!OMTTFont::isInstalled(face)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Please reinstall the TrueType font '%s' that was supplied with your operating system", face);
        alertBox(text, kAlertFlags, nullptr);
    }
    return 1;
}
