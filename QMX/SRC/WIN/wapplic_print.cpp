// WAPPLIC: printing the stage on the default printer, one page, without a
// print dialog.
#include "wapplic.h"

#include "qmxtrace.h"
#include "wscreen.h"

#include "host/print/printer_dc.h"
#include "host/system/ini.h"
#include "host/ui/window.h"

#include <string>
#include <string_view>

namespace {

// The profile's "device" entry is read into this many bytes.
constexpr uint32_t kPrinterEntrySize = 64;

struct PrinterNames {
    std::string device;
    std::string driver;
    std::string port;
};

// "DEVICE,DRIVER,PORT": the first three fields between commas, empty
// fields passed over; false when fewer are there.
bool splitPrinterEntry(std::string_view entry, PrinterNames& names)
{
    std::string* fields[] = {&names.device, &names.driver, &names.port};
    for (std::string* field : fields) {
        const size_t start = entry.find_first_not_of(',');
        if (start == std::string_view::npos)
            return false;
        entry.remove_prefix(start);
        const size_t end = entry.find(',');
        *field = std::string(entry.substr(0, end));
        entry.remove_prefix(end == std::string_view::npos ? entry.size() : end);
    }
    return true;
}

} // namespace

void DoPrint(int16_t nPartScreen)
{
    QMXTrace("DoPrint " + std::to_string(nPartScreen));
    host::PrintDlgRecord request;
    request.owner = gWnd;
    request.flags = host::PD_RETURNDEFAULT | host::PD_RETURNDC;
    request.fromPage = request.toPage = 1;
    request.minPage = request.maxPage = 1;
    request.copies = 1;
    if (!host::printDlg(request))
        return;
    // The device is made again below from the profile's names.
    request.dc.reset();

    char entry[kPrinterEntrySize] = {};
    host::getProfileString("windows", "device", "", entry, kPrinterEntrySize);
    PrinterNames names;
    if (!splitPrinterEntry(entry, names))
        return;
    if (host::DeviceMode* mode = request.devMode.get()) {
        mode->orientation = host::DMORIENT_PORTRAIT;
        mode->printQuality = host::DMRES_HIGH;
    }
    const std::unique_ptr<host::PrinterDC> printer = host::createPrinterDC(
        names.driver.c_str(), names.device.c_str(), names.port.c_str(), request.devMode.get());
    if (!printer || !(printer->getDeviceCaps(host::RASTERCAPS) & host::RC_BITMAP64))
        return;
    host::DocInfo info;
    info.docName = "Print";
    if (printer->startDoc(info) <= 0)
        return;
    if (printer->startPage() <= 0) {
        printer->abortDoc();
        return;
    }
    if (gWnd) {
        const host::RECT client = host::getClientRect(gWnd);
        gXOffset = int16_t((client.right - kStageWidth) / 2);
        gYOffset = int16_t((client.bottom - kStageHeight) / 2);
    }
    // A page with nothing on it is not delivered: the document is dropped.
    if (!xCopy2Printer(printer.get(), nPartScreen, 0, 0, kStageWidth, kStageHeight)) {
        printer->abortDoc();
        return;
    }
    printer->endPage();
    printer->endDoc();
}
