// Printing a memory canvas on the default printer: the fit to the page, the
// pages and bands driven by the page link, the block the printer gets, and
// the failures, on the recording printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <string>
#include <vector>

#include "host/print/printer_dc.h"
#include "host/print/recording_printer.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "omprint.h"
#include "omuitest.h"
#include "tests/host/temp_folder.h"
#include "tests/support/shell_output.h"

namespace {

// A page area of 4800 x 6600 pixels at offsets 150, 150.
host::PrinterGeometry tallPage()
{
    host::PrinterGeometry g;
    g.physicalWidth = 5400;
    g.physicalHeight = 7200;
    g.printableWidth = 5100;
    g.printableHeight = 6900;
    return g;
}

// What a page link does when it fires: count, and on a given call finish the
// page or reset the options.
struct LinkScript {
    int calls = 0;
    int finishOnCall = 0;  // 0: never; -1: every call
    int resetOnCall = 0;
};

void pageLink(OMLinkArgument argument)
{
    auto* script = reinterpret_cast<LinkScript*>(argument);
    ++script->calls;
    if (script->finishOnCall == -1 || script->finishOnCall == script->calls)
        OMPrint::finishPage();
    if (script->resetOnCall == script->calls)
        OMPrint::resetOptions();
}

// A canvas that is not a memory canvas by its class name.
class OtherCanvas : public OMMemCanvas {
public:
    OtherCanvas() : OMMemCanvas(4, 4, 8) {}
    const char* className() const override { return "OMOtherCanvas"; }
};

class OMPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = host::settings();
        useSettings({});
        world = std::make_unique<uitest::HeadlessWorld>();
        app = std::make_unique<OMApp>(0, OMRect(0, 0, 640, 480), 8);
        recorder = usePrinter(tallPage());
    }
    void TearDown() override
    {
        OMPrint::setOptions(nullptr, 1);
        app.reset();
        world.reset();
        host::resetPrinter();
        host::useSettings(saved);
    }

    void useSettings(std::map<std::string, std::string> pairs)
    {
        if (!pairs.count("windows"))
            pairs["windows"] = (dir / "windows").string();
        host::useSettings(host::Settings::fromPairs(pairs));
    }
    host::RecordingPrinter* usePrinter(const host::PrinterGeometry& geometry)
    {
        auto printer = std::make_unique<host::RecordingPrinter>("Recorder", geometry);
        host::RecordingPrinter* raw = printer.get();
        host::usePrinter(std::move(printer));
        return raw;
    }
    const std::vector<host::RecordedDocument>& documents() const { return recorder->documents(); }

    host::Settings saved;
    hosttest::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    std::unique_ptr<uitest::HeadlessWorld> world;
    std::unique_ptr<OMApp> app;
    host::RecordingPrinter* recorder = nullptr;
};

TEST_F(OMPrintTest, FitsThePictureToThePageAreaKeepingItsProportions)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t printedWidth;
        int32_t printedHeight;
    };
    const Case cases[] = {
        {640, 480, 4800, 3600},
        {480, 640, 4800, 6400},
        {100, 1000, 660, 6600},
        {48, 66, 4800, 6600},
        {3, 7, 2828, 6600},
    };
    for (const Case& c : cases) {
        OMMemCanvas canvas(c.width, c.height, 8);
        EXPECT_EQ(OMPrint::print(&canvas, "fit"), 0);
        const host::RecordedDocument& doc = documents().back();
        ASSERT_EQ(doc.pages.size(), 1u);
        ASSERT_EQ(doc.pages[0].blocks.size(), 1u);
        const host::RecordedBlock& b = doc.pages[0].blocks[0];
        EXPECT_EQ(b.x, 150);
        EXPECT_EQ(b.y, 150);
        EXPECT_EQ(b.width, c.printedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(b.height, c.printedHeight) << c.width << " x " << c.height;
        EXPECT_EQ(b.sourceX, 0);
        EXPECT_EQ(b.sourceY, 0);
        EXPECT_EQ(b.sourceWidth, c.width);
        EXPECT_EQ(b.sourceHeight, c.height);
        EXPECT_TRUE(doc.pages[0].ended);
        EXPECT_TRUE(doc.finished);
    }
}

