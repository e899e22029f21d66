#pragma once
// The system's printing functions over the chosen printer (printer.h): the
// default-printer request of the print dialog, the printer's mode block, the
// printer device with its capabilities, the document and page brackets and
// the transfer of a device-independent block to a rectangle of the page.
//
// The default printer is answered from the "printer" host setting in both
// places a program looks: the default-printer request, and the profile's
// [windows] "device" entry, which the request keeps in step with the
// setting (as the system keeps that entry for its default printer), so read
// it with getProfileString after the request.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/drawing/rop.h"
#include "host/print/printer.h"
#include "host/system/win_errors.h"
#include "host/ui/legacy_dc.h"

namespace host {

// Device capability numbers.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

inline constexpr int DT_RASPRINTER = 2;

// Print dialog flags.
inline constexpr uint32_t PD_RETURNDC = 0x0100;
inline constexpr uint32_t PD_RETURNDEFAULT = 0x0400;

// Mode block values.
inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr int16_t DMRES_HIGH = -4;

// The colour table kinds of a transfer (DIB_RGB_COLORS, DIB_PAL_COLORS),
// GDI_ERROR and palettes are the drawing contexts' (legacy_dc.h).

// Last-error codes the printer device reports (and ERROR_INVALID_PARAMETER).
inline constexpr uint32_t ERROR_WRITE_FAULT = 29;
inline constexpr uint32_t ERROR_INVALID_PRINTER_NAME = 1801;

// The printer's mode block (what the programs change of it).
struct DeviceMode {
    std::string deviceName;
    int16_t orientation = DMORIENT_PORTRAIT;
    // Negative: a quality level; positive: dots per inch (the device keeps
    // its own resolution either way).
    int16_t printQuality = DMRES_HIGH;
    int16_t copies = 1;
};

class PrinterDC;

// The print dialog's record: what the caller sets, and what the request
// hands back.
struct PrintDlgRecord {
    const void* owner = nullptr;
    uint32_t flags = 0;
    uint16_t fromPage = 0;
    uint16_t toPage = 0;
    uint16_t minPage = 0;
    uint16_t maxPage = 0;
    uint16_t copies = 0;
    // Set by the request: the mode block, the device's names, and with
    // PD_RETURNDC a device for them.
    std::unique_ptr<DeviceMode> devMode;
    std::string driverName;
    std::string deviceName;
    std::string portName;
    std::unique_ptr<PrinterDC> dc;
};

// The print dialog. Only the default-printer request (PD_RETURNDEFAULT) is
// answered, without a dialog; it fails, and logs why, when there is no
// printer. Every other request fails: no dialog can be shown.
bool printDlg(PrintDlgRecord& record);

// A device of the named printer; null (logged) when it is not the default
// printer. The mode block may be null; landscape turns the page.
std::unique_ptr<PrinterDC> createPrinterDC(const char* driver, const char* device, const char* port,
                                           const DeviceMode* mode);

struct DocInfo {
    const char* docName = nullptr;
    const char* output = nullptr;
    const char* datatype = nullptr;
    uint32_t type = 0;
};

// A printer device. Its origin is the corner of the printable area.
class PrinterDC {
public:
    // A device of the default printer of that name.
    PrinterDC(std::string deviceName, const PrinterGeometry& page) : deviceName_(std::move(deviceName)), page_(page) {}
    // A document still open is aborted.
    ~PrinterDC();
    PrinterDC(const PrinterDC&) = delete;
    PrinterDC& operator=(const PrinterDC&) = delete;

    int getDeviceCaps(int index) const;
    const PrinterGeometry& geometry() const { return page_; }

    // Each of these returns a positive value on success and 0 or less on
    // failure (among others a bracket out of order). A document starts only
    // while its printer is still the default printer.
    int startDoc(const DocInfo& info);
    int endDoc();
    int abortDoc();
    int startPage();
    int endPage();

    // Stretches the (sw, sh) block at (sx, sy) of a packed device-independent
    // block (40-byte header, colour table, rows) onto (x, y, width, height)
    // of the page. As the system counts it, sy runs from the bottom row of a
    // bottom-up block. Only DIB_RGB_COLORS and SRCCOPY, inside a page.
    // Returns the number of rows, or GDI_ERROR.
    int stretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy, int32_t sw,
                      int32_t sh, const uint8_t* block, size_t blockSize, uint32_t usage, uint32_t rop);
    // Drawing reaches the printer at once: there is nothing pending.
    bool gdiFlush() const { return true; }
    // The device has no palette: the selection is kept and handed back, and
    // changes nothing of what is printed. Returns the one it replaces.
    HPALETTE selectPalette(HPALETTE palette)
    {
        HPALETTE previous = palette_;
        palette_ = palette;
        return previous;
    }

    // The error code of the last call that failed.
    uint32_t getLastError() const { return lastError_; }

private:
    int fail(uint32_t code)
    {
        lastError_ = code;
        return GDI_ERROR;
    }

    std::string deviceName_;
    PrinterGeometry page_;
    std::unique_ptr<PrintJob> job_;
    bool inPage_ = false;
    uint32_t lastError_ = 0;
    HPALETTE palette_ = nullptr;
};

} // namespace host
