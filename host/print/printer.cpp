// The choice of the printer back-end from the host settings.
#include "host/print/printer.h"

#include <cstdlib>

#include "host/print/cups_submit.h"
#include "host/print/pdf_printer.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"
#include "host/system/user_folders.h"

namespace host {

namespace {

// chosen is kept apart from the pointer because null is a valid choice. Without it, a process with
// no printer would read the settings again on every request.
struct PrinterChoice {
    bool chosen = false;
    std::unique_ptr<Printer> printer;
};

PrinterChoice& choice()
{
    // Leaked on purpose: a program may print from an exit handler.
    static PrinterChoice& c = *new PrinterChoice();
    return c;
}

std::string defaultPrintFolder()
{
    return userDataFolder() + "/print";
}

std::unique_ptr<Printer> printerFromSettings()
{
    const std::optional<std::string> value = settings().get("printer");
    if (!value || value->empty())
        return nullptr;
    const std::string folder = settings().get("print-dir", defaultPrintFolder());
    if (*value == "pdf")
        return std::make_unique<PdfPrinter>(folder);
    constexpr std::string_view kCups = "cups:";
    if (value->compare(0, kCups.size(), kCups) == 0) {
        // "cups:lab" gives the queue "lab". A bare "cups:" gives an empty name, which
        // isValidQueueName refuses, so it ends at the log line below like an unknown value.
        std::string queue = value->substr(kCups.size());
        if (isValidQueueName(queue))
            return std::make_unique<PdfPrinter>(folder, std::move(queue));
    }
    logEvent("print", "the host setting printer=\"" + *value + "\" names no printer");
    return nullptr;
}

} // namespace

// The back-end stays owned by the choice: a pointer from here is good only until the next
// usePrinter or resetPrinter, which destroy it.
Printer* printer()
{
    PrinterChoice& c = choice();
    if (!c.chosen) {
        c.printer = printerFromSettings();
        c.chosen = true;
    }
    return c.printer.get();
}

// Setting chosen even for null keeps printer() from falling back to the settings.
void usePrinter(std::unique_ptr<Printer> printer)
{
    PrinterChoice& c = choice();
    c.printer = std::move(printer);
    c.chosen = true;
}

void resetPrinter()
{
    PrinterChoice& c = choice();
    c.printer.reset();
    c.chosen = false;
}

std::string deviceEntry(const Printer& printer)
{
    return printer.deviceName() + ",qvprint,PRN:";
}

} // namespace host
