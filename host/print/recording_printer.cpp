/*
 * Turns print calls into entries of the printer's document list, so that a test can read back what
 * was printed. startDocument appends an entry and hands out a job, whose page, block and closing
 * calls fill that entry through a reference to the printer. Counters and faults sit in the
 * printer, so they carry on across documents.
 */
#include "host/print/recording_printer.h"

namespace host {

// Writes into the printer's last document; the printer outlives its jobs.
class RecordingJob : public PrintJob {
public:
    explicit RecordingJob(RecordingPrinter& printer) : printer_(printer) {}

    bool startPage() override
    {
        // A failed attempt counts too: with the fault at 1, the first call starts a page, the
        // second fails and the third starts one again.
        if (printer_.pagesStarted_++ == printer_.faults_.startPage)
            return false;
        document().pages.emplace_back();
        return true;
    }

    bool endPage() override
    {
        if (document().pages.empty())
            return false;
        document().pages.back().ended = true;
        return true;
    }

    bool drawBlock(const BlockTransfer& t) override
    {
        if (printer_.blocksDrawn_++ == printer_.faults_.drawBlock || document().pages.empty())
            return false;
        RecordedBlock b;
        b.x = t.x;
        b.y = t.y;
        b.width = t.width;
        b.height = t.height;
        b.sourceX = t.sourceX;
        b.sourceY = t.sourceY;
        b.sourceWidth = t.sourceWidth;
        b.sourceHeight = t.sourceHeight;
        b.header = DibHeader::read(t.block, t.blockSize).value_or(DibHeader());
        b.bytes.assign(t.block, t.block + t.blockSize);
        b.colorsOffset = b.header.size;
        // Kept as an offset because the pointer leads into the caller's block, while the bytes
        // here are a copy.
        b.bitsOffset = size_t(t.picture->bits() - t.block);
        document().pages.back().blocks.push_back(std::move(b));
        return true;
    }

    bool finish() override
    {
        document().finished = true;
        return true;
    }

    void abort() override { document().aborted = true; }

private:
    // Looked up on each call, since a kept reference could dangle once the vector grows.
    RecordedDocument& document() { return printer_.documents_.back(); }

    RecordingPrinter& printer_;
};

std::unique_ptr<PrintJob> RecordingPrinter::startDocument(const std::string& name, const PrinterGeometry& page)
{
    if (faults_.startDocument)
        return nullptr;
    RecordedDocument document;
    document.name = name;
    document.page = page;
    documents_.push_back(std::move(document));
    return std::make_unique<RecordingJob>(*this);
}

} // namespace host
