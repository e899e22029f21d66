// The printer: the default printer from the host settings, the device and
// its brackets, the PDF back-end and the CUPS submission.
#include "host/print/printer_dc.h"

#include "host/print/cups_submit.h"
#include "host/print/pdf_printer.h"
#include "host/print/recording_printer.h"
#include "host/system/eventlog.h"
#include "host/system/ini.h"
#include "host/system/settings.h"

#include "temp_folder.h"
#include "tests/support/shell_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <vector>

namespace {

using hosttest::readText;
using hosttest::ScopedEnv;
using hosttest::TempFolder;
using hosttest::writeText;

// A packed 8-bit bottom-up block: header, 256 colours, rows of the given
// indices (top row first in the argument).
std::vector<uint8_t> makeBlock8(int32_t width, const std::vector<std::vector<uint8_t>>& rows,
                                const std::vector<host::RgbQuad>& colors)
{
    const int32_t height = int32_t(rows.size());
    const int32_t pitch = host::PixelBuffer::rowPitch(width, 8);
    // The pixels start at 40 + 256 * 4 = 1064. The vector starts zeroed, so colours not given are
    // black and padding bytes at the end of a row are 0.
    std::vector<uint8_t> block(40 + 1024 + size_t(pitch) * size_t(height));
    host::DibHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = 8;
    h.sizeImage = uint32_t(pitch * height);
    h.clrUsed = h.clrImportant = 256;
    h.write(block.data());
    // A colour entry is four bytes in the order blue, green, red and a zero. Pass at most 256
    // colours, as more would run into the pixels.
    for (size_t i = 0; i < colors.size(); ++i) {
        block[40 + i * 4] = colors[i].blue;
        block[40 + i * 4 + 1] = colors[i].green;
        block[40 + i * 4 + 2] = colors[i].red;
    }
    for (int32_t y = 0; y < height; ++y) {
        // The top row goes last in memory: with 100 rows, row 0 lands at position 99 and row 99
        // directly after the colours. Each given row must hold at least width indices.
        uint8_t* row = block.data() + 40 + 1024 + size_t(height - 1 - y) * size_t(pitch);
        for (int32_t x = 0; x < width; ++x)
            row[x] = rows[size_t(y)][size_t(x)];
    }
    return block;
}

// Gives each test its own folder, event log and settings, and puts the process-wide state back
// afterwards. Settings, printer and log are global to the host, so a test that changed them
// without this fixture would leak into the next one.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy, taken before any test body can replace the settings; TearDown() hands it back.
        saved = host::settings();
        host::openEventLog(tmp / "events.log");
    }
    void TearDown() override
    {
        // The printer goes first, while the log and the settings of the test are still in place.
        host::resetPrinter();
        host::openEventLog("");
        host::useSettings(saved);
    }

    // The given settings, with a Windows folder of this test's own.
    void useSettings(std::map<std::string, std::string> pairs)
    {
        pairs["windows"] = tmp / "windows";
        host::useSettings(host::Settings::fromPairs(pairs));
        // The reset comes after the new settings, so that the next request is answered from them
        // and not by a printer an earlier call put in place.
        host::resetPrinter();
    }
    // Installs a printer that keeps what it is sent, and returns a borrowed pointer to it.
    // Ownership passes to the host, so the pointer is for use only until the printer is reset or
    // replaced.
    host::RecordingPrinter* useRecorder(host::PrinterGeometry geometry = {})
    {
        // Must come before usePrinter(), because useSettings() resets the printer and would
        // discard the recorder.
        useSettings({});
        auto recorder = std::make_unique<host::RecordingPrinter>("Recorder", geometry);
        host::RecordingPrinter* raw = recorder.get();
        host::usePrinter(std::move(recorder));
        return raw;
    }
    // Asks for the default printer's device without a dialog. A failed request gives null, so
    // callers check the result before they use it.
    std::unique_ptr<host::PrinterDC> defaultDevice()
    {
        host::PrintDlgRecord pd;
        pd.flags = host::PD_RETURNDEFAULT | host::PD_RETURNDC;
        if (!host::printDlg(pd))
            return nullptr;
        return std::move(pd.dc);
    }
    std::string events() const { return readText(tmp / "events.log"); }

    TempFolder tmp;
    host::Settings saved;
};

