// The print job: the default printer, its device, the document with its
// pages and bands.
#include "omprint.h"

#include <cstring>
#include <string>
#include <string_view>

#include "host/print/printer_dc.h"
#include "host/system/ini.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "omwindow.h"

namespace {

// The profile's default printer: "DEVICE,DRIVER,PORT", the device up to the
// first comma, driver and port delimited by any of ", ".
struct PrinterEntry {
    std::string device;
    std::string driver;
    std::string port;
};

bool parsePrinterEntry(std::string_view text, PrinterEntry& entry)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0)
        return false;
    entry.device = std::string(text.substr(0, comma));
    std::string_view rest = text.substr(comma + 1);
    std::string* tokens[] = {&entry.driver, &entry.port};
    for (std::string* token : tokens) {
        const size_t start = rest.find_first_not_of(", ");
        if (start == std::string_view::npos)
            return false;
        rest.remove_prefix(start);
        const size_t end = rest.find_first_of(", ");
        *token = std::string(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    return true;
}

// The page area: the printable size less the physical offsets on both
// sides, in printer pixels.
int32_t areaWidth(const host::PrinterDC& dc)
{
    return dc.getDeviceCaps(host::HORZRES) - 2 * dc.getDeviceCaps(host::PHYSICALOFFSETX);
}

int32_t areaHeight(const host::PrinterDC& dc)
{
    return dc.getDeviceCaps(host::VERTRES) - 2 * dc.getDeviceCaps(host::PHYSICALOFFSETY);
}

} // namespace

void OMPrint::setOptions(const OMLink* pageLink, uint32_t pageMode)
{
    OMInstallLink(sPageLink_, pageLink);
    sPageMode_ = pageMode;
}

int OMPrint::print(OMCanvas* canvas, const char* documentName)
{
    if (!canvas || std::strcmp(canvas->className(), "OMMemCanvas") != 0) {
        OMCursor::showCursor();
        return 1;
    }
    OMCursor::hideCursor();
    // The active window's picture is brought up to date first.
    if (OMWindow* window = OMWindow::getActiveWindow())
        window->update();
    const int result = runJob(static_cast<OMMemCanvas*>(canvas), documentName);
    OMCursor::showCursor();
    return result;
}

int OMPrint::runJob(OMMemCanvas* canvas, const char* documentName)
{
    host::PrintDlgRecord request;
    if (OMWindow* window = OMWindow::getActiveWindow())
        request.owner = window->getHandle();
    request.flags = host::PD_RETURNDC | host::PD_RETURNDEFAULT;
    request.fromPage = 1;
    request.toPage = 1;
    request.minPage = 0;
    request.maxPage = 0;
    request.copies = 1;
    if (!host::printDlg(request))
        return 1;
    // The job makes its own device from the profile entry.
    request.dc.reset();

    char text[80];
    host::getProfileString("windows", "device", ",,,", text, sizeof text);
    PrinterEntry entry;
    if (!parsePrinterEntry(text, entry))
        return 1;
    if (host::DeviceMode* mode = request.devMode.get()) {
        mode->printQuality = host::DMRES_HIGH;
        mode->orientation = host::DMORIENT_PORTRAIT;
    }
    const std::unique_ptr<host::PrinterDC> dc =
        host::createPrinterDC(entry.driver.c_str(), entry.device.c_str(), entry.port.c_str(), request.devMode.get());
    if (!dc)
        return 1;
    if (!(dc->getDeviceCaps(host::RASTERCAPS) & host::RC_BITMAP64))
        return 1;
    // Without bitmap canvases only 8-bit pixels have the layout the printer
    // takes.
    if (!OMApp::bitmapCanvases() && canvas->getDepth() != 8)
        return 1;
    if (canvas->getWidth() <= 0 || canvas->getHeight() <= 0 || areaWidth(*dc) <= 0 || areaHeight(*dc) <= 0)
        return 1;
    return printDocument(*dc, canvas, documentName);
}

int OMPrint::printDocument(host::PrinterDC& dc, OMMemCanvas* canvas, const char* documentName)
{
    const std::string name = documentName ? std::string(documentName).substr(0, 31) : std::string();
    host::DocInfo info;
    info.docName = name.c_str();
    // A document that cannot start still ends the job: the page mode goes
    // back to 1.
    if (dc.startDoc(info) <= 0) {
        sPageMode_ = 1;
        return 1;
    }

    const int64_t width = canvas->getWidth();
    const int64_t height = canvas->getHeight();
    const int64_t pageWidth = areaWidth(dc);
    const int64_t pageHeight = areaHeight(dc);
    int result = 0;
    uint32_t pages = 0;
    do {
        if (dc.startPage() <= 0) {
            // Nothing of this page was printed.
            result |= 1;
        } else {
            const OMRect source(0, 0, int32_t(width), int32_t(height));
            int64_t pictureWidth;
            int64_t pictureHeight;
            if (height * pageWidth <= width * pageHeight) {
                pictureWidth = pageWidth;
                pictureHeight = height * pageWidth / width;
            } else {
                pictureHeight = pageHeight;
                pictureWidth = width * pageHeight / height;
            }
            OMRect destination(0, 0, int32_t(pictureWidth), int32_t(pictureHeight));
            // The printer is no palette device (host/print): an 8-bit block
            // carries its colours in its own table.
            int error = 0;
            sPageFinished_ = true;
            for (;;) {
                uint8_t* bits = nullptr;
                int32_t pitch = 0;
                if (!canvas->lockBits(&bits, &pitch)) {
                    error |= 1;
                } else {
                    if (error == 0)
                        error = printBand(dc, canvas, bits, pitch, source, destination);
                    canvas->unlockBits();
                }
                if (!sPageLink_ || !(sPageMode_ & 0xFF00))
                    break;
                sPageFinished_ = false;
                sPageLink_->fire();
                if (sPageFinished_)
                    break;
                // The next band goes below this one, while it starts on the
                // page.
                destination.offset(0, destination.height());
                if (destination.top() >= pageHeight)
                    break;
            }
            if (dc.endPage() <= 0)
                error |= 1;
            result |= error;
        }
        ++pages;
        if (sPageLink_ && pages < (sPageMode_ & 0xFF))
            sPageLink_->fire();
    } while (pages < (sPageMode_ & 0xFF));
    // A document that does not reach the printer printed nothing.
    if (dc.endDoc() <= 0)
        result |= 1;
    sPageMode_ = 1;
    return result;
}

int OMPrint::printBand(host::PrinterDC& dc, OMMemCanvas* canvas, const uint8_t* bits, int32_t pitch,
                       const OMRect& source, const OMRect& destination)
{
    const std::vector<uint8_t> block = makeBlock(canvas, bits, pitch);
    const int32_t x = dc.getDeviceCaps(host::PHYSICALOFFSETX) + destination.left();
    const int32_t y = dc.getDeviceCaps(host::PHYSICALOFFSETY) + destination.top();
    const int lines = dc.stretchDIBits(x, y, destination.width(), destination.height(), source.left(),
                                       canvas->getHeight() - source.bottom(), source.width(), source.height(),
                                       block.data(), block.size(), host::DIB_RGB_COLORS, host::SRCCOPY);
    int error = 0;
    if (lines == host::GDI_ERROR) {
        // A failure always counts, even when the system gives no code.
        error = int(dc.getLastError());
        if (error == 0)
            error = 1;
    }
    if (!dc.gdiFlush())
        error |= 1;
    return error;
}
