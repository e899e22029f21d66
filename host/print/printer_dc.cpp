/*
 * Carries a program's printing calls to the chosen printer back-end. printDlg looks up the default
 * printer, records it in the profile and on request returns a PrinterDC made by createPrinterDC. A
 * document then runs through startDoc, for its pages startPage, stretchDIBits and endPage, and
 * last endDoc or abortDoc. job_ and inPage_ track where the document stands, and a call out of
 * turn ends in fail() without reaching the back-end.
 */
#include "host/print/printer_dc.h"

#include <optional>

#include "host/system/eventlog.h"
#include "host/system/ini.h"
#include "host/system/paths.h"
#include "host/system/settings.h"

namespace host {

namespace {

// The default printer of the settings, or nothing (logged) when there is
// none.
Printer* defaultPrinter(std::string_view request)
{
    Printer* p = printer();
    if (!p) {
        const std::optional<std::string> value = settings().get("printer");
        logEvent("print", std::string(request) + " failed: no printer (host setting printer " +
                              (value ? "\"" + *value + "\"" : std::string("not set")) + ")");
    }
    return p;
}

// Writes the printer's "device" entry into the profile when it says
// otherwise.
void recordDefaultPrinter(const Printer& p)
{
    const std::string entry = deviceEntry(p);
    char current[256] = {};
    getProfileString("windows", "device", "", current, sizeof current);
    if (entry == current)
        return;
    if (!writeProfileString("windows", "device", entry.c_str()))
        logEvent("print", "the default printer could not be written to the profile");
}

int millimetres(int32_t pixels, int32_t dpi)
{
    // An inch is 25.4 mm, kept in integers as 254 / 10: 4800 pixels at 600 per inch give 203, the
    // fraction dropped. The product is formed in 64 bits so that large pages do not overflow.
    return dpi > 0 ? int(int64_t(pixels) * 254 / (int64_t(dpi) * 10)) : 0;
}

} // namespace

bool printDlg(PrintDlgRecord& record)
{
    if (!(record.flags & PD_RETURNDEFAULT)) {
        logEvent("print", "print dialog refused: only the default printer can be asked for");
        return false;
    }
    Printer* p = defaultPrinter("default-printer request");
    if (!p)
        return false;
    recordDefaultPrinter(*p);
    record.devMode = std::make_unique<DeviceMode>();
    record.devMode->deviceName = p->deviceName();
    record.deviceName = p->deviceName();
    const std::string entry = deviceEntry(*p);
    // "PDF,qvprint,PRN:" is split at its first two commas into driver "qvprint" and port "PRN:".
    // This needs a device name without a comma, which isValidQueueName ensures for queues.
    const size_t comma = entry.find(',');
    const size_t second = entry.find(',', comma + 1);
    record.driverName = entry.substr(comma + 1, second - comma - 1);
    record.portName = entry.substr(second + 1);
    if (record.flags & PD_RETURNDC) {
        record.dc = createPrinterDC(record.driverName.c_str(), record.deviceName.c_str(), record.portName.c_str(),
                                    record.devMode.get());
        if (!record.dc) {
            // The caller gets no device mode with a failure, but the three names stay filled in.
            record.devMode.reset();
            return false;
        }
    }
    return true;
}

std::unique_ptr<PrinterDC> createPrinterDC(const char* driver, const char* device, const char* port,
                                           const DeviceMode* mode)
{
    Printer* p = defaultPrinter("printer device");
    if (!p)
        return nullptr;
    // The device name alone decides; driver and port are not looked at.
    if (!device || !equalsNoCase(device, p->deviceName())) {
        logEvent("print", "printer device failed: no printer named \"" + std::string(device ? device : "") + "\"");
        return nullptr;
    }
    PrinterGeometry page = p->geometry();
    // Only landscape changes the page: 5100 x 6600 becomes 6600 x 5100, with resolutions and
    // offsets swapped too. page is a copy, so the back-end's own geometry stays as it was.
    if (mode && mode->orientation == DMORIENT_LANDSCAPE)
        page = page.turned();
    return std::make_unique<PrinterDC>(p->deviceName(), page);
}

PrinterDC::~PrinterDC()
{
    // A device destroyed in mid-document drops the document instead of delivering part of it.
    if (job_)
        job_->abort();
}

int PrinterDC::getDeviceCaps(int index) const
{
    switch (index) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZSIZE:
        return millimetres(page_.printableWidth, page_.dpiX);
    case VERTSIZE:
        return millimetres(page_.printableHeight, page_.dpiY);
    case HORZRES:
        return page_.printableWidth;
    case VERTRES:
        return page_.printableHeight;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // The customary answer of a device with more than 8 bits per pixel, whose colours are not
        // counted.
        return -1;
    case RASTERCAPS:
        return page_.rasterCaps;
    case LOGPIXELSX:
        return page_.dpiX;
    case LOGPIXELSY:
        return page_.dpiY;
    case SIZEPALETTE:
        return 0;
    case PHYSICALWIDTH:
        return page_.physicalWidth;
    case PHYSICALHEIGHT:
        return page_.physicalHeight;
    case PHYSICALOFFSETX:
        return page_.offsetX;
    case PHYSICALOFFSETY:
        return page_.offsetY;
    default:
        // An index not known here reads the same as a true zero, such as the palette size.
        return 0;
    }
}