TEST_F(PrinterTest, WithoutAPrinterSettingEveryRequestFailsAndIsLogged)
{
    // No setting, an empty one, an unknown kind, and queue names that are empty or hold a space or
    // a comma. A comma would also split the profile entry, which has the form name,driver,port.
    const std::map<std::string, std::string> cases[] = {
        {},
        {{"printer", ""}},
        {{"printer", "lpr"}},
        {{"printer", "cups:"}},
        {{"printer", "cups:two words"}},
        {{"printer", "cups:a,b"}},
    };
    for (const auto& pairs : cases) {
        useSettings(pairs);
        host::PrintDlgRecord pd;
        pd.flags = host::PD_RETURNDEFAULT | host::PD_RETURNDC;
        EXPECT_FALSE(host::printDlg(pd));
        EXPECT_EQ(pd.dc, nullptr);
        EXPECT_EQ(pd.devMode, nullptr);
        // Naming a printer directly is no way round the setting: with none configured, "PDF" is
        // refused as well.
        EXPECT_EQ(host::createPrinterDC("qvprint", "PDF", "PRN:", nullptr), nullptr);
    }
    // The log gathers the lines of all cases, so it is read once after the loop.
    const std::string log = events();
    EXPECT_NE(log.find("print default-printer request failed: no printer (host setting printer not set)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("print the host setting printer=\"lpr\" names no printer"), std::string::npos) << log;
    EXPECT_NE(log.find("no printer (host setting printer \"cups:a,b\")"), std::string::npos) << log;
}

TEST_F(PrinterTest, TheDefaultPrinterRequestKeepsTheProfileEntryInStep)
{
    useSettings({{"printer", "pdf"}, {"print-dir", tmp / "out"}});
    host::PrintDlgRecord pd;
    // Without PD_RETURNDC the request fills in the names and the device mode but makes no device,
    // hence the null dc below.
    pd.flags = host::PD_RETURNDEFAULT;
    ASSERT_TRUE(host::printDlg(pd));
    EXPECT_EQ(pd.dc, nullptr);
    ASSERT_NE(pd.devMode, nullptr);
    EXPECT_EQ(pd.devMode->deviceName, "PDF");
    EXPECT_EQ(pd.deviceName, "PDF");
    EXPECT_EQ(pd.driverName, "qvprint");
    EXPECT_EQ(pd.portName, "PRN:");
    char entry[80];
    // The fallback ",,," would come back if the entry were missing, so a match proves that the
    // request itself wrote it.
    host::getProfileString("windows", "device", ",,,", entry, sizeof entry);
    EXPECT_STREQ(entry, "PDF,qvprint,PRN:");

    // Another setting, another entry; a request that is not for the default
    // printer would need a dialog.
    useSettings({{"printer", "cups:Office_2"}, {"print-dir", tmp / "out"}});
    // The same record is used again with the first answer still in it; the request must succeed
    // all the same.
    ASSERT_TRUE(host::printDlg(pd));
    host::getProfileString("windows", "device", ",,,", entry, sizeof entry);
    EXPECT_STREQ(entry, "Office_2,qvprint,PRN:");
    host::PrintDlgRecord dialog;
    EXPECT_FALSE(host::printDlg(dialog));

    // The device name is matched without regard to case. Only the printer now set can be opened,
    // so "PDF" fails here although it was valid under the earlier settings, and a null name is
    // refused.
    EXPECT_NE(host::createPrinterDC("qvprint", "office_2", "PRN:", nullptr), nullptr);
    EXPECT_EQ(host::createPrinterDC("qvprint", "PDF", "PRN:", nullptr), nullptr);
    EXPECT_EQ(host::createPrinterDC("qvprint", nullptr, "PRN:", nullptr), nullptr);
}