TEST_F(OMPrintTest, ThePageLinkDrivesPagesAndBands)
{
    struct Case {
        const char* what;
        uint32_t mode;
        bool link;
        LinkScript script;
        std::vector<std::vector<int32_t>> bandTops;  // per page
        int linkCalls;
    };
    const Case cases[] = {
        {"mode 0", 0, false, {}, {{150}}, 0},
        {"mode 1", 1, true, {}, {{150}}, 0},
        {"three pages without a link", 3, false, {}, {{150}, {150}, {150}}, 0},
        {"three pages, fired between them", 3, true, {}, {{150}, {150}, {150}}, 2},
        {"bands: finished after the first", 0x101, true, {0, 1, 0}, {{150}}, 1},
        {"bands: finished after the second", 0x101, true, {0, 2, 0}, {{150, 3750}}, 2},
        {"bands on three pages", 0x103, true, {0, -1, 0}, {{150}, {150}, {150}}, 5},
        {"bands: reset after the first", 0x103, true, {0, 0, 1}, {{150}}, 1},
        {"pages: reset between them", 3, true, {0, 0, 1}, {{150}}, 1},
        // Never finished: the bands stop at the page's height.
        {"bands never finished", 0x101, true, {}, {{150, 3750}}, 2},
    };
    for (const Case& c : cases) {
        LinkScript script = c.script;
        const OMFunctionLink link(&pageLink, reinterpret_cast<OMLinkArgument>(&script));
        OMPrint::setOptions(c.link ? &link : nullptr, c.mode);
        OMMemCanvas canvas(640, 480, 8);
        EXPECT_EQ(OMPrint::print(&canvas, c.what), 0) << c.what;
        const host::RecordedDocument& doc = documents().back();
        EXPECT_EQ(doc.name, std::string(c.what).substr(0, 31));
        ASSERT_EQ(doc.pages.size(), c.bandTops.size()) << c.what;
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            std::vector<int32_t> tops;
            for (const host::RecordedBlock& b : doc.pages[p].blocks)
                tops.push_back(b.y);
            EXPECT_EQ(tops, c.bandTops[p]) << c.what << ", page " << p;
            EXPECT_TRUE(doc.pages[p].ended) << c.what;
        }
        EXPECT_EQ(script.calls, c.linkCalls) << c.what;

        // Every document sets the page mode back to 1; the link stays.
        script.calls = 0;
        EXPECT_EQ(OMPrint::print(&canvas, "again"), 0);
        EXPECT_EQ(documents().back().pages.size(), 1u) << c.what;
        EXPECT_EQ(documents().back().pages[0].blocks.size(), 1u) << c.what;
        EXPECT_EQ(script.calls, 0) << c.what;
        OMPrint::setOptions(nullptr, 1);
    }
}

