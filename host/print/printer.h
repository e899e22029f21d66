#pragma once
// The printer: the back-end behind the system's printing functions
// (printer_dc.h). One back-end is chosen per process, from the host
// settings, the first time a program asks for the printer.
//
// Host settings:
//   printer     the default printer.
//               "pdf"         each document becomes a PDF file in print-dir;
//               "cups:QUEUE"  the same, and the file is then submitted to the
//                             CUPS queue QUEUE with "lp" (QUEUE: up to 40
//                             letters, digits, "-", "_" or ".", not
//                             starting with "-" or ".").
//               Unset, or any other value: there is no printer; the
//               default-printer request fails and the host event log says
//               why.
//   print-dir   host folder the PDF files are written into, made when
//               missing (default ~/.local/share/quillsuite/print). A file is
//               named after the document, reduced to letters, digits, "-"
//               and "_", with a number added when the name is taken.
//
// The device: 600 pixels per inch, US Letter portrait (5100 x 6600 pixels),
// a quarter-inch unprintable edge (offsets 150, 150), so a printable area of
// 4800 x 6300 pixels whose corner is the device's origin. It prints bitmaps
// of any size and is no palette device. A back-end may describe another
// page (tests: other dots per inch, fewer raster capabilities).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/drawing/pixels.h"

namespace host {

// Raster capability bits.
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// What the device reports about its page, in device pixels, and what it can
// do with bitmaps.
struct PrinterGeometry {
    int32_t dpiX = 600;
    int32_t dpiY = 600;
    int32_t physicalWidth = 5100;
    int32_t physicalHeight = 6600;
    int32_t offsetX = 150;
    int32_t offsetY = 150;
    int32_t printableWidth = 4800;
    int32_t printableHeight = 6300;
    int32_t rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;

    // The same page turned a quarter (landscape).
    PrinterGeometry turned() const
    {
        return {dpiY,    dpiX,    physicalHeight,  physicalWidth,  offsetY,
                offsetX, printableHeight, printableWidth, rasterCaps};
    }
};

// One transfer of a device-independent block onto the page.
struct BlockTransfer {
    // Destination in device pixels from the printable area's corner.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Source within the picture, counted from its top row.
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    // The picture: a view of the block below (already checked).
    const PixelBuffer* picture = nullptr;
    // The packed block as the program handed it over (header, colour table,
    // rows).
    const uint8_t* block = nullptr;
    size_t blockSize = 0;
};

// A document being printed. The printer device brackets the calls: pages
// only between the start and the end of the document, transfers only inside
// a page.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual bool startPage() = 0;
    virtual bool endPage() = 0;
    virtual bool drawBlock(const BlockTransfer& transfer) = 0;
    // The document is complete; false when it could not be delivered.
    virtual bool finish() = 0;
    // The document is dropped.
    virtual void abort() = 0;
};

// A printer back-end.
class Printer {
public:
    virtual ~Printer() = default;
    // The device's name, as the profile's "device" entry and the printer
    // device name it.
    virtual std::string deviceName() const = 0;
    virtual PrinterGeometry geometry() const { return {}; }
    // Null when the document cannot be started.
    virtual std::unique_ptr<PrintJob> startDocument(const std::string& name, const PrinterGeometry& page) = 0;
};

// The chosen back-end; null when there is no printer.
Printer* printer();
// Installs a back-end (tests); null means "no printer".
void usePrinter(std::unique_ptr<Printer> printer);
// Forgets the chosen back-end: the next printer() chooses from the settings.
void resetPrinter();

// The profile's "device" entry for a back-end: "NAME,qvprint,PRN:".
std::string deviceEntry(const Printer& printer);

} // namespace host
