// PDF documents through cairo: the page is the device's physical page in
// points, and device pixels map onto it at the device's resolution.
#include "host/print/pdf_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "host/print/cups_submit.h"
#include "host/system/eventlog.h"
#include "host/system/write_all.h"

namespace host {

namespace {

constexpr size_t kMaxStem = 40;
constexpr int kMaxNumber = 9999;

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A new file in the folder for the stem, never one that exists (nor a link
// put in its place), readable by the user only: "stem.pdf", else
// "stem-2.pdf" and so on.
int createUniqueFile(const std::string& folder, const std::string& stem, std::string& path)
{
    // Number 1 stands for the bare stem, so beside an existing "print.pdf" the next file is
    // "print-2.pdf". O_EXCL makes the test and the creation one step, so two processes cannot end
    // up with the same file.
    for (int n = 1; n <= kMaxNumber; ++n) {
        path = folder + "/" + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".pdf";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Only a taken name is worth another number. Any other error, such as a missing folder,
        // ends the search at once with -1.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Owns the descriptor, the cairo surface and the context from construction until finish or abort.
// An fd_ of -1 marks the job as over, and finish, abort and startPage all test it first.
class PdfJob : public PrintJob {
public:
    PdfJob(int fd, std::string path, std::string name, std::string queue, const PrinterGeometry& page)
        : fd_(fd), path_(std::move(path)), name_(std::move(name)), queue_(std::move(queue)), page_(page)
    {
        // A point is 1/72 inch: 5100 pixels at 600 per inch give 5100 * 72 / 600 = 612 points, and
        // 6600 give 792.
        const double width = page.physicalWidth * 72.0 / page.dpiX;
        const double height = page.physicalHeight * 72.0 / page.dpiY;
        // Cairo keeps this as the closure for write, so the job must stay at one address for as
        // long as the surface lives.
        surface_ = cairo_pdf_surface_create_for_stream(&PdfJob::write, this, width, height);
        cr_ = cairo_create(surface_);
    }

    ~PdfJob() override
    {
        // A job dropped without finish leaves no partial file behind.
        if (fd_ >= 0)
            abort();
    }

    bool isGood() const
    {
        // Cairo's drawing calls return no error; the object keeps the first one. Asking once after
        // a series of calls is therefore enough.
        return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    }

    bool startPage() override
    {
        if (inPage_ || fd_ < 0)
            return false;
        inPage_ = true;
        return true;
    }

    bool endPage() override
    {
        if (!inPage_)
            return false;
        // Emits the page and leaves a blank one for what is drawn next.
        cairo_show_page(cr_);
        inPage_ = false;
        ++pages_;
        return isGood();
    }

    bool drawBlock(const BlockTransfer& t) override
    {
        if (!inPage_ || !t.picture || t.sourceWidth < 1 || t.sourceHeight < 1 || t.width < 1 || t.height < 1)
            return false;
        const PixelBuffer& picture = *t.picture;
        // RGB24 holds a pixel in a 32-bit word of the host's byte order with the top byte unused,
        // so the shifts below fit either byte order.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width(), picture.height());
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return false;
        }
        cairo_surface_flush(image);
        uint8_t* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        std::vector<uint32_t> values(size_t(picture.width()));
        for (int32_t y = 0; y < picture.height(); ++y) {
            readPixels(picture, 0, y, picture.width(), values.data());
            // The stride is in bytes and is cairo's choice, so rows are found by it and not by the
            // width.
            auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (int32_t x = 0; x < picture.width(); ++x) {
                const RgbQuad c = picture.colorOf(values[size_t(x)]);
                out[x] = (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
            }
        }
        // Cairo has to be told that the pixels were changed directly, or it may go on using what
        // it held before.
        cairo_surface_mark_dirty(image);

        const double toPointX = 72.0 / page_.dpiX;
        const double toPointY = 72.0 / page_.dpiY;
        // Block positions count from the printable corner, the PDF page from the paper's edge.
        // With x = 0 and an offset of 150 at 600 per inch, left is 18 points.
        const double left = (page_.offsetX + t.x) * toPointX;
        const double top = (page_.offsetY + t.y) * toPointY;
        const double width = t.width * toPointX;
        const double height = t.height * toPointY;
        cairo_save(cr_);
        // The whole picture serves as the source, so without this clip the parts outside the
        // source rectangle would be painted around the destination.
        cairo_rectangle(cr_, left, top, width, height);
        cairo_clip(cr_);
        cairo_translate(cr_, left, top);
        // After this one unit is one source pixel: 100 source pixels across 600 device pixels at
        // 600 per inch cover 72 points, a scale of 0.72. The translation comes first so that it is
        // still in points.
        cairo_scale(cr_, width / t.sourceWidth, height / t.sourceHeight);
        cairo_set_source_surface(cr_, image, -t.sourceX, -t.sourceY);
        // Printers stretch bitmaps by repeating pixels.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint(cr_);
        // Takes the clip and the scale off again, which would otherwise confine and distort the
        // next block.
        cairo_restore(cr_);
        // Gives up this function's reference only; cairo holds its own for as long as it needs the
        // picture.
        cairo_surface_destroy(image);
        return isGood();
    }

    bool finish() override
    {
        if (fd_ < 0)
            return false;
        // A page left open is ended here so that it counts in pages_; otherwise a document of one
        // such page would be deleted as empty.
        if (inPage_)
            endPage();
        cairo_destroy(cr_);
        cr_ = nullptr;
        // Finishing sends the rest of the PDF through write, so the descriptor must still be open.
        // The status is read after it and before the surface is destroyed.
        cairo_surface_finish(surface_);
        const bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !writeFailed_;
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        // Some file systems report a failed write only at close, so its result decides too.
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!written || !closed) {
            ::unlink(path_.c_str());
            logEvent("print", "document \"" + name_ + "\" could not be written to " + path_);
            return false;
        }
        // An empty document counts as a success, but its file is removed and nothing goes to the
        // queue.
        if (pages_ == 0) {
            ::unlink(path_.c_str());
            logEvent("print", "document \"" + name_ + "\" has no pages");
            return true;
        }
        logEvent("print", "document \"" + name_ + "\" " + std::to_string(pages_) + " page(s) to " + path_);
        if (queue_.empty())
            return true;
        // May block for up to kPrintHandOverSeconds. The PDF stays in the folder whatever the
        // answer.
        switch (submitToCups(queue_, name_, path_)) {
        case CupsSubmit::Taken:
            logEvent("print", "submitted " + path_ + " to cups queue " + queue_);
            return true;
        case CupsSubmit::Refused:
            logEvent("print", "cups queue " + queue_ + " refused " + path_);
            return false;
        case CupsSubmit::NoAnswer:
            logEvent("print", "cups queue " + queue_ + " did not take " + path_ + " within " +
                                  std::to_string(kPrintHandOverSeconds) + " seconds: not printed");
            return false;
        case CupsSubmit::NotWaited:
            logEvent("print", "cups queue " + queue_ + " not waited for " + path_ + ": the program is ending");
            return false;
        }
        return false;
    }

    // Does nothing after finish or an earlier abort, so the destructor can rely on it.
    void abort() override
    {
        if (fd_ < 0)
            return;
        if (cr_)
            cairo_destroy(cr_);
        cr_ = nullptr;
        // Finishing may still write, so the descriptor is closed only afterwards.
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
        logEvent("print", "document \"" + name_ + "\" aborted");
    }

private:
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* job = static_cast<PdfJob*>(closure);
        if (job->fd_ >= 0 && !writeAll(job->fd_, reinterpret_cast<const char*>(data), length)) {
            job->writeFailed_ = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    int fd_;
    std::string path_;
    std::string name_;
    std::string queue_;
    PrinterGeometry page_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool inPage_ = false;
    bool writeFailed_ = false;
    int pages_ = 0;
};

} // namespace

PdfPrinter::PdfPrinter(std::string folder, std::string queue, PrinterGeometry geometry)
    : folder_(std::move(folder)), queue_(std::move(queue)), geometry_(geometry)
{
}

std::string PdfPrinter::deviceName() const
{
    return queue_.empty() ? std::string("PDF") : queue_;
}

std::unique_ptr<PrintJob> PdfPrinter::startDocument(const std::string& name, const PrinterGeometry& page)
{
    std::error_code ec;
    // An error here is not looked at: without the folder, createUniqueFile fails and that is
    // logged.
    std::filesystem::create_directories(folder_, ec);
    std::string path;
    const int fd = createUniqueFile(folder_, printFileStem(name), path);
    if (fd < 0) {
        logEvent("print", "no file for document \"" + name + "\" in " + folder_);
        return nullptr;
    }
    auto job = std::make_unique<PdfJob>(fd, path, name, queue_, page);
    if (!job->isGood()) {
        // The job already owns the new file, and abort closes and removes it.
        job->abort();
        return nullptr;
    }
    return job;
}

// "My  report: 3" becomes "My_report_3": a run of other characters only sets gap, and the "_" is
// written once a kept character follows.
std::string printFileStem(std::string_view documentName)
{
    std::string stem;
    bool gap = false;
    for (char c : documentName) {
        if (isNameCharacter(c)) {
            if (gap && !stem.empty())
                stem += '_';
            gap = false;
            stem += c;
        } else {
            gap = true;
        }
        if (stem.size() >= kMaxStem)
            break;
    }
    // One step can add two characters: 39 plus "_" and a letter make 41. The cut to 40 then ends
    // in "_", which the next loop removes.
    stem.resize(std::min(stem.size(), kMaxStem));
    while (!stem.empty() && stem.back() == '_')
        stem.pop_back();
    while (!stem.empty() && stem.front() == '_')
        stem.erase(stem.begin());
    return stem.empty() ? std::string("print") : stem;
}

} // namespace host
