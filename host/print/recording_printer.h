#pragma once
// A printer for tests: it keeps every document, page and transfer it is
// given (destination rectangles, block headers and bytes) and can be told to
// fail at chosen steps.
#include <cstdint>
#include <string>
#include <vector>

#include "host/print/dib_header.h"
#include "host/print/printer.h"

namespace host {

struct RecordedBlock {
    // As the transfer gave them: destination from the printable corner,
    // source counted from the picture's top row.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    DibHeader header;
    // The whole packed block.
    std::vector<uint8_t> bytes;
    // The colour table and the rows within the bytes.
    size_t colorsOffset = 0;
    size_t bitsOffset = 0;
};

struct RecordedPage {
    std::vector<RecordedBlock> blocks;
    bool ended = false;
};

struct RecordedDocument {
    std::string name;
    PrinterGeometry page;
    std::vector<RecordedPage> pages;
    bool finished = false;
    bool aborted = false;
};

class RecordingPrinter : public Printer {
public:
    // Steps that fail when asked to (counted from 0 over the printer's life).
    struct Faults {
        bool startDocument = false;
        int startPage = -1;
        int drawBlock = -1;
    };

    explicit RecordingPrinter(std::string name = "Recorder", PrinterGeometry geometry = {})
        : name_(std::move(name)), geometry_(geometry)
    {
    }

    std::string deviceName() const override { return name_; }
    PrinterGeometry geometry() const override { return geometry_; }
    std::unique_ptr<PrintJob> startDocument(const std::string& name, const PrinterGeometry& page) override;

    Faults& faults() { return faults_; }
    const std::vector<RecordedDocument>& documents() const { return documents_; }

private:
    friend class RecordingJob;

    std::string name_;
    PrinterGeometry geometry_;
    Faults faults_;
    std::vector<RecordedDocument> documents_;
    int pagesStarted_ = 0;
    int blocksDrawn_ = 0;
};

} // namespace host