TEST_F(PrinterTest, TheDeviceReportsItsPageInBothOrientations)
{
    useRecorder();
    host::DeviceMode landscape;
    landscape.orientation = host::DMORIENT_LANDSCAPE;
    const auto portrait = host::createPrinterDC("qvprint", "Recorder", "PRN:", nullptr);
    const auto turned = host::createPrinterDC("qvprint", "Recorder", "PRN:", &landscape);
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(turned, nullptr);
    struct Row {
        int index;
        int portrait;
        int landscape;
    };
    // The pixel sizes follow from 600 dpi: 4800 / 600 is 8 inches or 203.2 mm, reported as 203,
    // and 6300 / 600 is 10.5 inches or 266.7 mm, cut to 266. The physical page adds a margin of
    // 150 on both sides: 4800 + 300 = 5100 and 6300 + 300 = 6600. Landscape swaps width and
    // height, while the equal margins stay.
    const Row rows[] = {
        {host::TECHNOLOGY, host::DT_RASPRINTER, host::DT_RASPRINTER},
        {host::HORZRES, 4800, 6300},
        {host::VERTRES, 6300, 4800},
        {host::HORZSIZE, 203, 266},
        {host::VERTSIZE, 266, 203},
        {host::LOGPIXELSX, 600, 600},
        {host::LOGPIXELSY, 600, 600},
        {host::PHYSICALWIDTH, 5100, 6600},
        {host::PHYSICALHEIGHT, 6600, 5100},
        {host::PHYSICALOFFSETX, 150, 150},
        {host::PHYSICALOFFSETY, 150, 150},
        {host::SIZEPALETTE, 0, 0},
        {host::BITSPIXEL, 24, 24},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(portrait->getDeviceCaps(r.index), r.portrait) << r.index;
        EXPECT_EQ(turned->getDeviceCaps(r.index), r.landscape) << r.index;
    }
    // No palette flag, in step with the SIZEPALETTE of 0 above.
    const int raster = portrait->getDeviceCaps(host::RASTERCAPS);
    EXPECT_TRUE(raster & host::RC_BITMAP64);
    EXPECT_TRUE(raster & host::RC_STRETCHDIB);
    EXPECT_FALSE(raster & host::RC_PALETTE);
}

TEST_F(PrinterTest, TheDeviceReportsTheBackEndsOwnPage)
{
    // Values that differ from the defaults, so that a device which answered from fixed numbers
    // would fail.
    host::PrinterGeometry page;
    page.dpiX = page.dpiY = 300;
    page.printableWidth = 2400;
    page.printableHeight = 3200;
    page.rasterCaps = host::RC_BITBLT | host::RC_STRETCHDIB;
    useRecorder(page);
    host::DeviceMode landscape;
    landscape.orientation = host::DMORIENT_LANDSCAPE;
    // Both entries are cast to one type because a braced list with a bare nullptr and a pointer
    // has no common type to deduce.
    for (const host::DeviceMode* mode : {static_cast<const host::DeviceMode*>(nullptr),
                                         static_cast<const host::DeviceMode*>(&landscape)}) {
        const auto dc = host::createPrinterDC("qvprint", "Recorder", "PRN:", mode);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->getDeviceCaps(host::RASTERCAPS), host::RC_BITBLT | host::RC_STRETCHDIB);
        EXPECT_EQ(dc->getDeviceCaps(host::LOGPIXELSY), 300);
        // Turning the page swaps the printable sides, so the width becomes the back-end's height
        // of 3200.
        EXPECT_EQ(dc->getDeviceCaps(host::HORZRES), mode ? 3200 : 2400);
    }
}

