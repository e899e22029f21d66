/*
 * Serves a main window with a single-instance lock, the screen's rectangle, a centred position,
 * and a title and cursor from the program's resources. The functions keep no state of their own;
 * the two resource loaders share one reader, which yields no bytes for a null instance.
 */
#include "host/ui/legacy_window.h"

#include <cstring>
#include <vector>

#include "host/system/program_resources.h"
#include "host/system/screen.h"

namespace host {

namespace {

// The integer ids of the standard types the window reads.
constexpr uint16_t kCursorType = 12;
constexpr uint16_t kStringType = 6;

std::vector<uint8_t> programResource(const Instance* instance, uint16_t type, uint16_t id)
{
    return instance ? readProgramResource(instance->programFile, type, id) : std::vector<uint8_t>();
}

} // namespace

std::unique_ptr<InstanceLock> lockClassAndTitle(std::string_view className, std::string_view title)
{
    std::string key(className);
    // The newline keeps the two parts apart: "ab" with "c" and "a" with "bc" give different keys.
    key += '\n';
    key += title;
    return InstanceLock::acquire(key);
}

RECT getDesktopRect()
{
    const ScreenFormat f = screenFormat();
    return RECT{0, 0, f.width, f.height};
}

POINT centredWindowOrigin(int32_t width, int32_t height)
{
    const RECT desktop = getDesktopRect();
    // Halves rounded down, so that an odd excess leaves the extra pixel on
    // the right and the bottom.
    auto half = [](int32_t excess) { return excess >= 0 ? excess / 2 : -((1 - excess) / 2); };
    // A window 645 wide on a 640 desktop has an excess of -5, halved to -3: it sticks out 3 pixels
    // on the left and 2 on the right.
    return POINT{desktop.left + half(desktop.right - desktop.left - width),
                 desktop.top + half(desktop.bottom - desktop.top - height)};
}

std::string loadProgramString(const Instance* instance, uint16_t id, size_t maxLength)
{
    const std::vector<uint8_t> bytes = programResource(instance, kStringType, id);
    std::string text(bytes.begin(), bytes.end());
    // Cuts at the first zero byte; c_str() ends in a zero, so empty or unterminated bytes work
    // too.
    text.resize(std::strlen(text.c_str()));
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

HCURSOR loadProgramCursor(const Instance* instance, uint16_t id)
{
    const std::vector<uint8_t> bytes = programResource(instance, kCursorType, id);
    return bytes.empty() ? nullptr : createCursorFromResource(bytes.data(), bytes.size());
}

} // namespace host
