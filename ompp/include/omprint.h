#pragma once
// Printing: the picture of a memory canvas on the default printer, without
// a dialog, scaled to fit the page with its proportions kept. A page link
// lets the caller print several pictures on a page (band mode: the link
// fires after each picture, which is printed again below the previous one
// until the link finishes the page) or several pages (the link fires
// between pages). The options are class-wide and stay from one job to the
// next, except that every completed document sets the page mode back to 1.
#include <cstdint>
#include <vector>

#include "omlink.h"
#include "omrect.h"

class OMCanvas;
class OMMemCanvas;

namespace host {
class PrinterDC;
}

class OMPrint {
public:
    OMPrint() = delete;

    // Holds a clone of the page link (null: none) and the page mode: its low
    // byte is the number of pages, any bit of its second byte turns band
    // mode on.
    static void setOptions(const OMLink* pageLink, uint32_t pageMode);
    // Page mode 1 and the page finished: from inside a page link it ends the
    // job after the current page.
    static void resetOptions()
    {
        sPageMode_ = 1;
        sPageFinished_ = true;
    }
    // From inside a page link in band mode it ends the current page.
    static void finishPage() { sPageFinished_ = true; }

    // Prints the canvas under the document name (its first 31 characters;
    // null: none). Returns 0 when all went well; 1 when nothing was printed
    // (not a memory canvas, no printer or printer entry, a canvas of size 0,
    // no page area, a canvas it cannot print, a document that cannot
    // start); otherwise the pages' errors OR-ed together.
    static int print(OMCanvas* canvas, const char* documentName);

private:
    // The device-independent block the printer gets for the canvas: a 40-byte
    // header, 256 colours for 8 bits, and the rows bottom-up (16 and 32 bits
    // become 24). bits and pitch are the canvas's locked pixels.
    static std::vector<uint8_t> makeBlock(OMMemCanvas* canvas, const uint8_t* bits, int32_t pitch);

    // After the checks: the printer's default entry, its device, and the
    // document. 1 when nothing could be printed.
    static int runJob(OMMemCanvas* canvas, const char* documentName);
    static int printDocument(host::PrinterDC& dc, OMMemCanvas* canvas, const char* documentName);
    // One band: the canvas into the destination rectangle of the page area.
    // Returns the band's error value.
    static int printBand(host::PrinterDC& dc, OMMemCanvas* canvas, const uint8_t* bits, int32_t pitch,
                         const OMRect& source, const OMRect& destination);

    inline static OMLink* sPageLink_ = nullptr;
    inline static uint32_t sPageMode_ = 1;
    inline static bool sPageFinished_ = false;
};