TEST_F(PrinterTest, DocumentsAndPagesAreBracketed)
{
    host::RecordingPrinter* recorder = useRecorder();
    const std::vector<uint8_t> block = makeBlock8(2, {{1, 2}}, {{}, {0, 0, 255, 0}, {255, 0, 0, 0}});
    auto dc = defaultDevice();
    ASSERT_NE(dc, nullptr);
    // Draws the 2 by 1 block into a 20 by 10 rectangle. The result is the number of source rows
    // taken, 1 on success, or GDI_ERROR.
    const auto draw = [&] {
        return dc->stretchDIBits(0, 0, 20, 10, 0, 0, 2, 1, block.data(), block.size(), host::DIB_RGB_COLORS,
                                 host::SRCCOPY);
    };
    // Calls out of order fail and leave the device usable: no page or end without a document, no
    // second document inside the first, no drawing or page end before a page is started, no page
    // within a page.
    EXPECT_LE(dc->startPage(), 0);
    EXPECT_LE(dc->endDoc(), 0);
    host::DocInfo info;
    info.docName = "first";
    ASSERT_GT(dc->startDoc(info), 0);
    EXPECT_LE(dc->startDoc(info), 0);
    EXPECT_EQ(draw(), host::GDI_ERROR);
    EXPECT_EQ(dc->getLastError(), host::ERROR_INVALID_PARAMETER);
    EXPECT_LE(dc->endPage(), 0);
    ASSERT_GT(dc->startPage(), 0);
    EXPECT_LE(dc->startPage(), 0);
    EXPECT_EQ(draw(), 1);
    EXPECT_GT(dc->endPage(), 0);
    EXPECT_GT(dc->endDoc(), 0);

    // A device that goes away with its document open drops the document.
    info.docName = "second";
    ASSERT_GT(dc->startDoc(info), 0);
    ASSERT_GT(dc->startPage(), 0);
    // The page is still open too. The recorder outlives the device, since the host owns it, so it
    // can be examined afterwards.
    dc.reset();

    // Two and not three: the startDoc() refused inside the first document left no record.
    ASSERT_EQ(recorder->documents().size(), 2u);
    const host::RecordedDocument& first = recorder->documents()[0];
    EXPECT_EQ(first.name, "first");
    EXPECT_TRUE(first.finished);
    ASSERT_EQ(first.pages.size(), 1u);
    EXPECT_TRUE(first.pages[0].ended);
    // One block only, from the draw inside the page; the refused one never reached the back-end.
    ASSERT_EQ(first.pages[0].blocks.size(), 1u);
    const host::RecordedBlock& b = first.pages[0].blocks[0];
    // The destination width, not the source width of 2. The block itself arrives unscaled and byte
    // for byte, with its header and colours, and the pixels begin at 1064.
    EXPECT_EQ(b.width, 20);
    EXPECT_EQ(b.header.bitCount, 8);
    EXPECT_EQ(b.bytes, block);
    EXPECT_EQ(b.bitsOffset, 40u + 1024u);
    EXPECT_TRUE(recorder->documents()[1].aborted);
    EXPECT_FALSE(recorder->documents()[1].finished);
}

