// The debug window: a topmost pop-up owned by the frame window that shows
// the newest trace lines, as many as its client area holds.
#include <algorithm>
#include <memory>
#include <string>

#include "host/drawing/font.h"
#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"
#include "host/ui/cursor.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omdebug.h"
#include "ommodule.h"

namespace {

// The one window's state, shared by the window procedure and the functions below. A null hwnd
// means that there is no window. The font can outlive the window: WM_DESTROY leaves it in place
// for the next OMDebugWindowCreate, and OMDebugWindowDestroy releases it.
struct DebugWindow {
    host::HWND hwnd = nullptr;
    std::unique_ptr<host::Font> font;
    // Divides the client height in capacityOf, so it must stay at least 1.
    int32_t lineHeight = 1;
    int32_t capacity = 0;
    // The lines held, oldest first; never more than the capacity.
    std::vector<std::string> lines;
    int32_t top = 0;
};

DebugWindow gDebug;

constexpr uint32_t kStyle = host::WS_POPUP | host::WS_CAPTION | host::WS_SYSMENU | host::WS_THICKFRAME |
                            host::WS_MINIMIZEBOX;

int32_t capacityOf(host::HWND hwnd)
{
    const host::RECT client = host::getClientRect(hwnd);
    // Rounds down to whole lines: a client area 100 pixels high with lines of 16 holds 6, and the
    // last 4 pixels stay blank.
    return std::max(0, (client.bottom - client.top) / gDebug.lineHeight);
}

// A line with each tab taken to the next stop, every eight average
// character widths, as tabbed text is drawn; the line itself keeps its tabs.
void drawLine(host::PixelBuffer& pixels, int32_t y, const std::string& line)
{
    const host::Font& font = *gDebug.font;
    // With an average width of 7 the stops are 56 pixels apart. The lower bound of 1 keeps the
    // division below from dividing by zero.
    const int32_t stop = std::max(1, 8 * font.metrics().aveCharWidth);
    int32_t x = 0;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        const size_t end = tab == std::string::npos ? line.size() : tab;
        font.drawText(pixels, x, y, line.data() + start, end - start, host::RGB(0, 0, 0));
        if (tab == std::string::npos)
            return;
        x += font.textExtent(line.data() + start, end - start);
        // Goes to the next stop even when the text ends exactly on one: with stops every 56
        // pixels, 60 becomes 112, and so does 56.
        x = (x / stop + 1) * stop;
        start = tab + 1;
    }
}

void paint(host::HWND hwnd)
{
    host::PAINTSTRUCT paint;
    host::beginPaint(hwnd, paint);
    host::Surface* surface = host::windowSurface(hwnd);
    if (!surface || host::isIconic(hwnd))
        return;
    host::PixelBuffer& pixels = surface->pixels();
    // The whole surface is cleared first, since the lines move up as old ones are dropped and
    // would otherwise be drawn over their former text.
    host::fillRect(pixels, host::RegionRect{0, 0, pixels.width(), pixels.height()}, host::RGB(255, 255, 255));
    int32_t y = gDebug.top;
    for (const std::string& line : gDebug.lines) {
        drawLine(pixels, y, line);
        y += gDebug.lineHeight;
    }
    surface->invalidateAll();
}

// A new size keeps the newest lines that fit.
void resize(host::HWND hwnd, host::WPARAM kind)
{
    // Minimising keeps the capacity and the lines; a capacity taken from a shrunken client area
    // could throw the trace away.
    if (kind == host::SIZE_MINIMIZED)
        return;
    const int32_t capacity = capacityOf(hwnd);
    if (capacity == gDebug.capacity)
        return;
    gDebug.capacity = capacity;
    // Ten lines with a new capacity of 6 lose the first four; a capacity of 0 drops them all.
    // Growing the window does not bring dropped lines back.
    if (int32_t(gDebug.lines.size()) > capacity)
        gDebug.lines.erase(gDebug.lines.begin(), gDebug.lines.end() - capacity);
}

