// libFuzzer target: arbitrary bytes as an NFNT bitmap font and as a bitmap
// (file or bare header): loaded, measured, masked and drawn on canvases of
// every depth.
#include "omapp.h"
#include "ombitmap.h"
#include "omcanvs.h"
#include "omfont.h"
#include "omistream.h"
#include "omnfnt.h"
#include "omwinmain.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <future>
#include <string>
#include <thread>

namespace {

volatile int32_t gSink;

// Engine objects need an initialised library and an application object:
// WinMain runs on a thread of its own whose program entry waits for the end
// of the process, while the fuzzer makes the application object and drives
// the engine from its thread.
void waitForever()
{
    std::promise<void>().get_future().wait();
}

host::Instance& fuzzInstance()
{
    static host::Instance instance = [] {
        host::Instance i;
        i.programFile = "/opt/quillsuite/fontbmp_fuzz";
        i.versionStrings["ProductName"] = "fontbmp fuzz " + std::to_string(::getpid());
        i.versionStrings["ProductVersion"] = "1.0";
        return i;
    }();
    return instance;
}

void fontCase(OMIStream& stream)
{
    OMNFNTFont font(&stream);
    char text[2] = {0, 0};
    for (int c = 1; c < 256; ++c) {
        text[0] = char(c);
        gSink = font.getTextWidth(text) + font.getTextBounds(text).right();
    }
    gSink = font.getTextBounds("A\x7F\xFF~ ").left();
    for (int depth : {8, 16, 32}) {
        OMMemCanvas canvas(48, 24, depth);
        canvas.setFont(&font);
        canvas.setTextColor(OMColor(5));
        canvas.drawText(2, 12, "Ag\x7F\xFF~ j");
        canvas.drawText(-30, 40, "WWW");
        canvas.drawText(INT32_MAX - 3, INT32_MIN + 1, "AB");
        canvas.setClipRegion(OMRegion(OMRect(3, 3, 20, 9)));
        canvas.drawText(0, 8, "xyz");
    }
}

void bitmapCase(OMIStream& stream)
{
    OMBitmap bitmap(&stream);
    bitmap.makeMask();
    gSink = bitmap.getWidth() + bitmap.getHeight() + bitmap.getBitsPerPixel();
    for (int depth : {8, 24}) {
        // A deep bitmap on an 8-bit canvas is a caller's error the engine
        // reports on stderr, once per input: the target leaves it out.
        if (depth == 8 && bitmap.getBitsPerPixel() > 8)
            continue;
        OMMemCanvas canvas(32, 32, depth);
        for (bool transparent : {false, true}) {
            canvas.setTransparent(transparent);
            canvas.draw(&bitmap, -3, 5);
            canvas.draw(&bitmap, 20, -2);
        }
    }
}

} // namespace

void (*const OMProgramEntry)() = &waitForever;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::thread([] { WinMain(&fuzzInstance(), nullptr, "", 1); }).detach();
    while (!OMApp::isInitialized())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Canvases need an application object; it lives as long as the process.
    static OMApp* const app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    OMIStreamMem stream(int32_t(size), data);
    fontCase(stream);
    bitmapCase(stream);
    return 0;
}