TEST_F(PrinterTest, TransfersCheckTheirArgumentsAndTheBlock)
{
    host::RecordingPrinter* recorder = useRecorder();
    std::vector<std::vector<uint8_t>> rows(100, std::vector<uint8_t>(4, 0));
    const std::vector<uint8_t> block = makeBlock8(4, rows, {});
    auto dc = defaultDevice();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(dc->startDoc(host::DocInfo{}), 0);
    ASSERT_GT(dc->startPage(), 0);
    // One transfer and its outcome. The field sourceTop is the first source row counted from the
    // top, as the back-end should receive it; it is not looked at when an error is expected.
    struct Case {
        const char* what;
        int32_t width;
        int32_t sy;
        int32_t sh;
        size_t size;
        uint32_t usage;
        uint32_t rop;
        int expected;
        int32_t sourceTop;
    };
    // For a bottom-up block of 100 rows the top is 100 - sy - sh: rows 10 to 29 from the bottom
    // give 100 - 10 - 20 = 70. The size cases stop one byte short of the last row and right after
    // the header, so the length must be checked before any pixel is read.
    const Case cases[] = {
        {"whole block", 40, 0, 100, block.size(), host::DIB_RGB_COLORS, host::SRCCOPY, 100, 0},
        // sy counts from the bottom row of a bottom-up block.
        {"rows 10 to 29 from the bottom", 40, 10, 20, block.size(), host::DIB_RGB_COLORS, host::SRCCOPY, 20, 70},
        {"a row short", 40, 0, 100, block.size() - 1, host::DIB_RGB_COLORS, host::SRCCOPY, host::GDI_ERROR, 0},
        {"header only", 40, 0, 100, 40, host::DIB_RGB_COLORS, host::SRCCOPY, host::GDI_ERROR, 0},
        {"palette indices", 40, 0, 100, block.size(), host::DIB_PAL_COLORS, host::SRCCOPY, host::GDI_ERROR, 0},
        {"another operation", 40, 0, 100, block.size(), host::DIB_RGB_COLORS, host::SRCAND, host::GDI_ERROR, 0},
        {"no width", 0, 0, 100, block.size(), host::DIB_RGB_COLORS, host::SRCCOPY, host::GDI_ERROR, 0},
    };
    // Counts the transfers that should have reached the back-end. A refused one must leave the
    // number as it was, and an accepted one raises it by exactly one.
    size_t recorded = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(dc->stretchDIBits(10, 20, c.width, 30, 0, c.sy, 4, c.sh, block.data(), c.size, c.usage, c.rop),
                  c.expected)
            << c.what;
        const auto& blocks = recorder->documents().back().pages.back().blocks;
        if (c.expected == host::GDI_ERROR) {
            EXPECT_EQ(blocks.size(), recorded) << c.what;
            continue;
        }
        ASSERT_EQ(blocks.size(), ++recorded) << c.what;
        EXPECT_EQ(blocks.back().sourceY, c.sourceTop) << c.what;
        EXPECT_EQ(blocks.back().sourceHeight, c.sh) << c.what;
        EXPECT_EQ(blocks.back().x, 10) << c.what;
        EXPECT_EQ(blocks.back().y, 20) << c.what;
    }

    // A back-end that fails a transfer reports it.
    recorder->faults().drawBlock = 2;
    EXPECT_EQ(dc->stretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, block.data(), block.size(), host::DIB_RGB_COLORS,
                                host::SRCCOPY),
              host::GDI_ERROR);
    // A fault in the back-end has its own code, unlike the ERROR_INVALID_PARAMETER set for a call
    // made at the wrong time.
    EXPECT_EQ(dc->getLastError(), host::ERROR_WRITE_FAULT);
}

TEST_F(PrinterTest, FileNamesKeepOnlySafeCharacters)
{
    // A run of other characters becomes one underscore and is dropped at either end: "$(rm -rf ~)"
    // loses "$(" and " ~)" and keeps "rm_-rf". Dots count among them, so no path or extension gets
    // through, while hyphens stay even at the ends. If nothing is left the stem is "print", and a
    // long name is cut to 40 characters.
    const std::pair<std::string, std::string> cases[] = {
        {"", "print"},
        {"Bramblewick", "Bramblewick"},
        {"My picture", "My_picture"},
        {"../../etc/passwd", "etc_passwd"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"  --x--  ", "--x--"},
        {"\xC3\xA9t\xC3\xA9", "t"},
        {"$(rm -rf ~)", "rm_-rf"},
        {"///", "print"},
        {std::string(60, 'q'), std::string(40, 'q')},
    };
    for (const auto& [name, stem] : cases)
        EXPECT_EQ(host::printFileStem(name), stem) << name;
}