TEST_F(OMPrintTest, TheBlockHoldsTheRowsBottomUpIn8Or24Bits)
{
    struct Case {
        int depth;
        uint32_t pixels[2][3];       // as the canvas holds them, top row first
        uint8_t printed[2][3][3];    // blue, green, red per pixel (8 bits: index in [0])
    };
    const Case cases[] = {
        {8, {{1, 2, 3}, {250, 251, 252}}, {{{1}, {2}, {3}}, {{250}, {251}, {252}}}},
        {16,
         {{0x7FFF, 0x0000, 0x0421}, {0x7C00, 0x03E0, 0x001F}},
         {{{255, 255, 255}, {0, 0, 0}, {15, 15, 15}}, {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}}},
        {16,
         {{0x0001, 0x0020, 0x0400}, {0x5294, 0x4210, 0x0C63}},
         {{{15, 0, 0}, {0, 15, 0}, {0, 0, 15}}, {{167, 167, 167}, {135, 135, 135}, {31, 31, 31}}}},
        {24,
         {{0x112233, 0xFFFFFF, 0x000000}, {0x0000FF, 0x00FF00, 0xFF0000}},
         {{{0x33, 0x22, 0x11}, {255, 255, 255}, {0, 0, 0}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}}},
        {32,
         {{0xAA112233, 0xFFFFFFFF, 0x00000000}, {0x000000FF, 0x0000FF00, 0x00FF0000}},
         {{{0x33, 0x22, 0x11}, {255, 255, 255}, {0, 0, 0}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        OMMemCanvas canvas(3, 2, c.depth);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                canvas.getPixels().setPixel(x, y, c.pixels[y][x]);
        ASSERT_EQ(OMPrint::print(&canvas, nullptr), 0) << c.depth;
        const host::RecordedBlock& b = documents().back().pages.at(0).blocks.at(0);
        const int printedDepth = c.depth == 8 ? 8 : 24;
        const size_t rowSize = printedDepth == 8 ? 4 : 12;
        EXPECT_EQ(b.header.size, 40u);
        EXPECT_EQ(b.header.width, 3);
        EXPECT_EQ(b.header.height, 2);
        EXPECT_EQ(b.header.planes, 1);
        EXPECT_EQ(b.header.bitCount, printedDepth);
        EXPECT_EQ(b.header.compression, 0u);
        EXPECT_EQ(b.header.sizeImage, rowSize * 2);
        EXPECT_EQ(b.header.xPelsPerMeter, 0);
        EXPECT_EQ(b.header.clrUsed, printedDepth == 8 ? 256u : 0u);
        EXPECT_EQ(b.header.clrImportant, printedDepth == 8 ? 256u : 0u);
        ASSERT_EQ(b.bitsOffset, printedDepth == 8 ? 40u + 1024u : 40u);
        ASSERT_EQ(b.bytes.size(), b.bitsOffset + rowSize * 2);
        for (int y = 0; y < 2; ++y) {
            // The block's first row is the canvas's bottom row.
            const uint8_t* row = b.bytes.data() + b.bitsOffset + size_t(1 - y) * rowSize;
            for (int x = 0; x < 3; ++x) {
                if (printedDepth == 8) {
                    EXPECT_EQ(row[x], c.printed[y][x][0]) << "8 bits " << x << "," << y;
                    continue;
                }
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(row[x * 3 + channel], c.printed[y][x][channel])
                        << c.depth << " bits " << x << "," << y << " channel " << channel;
            }
        }
    }
}

TEST_F(OMPrintTest, An8BitBlockCarriesTheCanvasPalette)
{
    OMMemCanvas canvas(2, 2, 8);
    OMColor colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = OMColor(uint16_t(i << 8), uint16_t((255 - i) << 8), uint16_t(0x8000 | i));
    canvas.setPalette(colors);
    ASSERT_EQ(OMPrint::print(&canvas, "palette"), 0);
    const host::RecordedBlock& b = documents().back().pages.at(0).blocks.at(0);
    OMColor expected[256];
    canvas.getPalette(expected);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = b.bytes.data() + 40 + i * 4;
        EXPECT_EQ(entry[0], expected[i].getBlue() >> 8) << i;
        EXPECT_EQ(entry[1], expected[i].getGreen() >> 8) << i;
        EXPECT_EQ(entry[2], expected[i].getRed() >> 8) << i;
        EXPECT_EQ(entry[3], 0) << i;
    }
    EXPECT_EQ(b.bytes[40 + 100 * 4 + 2], 100);
}

TEST_F(OMPrintTest, TheDocumentNameIsCutTo31Characters)
{
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, ""},
        {"", ""},
        {"Bramblewick", "Bramblewick"},
        {"0123456789012345678901234567890", "0123456789012345678901234567890"},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
    };
    OMMemCanvas canvas(8, 8, 8);
    for (const auto& [name, expected] : cases) {
        ASSERT_EQ(OMPrint::print(&canvas, name), 0);
        EXPECT_EQ(documents().back().name, expected);
    }
}

TEST_F(OMPrintTest, NothingPrintedReturns1)
{
    OMMemCanvas canvas(64, 48, 8);
    OMMemCanvas empty(0, 0, 8);
    OtherCanvas other;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        OMCanvas* canvas;
        size_t documents;  // documents the printer saw
    };
    const Case cases[] = {
        {"no canvas", [] {}, nullptr, 0},
        {"not a memory canvas", [] {}, &other, 0},
        {"a canvas of size 0", [] {}, &empty, 0},
        {"no printer",
         [this] {
             host::usePrinter(nullptr);
             recorder = nullptr;
         },
         &canvas, 0},
        {"a printer entry the profile cannot hold",
         [this] {
             std::ofstream(dir / "plain") << "";
             useSettings({{"windows", (dir / "plain" / "windows").string()}});
         },
         &canvas, 0},
        {"no page area",
         [this] {
             host::PrinterGeometry g;
             g.printableWidth = 300;
             recorder = usePrinter(g);
         },
         &canvas, 0},
        {"a document that cannot start", [this] { recorder->faults().startDocument = true; }, &canvas, 0},
        {"the only page cannot start", [this] { recorder->faults().startPage = 0; }, &canvas, 1},
    };
    for (const Case& c : cases) {
        recorder = usePrinter(tallPage());
        useSettings({});
        c.arrange();
        EXPECT_EQ(OMPrint::print(c.canvas, c.what), 1) << c.what;
        EXPECT_EQ(recorder ? recorder->documents().size() : 0u, c.documents) << c.what;
    }
}