host::LRESULT debugWindowProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    switch (message) {
    case host::WM_PAINT:
        paint(hwnd);
        return 0;
    case host::WM_ERASEBKGND:
        // Nonzero tells the system that the background is dealt with; paint fills it.
        return 1;
    case host::WM_SIZE:
        // The handle is stored only after createWindow returns, so a size message sent during
        // creation is passed over and OMDebugWindowCreate works out the capacity itself.
        if (hwnd == gDebug.hwnd)
            resize(hwnd, wParam);
        return 0;
    case host::WM_CLOSE:
        // The window stays open.
        return 0;
    case host::WM_DESTROY:
        // Forgetting the handle lets the next addDebugLine make a new window.
        if (hwnd == gDebug.hwnd) {
            gDebug.lines.clear();
            gDebug.capacity = 0;
            gDebug.hwnd = nullptr;
        }
        return 0;
    default:
        return host::defWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerDebugClass()
{
    // The class stays registered when the window goes by WM_DESTROY alone, so a later creation can
    // find it already there.
    if (host::isClassRegistered(OMDebugWindowClassName))
        return;
    host::WindowClass windowClass;
    windowClass.style = host::CS_HREDRAW | host::CS_VREDRAW | host::CS_DBLCLKS;
    windowClass.procedure = &debugWindowProc;
    windowClass.cursor = host::loadSystemCursor(host::IDC_ARROW);
    windowClass.name = OMDebugWindowClassName;
    host::registerClass(windowClass);
}

const OMModule debugWindowModule(nullptr, &OMDebugWindowDestroy);

} // namespace

void OMDebugWindowCreate(int32_t x, int32_t y, int32_t width, int32_t height)
{
    OMApp* app = OMApp::getApp();
    if (!app)
        OMDebug::fatal("OMApp::getApp() == NULL",
                       "OMDebugWindowCreate - must have an OMApp instance before using OMDebugWindow!",
                       "src/win/omdebugwin.cpp", __LINE__);
    // An existing window keeps its place and size; the arguments are then ignored.
    if (gDebug.hwnd)
        return;
    registerDebugClass();
    if (!gDebug.font)
        gDebug.font = host::createSystemFont();
    const host::TextMetrics& metrics = gDebug.font->metrics();
    gDebug.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
    gDebug.lines.clear();
    gDebug.top = 0;
    gDebug.capacity = 0;
    host::HWND hwnd = host::createWindow(OMDebugWindowClassName, "OMDebug", kStyle, x, y, width, height, nullptr);
    if (!hwnd)
        return;
    // Stored only on success. After a failed creation the handle stays null, so addDebugLine drops
    // its text and tries to create the window again at the next call.
    gDebug.hwnd = hwnd;
    gDebug.capacity = capacityOf(hwnd);
    host::setWindowOwner(hwnd, app->getFrame());
    host::setWindowPos(hwnd, host::HWND_TOPMOST, 0, 0, 0, 0, host::SWP_NOMOVE | host::SWP_NOSIZE | host::SWP_NOACTIVATE);
    // Shown without taking the program's activation from the frame.
    host::showWindow(hwnd, host::SW_SHOWNA);
}

void OMDebugWindowGetPosition(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    // Without a window all four results are zero.
    x = y = width = height = 0;
    if (!gDebug.hwnd)
        return;
    const host::RECT r = host::getWindowRect(gDebug.hwnd);
    x = r.left;
    y = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void OMDebugWindowMove(int32_t x, int32_t y)
{
    if (gDebug.hwnd)
        host::setWindowPos(gDebug.hwnd, nullptr, x, y, 0, 0,
                           host::SWP_NOSIZE | host::SWP_NOZORDER | host::SWP_NOACTIVATE);
}

void addDebugLine(const char* text)
{
    // The first line traced makes the window, at a default place and size, if the program has not
    // done so.
    if (!gDebug.hwnd)
        OMDebugWindowCreate(50, 50, 300, 400);
    if (!gDebug.hwnd)
        return;
    if (text) {
        // A window too small for one line holds none.
        if (gDebug.capacity > 0) {
            // The oldest line goes before the new one is added, so the count never passes the
            // capacity. A null text adds nothing but still repaints.
            if (int32_t(gDebug.lines.size()) >= gDebug.capacity)
                gDebug.lines.erase(gDebug.lines.begin());
            gDebug.lines.emplace_back(text);
        }
        if (host::settings().display() == host::DisplayKind::Headless)
            host::logEvent("debug", text);
    }
    // Marks the window for painting and has it painted at once, so the line shows even if the
    // program does not get back to its message loop soon.
    host::invalidateRect(gDebug.hwnd, nullptr, true);
    host::updateWindow(gDebug.hwnd);
}

std::vector<std::string> OMDebugWindowLines()
{
    return gDebug.lines;
}

int32_t OMDebugWindowCapacity()
{
    return gDebug.hwnd ? gDebug.capacity : 0;
}

void OMDebugWindowDestroy()
{
    // The window goes before its font, which paint uses, and before its class, which cannot be
    // unregistered while a window of it exists.
    if (gDebug.hwnd)
        host::destroyWindow(gDebug.hwnd);
    gDebug.hwnd = nullptr;
    gDebug.lines.clear();
    gDebug.font.reset();
    host::unregisterClass(OMDebugWindowClassName);
}