TEST_F(PrinterTest, APdfPrinterWritesOneFileAtThePageSizePerDocument)
{
    const std::string out = tmp / "print out";
    useSettings({{"printer", "pdf"}, {"print-dir", out}});
    const std::vector<uint8_t> block = makeBlock8(4, {{1, 1, 2, 2}, {2, 2, 1, 1}}, {{}, {0, 0, 255, 0}, {255, 0, 0, 0}});
    // Two documents of the same name from two devices, so that the second has to find a free file
    // name.
    for (int i = 0; i < 2; ++i) {
        auto dc = defaultDevice();
        ASSERT_NE(dc, nullptr);
        host::DocInfo info;
        info.docName = "Bramblewick's picture/1";
        ASSERT_GT(dc->startDoc(info), 0);
        ASSERT_GT(dc->startPage(), 0);
        EXPECT_EQ(dc->stretchDIBits(150, 150, 4500, 2250, 0, 0, 4, 2, block.data(), block.size(),
                                    host::DIB_RGB_COLORS, host::SRCCOPY),
                  2);
        ASSERT_GT(dc->endPage(), 0);
        ASSERT_GT(dc->endDoc(), 0);
    }
    // The apostrophe, the space and the slash each turn into an underscore. The slash must not
    // make a subfolder, and the repeat gets "-2" before the extension.
    const std::string first = out + "/Bramblewick_s_picture_1.pdf";
    const std::string second = out + "/Bramblewick_s_picture_1-2.pdf";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    // A child's printed pictures are the user's own.
    for (const std::string& printed : {first, second}) {
        struct stat st;
        ASSERT_EQ(::stat(printed.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << printed;
    }
    // Needs the pdfinfo tool on the machine. Its error output is merged in, so a failed run shows
    // up in the messages below.
    const std::string info = testsupport::shellOutput("pdfinfo '" + first + "' 2>&1").out;
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +1\n"))) << info;
    // A point is 1/72 inch, so 612 x 792 is 8.5 x 11 inches.
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPage size: +612 x 792 pts"))) << info;
    EXPECT_NE(events().find("print document \"Bramblewick's picture/1\" 1 page(s) to " + first), std::string::npos)
        << events();

    // A document without pages, and one dropped, leave no file.
    auto dc = defaultDevice();
    ASSERT_NE(dc, nullptr);
    // An empty name gives the stem "print", which is why the checks below look for print.pdf and
    // print-2.pdf. One device serves both documents in turn.
    ASSERT_GT(dc->startDoc(host::DocInfo{}), 0);
    EXPECT_GT(dc->endDoc(), 0);
    ASSERT_GT(dc->startDoc(host::DocInfo{}), 0);
    ASSERT_GT(dc->startPage(), 0);
    EXPECT_GT(dc->abortDoc(), 0);
    EXPECT_FALSE(std::filesystem::exists(out + "/print.pdf"));
    EXPECT_FALSE(std::filesystem::exists(out + "/print-2.pdf"));
}

TEST_F(PrinterTest, APdfPrinterNeverWritesThroughALinkOrIntoAFileThatExists)
{
    const std::string out = tmp / "out";
    useSettings({{"printer", "pdf"}, {"print-dir", out}});
    std::filesystem::create_directories(out);
    writeText(tmp / "victim", "keep");
    // The link takes the first name the document would get. A writer that followed it would
    // replace the text in victim, so the name has to count as taken and the output moves on to
    // print-2.pdf.
    std::filesystem::create_symlink(tmp / "victim", out + "/print.pdf");
    auto dc = defaultDevice();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(dc->startDoc(host::DocInfo{}), 0);
    ASSERT_GT(dc->startPage(), 0);
    // The page has not been ended here, and ending the document must still succeed.
    ASSERT_GT(dc->endDoc(), 0);
    EXPECT_EQ(readText(tmp / "victim"), "keep");
    EXPECT_TRUE(std::filesystem::exists(out + "/print-2.pdf"));
}

TEST_F(PrinterTest, AFolderThatCannotBeMadeFailsTheDocument)
{
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    writeText(tmp / "file", "");
    useSettings({{"printer", "pdf"}, {"print-dir", tmp / "file/out"}});
    auto dc = defaultDevice();
    ASSERT_NE(dc, nullptr);
    // The failure shows at the start of the document, before anything is drawn. No document is
    // open afterwards, so startPage() fails as well.
    EXPECT_LE(dc->startDoc(host::DocInfo{}), 0);
    EXPECT_EQ(dc->getLastError(), host::ERROR_WRITE_FAULT);
    EXPECT_LE(dc->startPage(), 0);
    EXPECT_NE(events().find("print no file for document \"\" in " + tmp / "file/out"), std::string::npos) << events();
}

TEST_F(PrinterTest, ACupsQueueGetsTheFileThroughLp)
{
    // A stand-in lp that records its arguments, one per line.
    const std::string bin = tmp / "bin";
    const std::string args = tmp / "lp-args";
    // The exit code is read from LP_EXIT on each run and is 0 if unset, which lets the test turn
    // the same script into a queue that refuses.
    writeText(bin + "/lp", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args +
                               "'\nexit ${LP_EXIT:-0}\n");
    ::chmod((bin + "/lp").c_str(), 0755);
    const std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ScopedEnv pathEnv("PATH", path.c_str());

    const std::string out = tmp / "out";
    useSettings({{"printer", "cups:Office-1"}, {"print-dir", out}});
    // Prints one empty page and returns the result of endDoc(), the step that submits the file. A
    // failure before that gives -100.
    const auto printOnce = [&](const char* name) {
        auto dc = defaultDevice();
        if (!dc)
            return -100;
        host::DocInfo info;
        info.docName = name;
        if (dc->startDoc(info) <= 0 || dc->startPage() <= 0 || dc->endPage() <= 0)
            return -100;
        return dc->endDoc();
    };
    EXPECT_GT(printOnce("it's $HOME; `x`\n-t"), 0);
    // The title arrives as one argument with $HOME and the backquotes untouched, so no shell has
    // expanded it. Its line break has become a space, and "--" ends the options before the file
    // path.
    EXPECT_EQ(readText(args), "-d\nOffice-1\n-t\nit's $HOME; `x` -t\n--\n" + out + "/it_s_HOME_x_-t.pdf\n");
    EXPECT_NE(events().find("submitted " + out + "/it_s_HOME_x_-t.pdf to cups queue Office-1"), std::string::npos)
        << events();

    // A queue that refuses the file fails the end of the document.
    ScopedEnv exitEnv("LP_EXIT", "1");
    EXPECT_LE(printOnce("refused"), 0);
    EXPECT_NE(events().find("cups queue Office-1 refused " + out + "/refused.pdf"), std::string::npos) << events();
}

TEST_F(PrinterTest, QueueNamesAreChecked)
{
    // Letters, dots, hyphens and underscores pass, but a name may not begin with a hyphen or a
    // dot. A leading hyphen could be read as an option by a command such as lp. A hyphen at the
    // end is fine.
    const std::pair<const char*, bool> cases[] = {
        {"Office", true},   {"a.b-c_d", true}, {"", false},     {"two words", false},
        {"a,b", false},     {"a/b", false},    {"-x", false},   {"x;y", false},
        {".x", false},      {"x-", true},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(host::isValidQueueName(name), valid) << name;
    // The longest name allowed is 40 characters; 41 is one too many.
    EXPECT_TRUE(host::isValidQueueName(std::string(40, 'q')));
    EXPECT_FALSE(host::isValidQueueName(std::string(41, 'q')));
    // The submission checks the name itself, so a caller that skipped the check still gets
    // Refused.
    EXPECT_EQ(host::submitToCups("bad queue", "title", "/nonexistent"), host::CupsSubmit::Refused);
}

} // namespace