TEST_F(OMPrintTest, ADocumentThatCannotStartSetsThePageModeBackTo1)
{
    OMMemCanvas canvas(64, 48, 8);
    OMPrint::setOptions(nullptr, 3);
    recorder->faults().startDocument = true;
    EXPECT_EQ(OMPrint::print(&canvas, "refused"), 1);
    EXPECT_TRUE(documents().empty());
    recorder->faults().startDocument = false;
    EXPECT_EQ(OMPrint::print(&canvas, "next"), 0);
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents().back().pages.size(), 1u);
}

TEST_F(OMPrintTest, AJobReturnsTheErrorsOfAllItsPages)
{
    OMMemCanvas canvas(64, 48, 8);
    // The first page's transfer fails, the second page prints.
    recorder->faults().drawBlock = 0;
    OMPrint::setOptions(nullptr, 2);
    EXPECT_EQ(OMPrint::print(&canvas, "two pages"), int(host::ERROR_WRITE_FAULT));
    ASSERT_EQ(documents().back().pages.size(), 2u);
    EXPECT_TRUE(documents().back().pages[0].blocks.empty());
    EXPECT_EQ(documents().back().pages[1].blocks.size(), 1u);

    // A failed band stops the page's later bands; their links still fire.
    LinkScript script;
    const OMFunctionLink link(&pageLink, reinterpret_cast<OMLinkArgument>(&script));
    recorder->faults().drawBlock = 2;
    OMPrint::setOptions(&link, 0x102);
    EXPECT_EQ(OMPrint::print(&canvas, "bands"), int(host::ERROR_WRITE_FAULT));
    ASSERT_EQ(documents().back().pages.size(), 2u);
    EXPECT_TRUE(documents().back().pages[0].blocks.empty());
    EXPECT_EQ(documents().back().pages[1].blocks.size(), 2u);
    EXPECT_EQ(script.calls, 5);

    // A page that cannot start is skipped and counted (this job's second).
    recorder->faults().drawBlock = -1;
    recorder->faults().startPage = 5;
    OMPrint::setOptions(nullptr, 3);
    EXPECT_EQ(OMPrint::print(&canvas, "three pages"), 1);
    EXPECT_EQ(documents().back().pages.size(), 2u);
    EXPECT_TRUE(documents().back().finished);
}

TEST_F(OMPrintTest, TheCursorIsHiddenForTheWholeJob)
{
    static bool hiddenInLink = false;
    const OMFunctionLink link([](OMLinkArgument) { hiddenInLink = OMCursor::isHidden(); }, 0);
    OMPrint::setOptions(&link, 2);
    OMMemCanvas canvas(8, 8, 8);
    OMCursor::hideCursor();
    EXPECT_EQ(OMPrint::print(&canvas, "cursor"), 0);
    EXPECT_TRUE(hiddenInLink);
    EXPECT_FALSE(OMCursor::isHidden());
    OMCursor::hideCursor();
    EXPECT_EQ(OMPrint::print(nullptr, "cursor"), 1);
    EXPECT_FALSE(OMCursor::isHidden());
}

TEST_F(OMPrintTest, PrintsOnePdfPageOnThePdfPrinter)
{
    const std::filesystem::path out = dir / "out";
    useSettings({{"printer", "pdf"}, {"print-dir", out.string()}});
    host::resetPrinter();
    OMMemCanvas canvas(640, 480, 16);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            canvas.getPixels().setPixel(x, y, x < 320 ? 0x7C00 : (y < 240 ? 0x001F : 0x7FFF));
    ASSERT_EQ(OMPrint::print(&canvas, "Bramblewick"), 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files, std::vector<std::string>{"Bramblewick.pdf"});
    const std::string info = testsupport::shellOutput("pdfinfo '" + (out / files[0]).string() + "' 2>&1").out;
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +1\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPage size: +612 x 792 pts"))) << info;
}

} // namespace
