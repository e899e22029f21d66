#pragma once
// The PDF printer: each document becomes one PDF file at the page's size in
// a folder, and with a CUPS queue the file is then submitted to it.
#include <string>
#include <string_view>

#include "host/print/printer.h"

namespace host {

class PdfPrinter : public Printer {
public:
    // An empty queue: the files are only written.
    explicit PdfPrinter(std::string folder, std::string queue = {}, PrinterGeometry geometry = {});

    // "PDF", or the queue's name.
    std::string deviceName() const override;
    PrinterGeometry geometry() const override { return geometry_; }
    std::unique_ptr<PrintJob> startDocument(const std::string& name, const PrinterGeometry& page) override;

private:
    std::string folder_;
    std::string queue_;
    PrinterGeometry geometry_;
};

// The file name (without ".pdf") a document name gives: letters, digits,
// "-" and "_" kept, every run of other characters one "_", no "_" at either
// end, at most 40 characters; "print" when nothing is left.
std::string printFileStem(std::string_view documentName);

} // namespace host