int PrinterDC::startDoc(const DocInfo& info)
{
    if (job_)
        return fail(ERROR_INVALID_PARAMETER);
    // Looked up again because the back-end may have been replaced since this device was made. The
    // page stays the one fixed at creation.
    Printer* p = printer();
    if (!p || !equalsNoCase(p->deviceName(), deviceName_))
        return fail(ERROR_INVALID_PRINTER_NAME);
    job_ = p->startDocument(info.docName ? info.docName : "", page_);
    if (!job_)
        return fail(ERROR_WRITE_FAULT);
    return 1;
}

int PrinterDC::endDoc()
{
    if (!job_)
        return fail(ERROR_INVALID_PARAMETER);
    // Besides closing the page, this clears inPage_, so that the next document on this device does
    // not begin inside a page. The return value depends on finish alone.
    if (inPage_)
        endPage();
    const bool done = job_->finish();
    // Released after a failure too, so the device can start another document.
    job_.reset();
    return done ? 1 : fail(ERROR_WRITE_FAULT);
}

int PrinterDC::abortDoc()
{
    if (!job_)
        return fail(ERROR_INVALID_PARAMETER);
    job_->abort();
    job_.reset();
    inPage_ = false;
    return 1;
}

int PrinterDC::startPage()
{
    if (!job_ || inPage_)
        return fail(ERROR_INVALID_PARAMETER);
    if (!job_->startPage())
        return fail(ERROR_WRITE_FAULT);
    // Set only once the back-end has agreed, so a refused page can be tried again.
    inPage_ = true;
    return 1;
}

int PrinterDC::endPage()
{
    if (!inPage_)
        return fail(ERROR_INVALID_PARAMETER);
    // inPage_ is true only while job_ is set, so job_ needs no test here. Clearing it first leaves
    // the page closed even when the back-end reports an error.
    inPage_ = false;
    return job_->endPage() ? 1 : fail(ERROR_WRITE_FAULT);
}

int PrinterDC::stretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy,
                             int32_t sw, int32_t sh, const uint8_t* block, size_t blockSize, uint32_t usage,
                             uint32_t rop)
{
    if (!inPage_ || usage != DIB_RGB_COLORS || rop != SRCCOPY || width < 1 || height < 1 || sw < 1 || sh < 1)
        return fail(ERROR_INVALID_PARAMETER);
    const std::optional<PixelBuffer> picture = PixelBuffer::fromPackedDib(block, blockSize);
    if (!picture)
        return fail(ERROR_INVALID_PARAMETER);
    BlockTransfer t;
    t.x = x;
    t.y = y;
    t.width = width;
    t.height = height;
    t.sourceX = sx;
    // In a bottom-up block sy counts from the lowest row, while the transfer counts from the top:
    // height 100, sy 10 and sh 30 give 100 - 10 - 30 = 60.
    t.sourceY = picture->isTopDown() ? sy : int32_t(int64_t(picture->height()) - sy - sh);
    t.sourceWidth = sw;
    t.sourceHeight = sh;
    // Points at a local, so the back-end may use the picture only during drawBlock.
    t.picture = &*picture;
    t.block = block;
    t.blockSize = blockSize;
    if (!job_->drawBlock(t))
        return fail(ERROR_WRITE_FAULT);
    // The result is the number of source rows, not the height on the page.
    return sh;
}

} // namespace host
