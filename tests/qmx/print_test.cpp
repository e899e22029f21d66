// Printing the stage on a recording printer: the page the picture is fitted
// to, the picture's header, colours and rows for both buffer kinds, the
// print modes' areas and height limits, the printers and documents that
// print nothing, and F2 in a running program.
#include "animtest.h"
#include "shelltest.h"

#include "animlist.h"
#include "asequtil.h"

#include "host/print/recording_printer.h"

#include <fstream>
#include <string>
#include <vector>

using namespace shelltest;
using namespace animtest;

namespace {

constexpr int16_t kPalette = 500;

struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

Rect placeOf(const host::RecordedBlock& b)
{
    return Rect{b.x, b.y, b.width, b.height};
}

Rect sourceOf(const host::RecordedBlock& b)
{
    return Rect{b.sourceX, b.sourceY, b.sourceWidth, b.sourceHeight};
}

// The colour the block prints at (column, row) of its source part, counted
// from the part's top row.
Rgb printedColour(const host::RecordedBlock& b, int column, int row)
{
    const int32_t pitch = host::PixelBuffer::rowPitch(b.header.width, 8);
    const int32_t y = b.sourceY + row;
    const size_t stored = size_t(b.header.height > 0 ? b.header.height - 1 - y : y);
    const uint8_t index = b.bytes.at(b.bitsOffset + stored * size_t(pitch) + size_t(b.sourceX + column));
    const uint8_t* c = b.bytes.data() + b.colorsOffset + size_t(index) * 4;
    return Rgb{c[2], c[1], c[0]};
}

Rgb paletteColour(int index)
{
    const host::PaletteEntry& e = gPalTable.palPalEntry[index];
    return Rgb{e.red, e.green, e.blue};
}

// What a picture colour drawn on the screen looks like on paper.
Rgb onPaper(int pictureColour)
{
    return paletteColour(gColorTable[pictureColour]);
}

host::PrinterGeometry examplePage(int dpi = 300)
{
    host::PrinterGeometry page;
    page.dpiX = page.dpiY = dpi;
    page.printableWidth = 2400;
    page.printableHeight = 3200;
    return page;
}

// An object of the scene: its index in gObject, where it stands, its cel's
// size and colour.
struct Placed {
    int index;
    int16_t x, y;
    int width, height;
    int colour;
};

class PrintTest : public ShellTest {
protected:
    void TearDown() override
    {
        clearScene();
        ShellTest::TearDown();
    }

    static void clearScene()
    {
        gAnimCount = 0;
        cFreeImages();
        CloseAnim();
        for (ACT& object : gObject)
            object = ACT{};
        host::resetPrinter();
        TermVScreen();
    }

    // A screen of this kind with a palette of plain colours, the objects
    // placed (and drawn; the draw list in the given order), the images
    // loaded padded to imageCount, and a recording printer with this page.
    void open(Buffer kind, const std::vector<Placed>& objects, const host::PrinterGeometry& page = {},
              int imageCount = 0)
    {
        clearScene();
        openScreen(kind);
        std::vector<tools::ContainerResource> resources = {{"QVGB", uint16_t(kPalette), "", qvgb(plainColour)}};
        for (size_t i = 0; i < objects.size(); ++i)
            resources.push_back({"ASEQ", uint16_t(100 + i), "",
                                 block(animation({{0, 0, 0, 0}}, {solid(objects[i].width, objects[i].height,
                                                                         objects[i].colour)}))});
        openData(resources);
        InitAnim();
        SetupPalette(kPalette);
        EraseOffScreen();
        for (size_t i = 0; i < objects.size(); ++i) {
            cLoadImage(int16_t(100 + i));
            ACT& object = gObject[objects[i].index];
            cInitImage(&object, aoList[aoCount - 1], objects[i].x, objects[i].y, 0);
            cAddAnim(&object);
            cDrawAnim(&object);
        }
        while (aoCount < imageCount)
            cLoadImage(0);
        auto recorder = std::make_unique<host::RecordingPrinter>("Recorder", page);
        printer_ = recorder.get();
        host::usePrinter(std::move(recorder));
        QMXTraceCalls().clear();
        forgetLogged();
    }

    const std::vector<host::RecordedDocument>& documents() const { return printer_->documents(); }
    host::RecordingPrinter& printer() const { return *printer_; }

    // The one transfer of the one printed page; fails the test otherwise.
    const host::RecordedBlock* printedBlock() const
    {
        const auto& docs = documents();
        if (docs.size() != 1 || !docs[0].finished || docs[0].pages.size() != 1 || !docs[0].pages[0].ended ||
            docs[0].pages[0].blocks.size() != 1) {
            ADD_FAILURE() << "not one finished document of one page with one transfer";
            return nullptr;
        }
        EXPECT_EQ(docs[0].name, "Print");
        return &docs[0].pages[0].blocks[0];
    }

    // The area xCopy2Printer chose, from the call record.
    static std::optional<Rect> chosenArea()
    {
        for (const std::string& call : QMXTraceCalls()) {
            Rect r{};
            if (std::sscanf(call.c_str(), "xCopy2Printer area %d %d %d %d", &r.x, &r.y, &r.width, &r.height) == 4)
                return r;
        }
        return std::nullopt;
    }

    // The event log's "print part" lines, without their time.
    std::vector<std::string> loggedParts() const
    {
        std::vector<std::string> parts;
        std::ifstream in(logPath());
        for (std::string line; std::getline(in, line);)
            if (const size_t at = line.find(" print part "); at != std::string::npos)
                parts.push_back(line.substr(at + 7));
        return parts;
    }

    // Nothing reached paper: no document, or one dropped without a page
    // on it.
    void expectNothingPrinted() const
    {
        for (const host::RecordedDocument& d : documents()) {
            EXPECT_FALSE(d.finished);
            for (const host::RecordedPage& p : d.pages)
                EXPECT_TRUE(p.blocks.empty());
        }
    }

private:
    host::RecordingPrinter* printer_ = nullptr;
};

const Buffer kBuffers[] = {Buffer::WinGTopDown, Buffer::WinGBottomUp, Buffer::Dib};

TEST_F(PrintTest, TheWholeStageIsFittedToNineTenthsOfThePageAndCentred)
{
    struct Row {
        const char* page;
        host::PrinterGeometry geometry;
        Rect placed;
    };
    const Row rows[] = {
        {"2400 x 3200", examplePage(), {120, 790, 2160, 1620}},
        {"host's default", {}, {240, 1530, 4320, 3240}},
    };
    for (const Row& row : rows) {
        for (Buffer kind : kBuffers) {
            SCOPED_TRACE(std::string(row.page) + ", " + bufferName(kind));
            open(kind, {}, row.geometry);
            DoPrint(kPrintStage);
            const host::RecordedBlock* b = printedBlock();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(placeOf(*b), row.placed);
            EXPECT_EQ(sourceOf(*b), (Rect{0, 0, 640, 480}));
            EXPECT_EQ(documents()[0].page.printableWidth, row.geometry.printableWidth);
            EXPECT_EQ(loggedParts(), std::vector<std::string>{"part 0 area 0 0 640 480"});
        }
    }
}

TEST_F(PrintTest, ThePictureCarriesThePalettesColoursAndStandsUpright)
{
    for (Buffer kind : kBuffers) {
        SCOPED_TRACE(bufferName(kind));
        open(kind, {});
        xSolidBox(FRAME{0, 0, 8, 8}, 0x40);
        xSolidBox(FRAME{632, 472, 640, 480}, 0x41);
        // The background half is not the stage.
        xSolidBox(FRAME{0, 480, 640, 960}, 0x42);
        DoPrint(kPrintStage);
        const host::RecordedBlock* b = printedBlock();
        ASSERT_NE(b, nullptr);
        const bool dib = kind == Buffer::Dib;
        const host::DibHeader& h = b->header;
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, 640);
        EXPECT_EQ(h.height, dib ? 960 : 480);
        EXPECT_EQ(h.planes, 1);
        EXPECT_EQ(h.bitCount, 8);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.sizeImage, uint32_t(640 * h.height));
        EXPECT_EQ(h.xPelsPerMeter, 0);
        EXPECT_EQ(h.yPelsPerMeter, 0);
        EXPECT_EQ(h.clrUsed, 256u);
        // The DIB's own header leaves every colour important (0).
        EXPECT_EQ(h.clrImportant, dib ? 0u : 256u);
        ASSERT_EQ(b->colorsOffset, 40u);
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = b->bytes.data() + 40 + i * 4;
            EXPECT_EQ((Rgb{c[2], c[1], c[0]}), paletteColour(i)) << i;
            EXPECT_EQ(c[3], 0) << i;
        }
        EXPECT_EQ(printedColour(*b, 3, 3), onPaper(0x40));
        EXPECT_EQ(printedColour(*b, 636, 476), onPaper(0x41));
        EXPECT_EQ(printedColour(*b, 320, 479), onPaper(255));
    }
}

TEST_F(PrintTest, AFigureIsHeldToItsHeightLimitWithTheWidthInProportion)
{
    // Object 14 right of the middle: a 99 x 200 area. Fitted to the page it
    // would be 2880 pixels (9 inches) high; mode 3 holds it to 3 inches.
    // The WinG picture is 100 pixels wide, so the width shrinks from 1440,
    // the DIB's from 1425.
    struct Row {
        Buffer kind;
        Rect placed;
        Rect source;
    };
    const Row rows[] = {
        {Buffer::WinGTopDown, {975, 1150, 450, 900}, {0, 0, 100, 200}},
        {Buffer::Dib, {977, 1150, 445, 900}, {400, 100, 99, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(bufferName(row.kind));
        open(row.kind, {{14, 400, 100, 99, 200, 0x30}}, examplePage(300));
        DoPrint(kPrintRightFigure);
        const host::RecordedBlock* b = printedBlock();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(chosenArea(), (Rect{400, 100, 99, 200}));
        EXPECT_EQ(placeOf(*b), row.placed);
        EXPECT_EQ(sourceOf(*b), row.source);
    }
}

// Objects of the figure modes: the eight of the figure on both halves, one
// on the middle, and others that are not part of the figure.
// On the screen 15 lies over 3 and 14 over 2; the figure's order puts 3
// and 2 on top.
const std::vector<Placed> kFigureScene = {
    {3, 60, 60, 40, 40, 0x23},    {15, 40, 40, 40, 40, 0x21},  {10, 100, 100, 20, 20, 0x2A},
    {9, 90, 50, 10, 10, 0x29},    {2, 420, 210, 30, 30, 0x22}, {14, 400, 200, 30, 30, 0x2E},
    {13, 320, 300, 10, 10, 0x2D}, {12, 500, 400, 20, 20, 0x2C}, {16, 450, 250, 10, 10, 0x30},
};

TEST_F(PrintTest, FigureModesRedrawTheirObjectsInOrderOverWhite)
{
    struct Probe {
        int x, y;
        int colour;   // picture colour; 0 is white
    };
    struct Row {
        const char* what;
        int16_t mode;
        Rect area;
        std::vector<Probe> probes;
    };
    const Row rows[] = {
        {"mode 2: 15, 3 and 10 on the left half",
         kPrintLeftFigure,
         {40, 40, 80, 80},
         {{45, 45, 0x21}, {70, 70, 0x23}, {110, 110, 0x2A}, {95, 55, 0}, {115, 45, 0}}},
        {"mode 3: 14, 2 and 12 right of the middle; 13 on it is neither",
         kPrintRightFigure,
         {400, 200, 120, 220},
         {{405, 205, 0x2E}, {425, 215, 0x22}, {510, 410, 0x2C}, {455, 255, 0}}},
    };
    for (Buffer kind : {Buffer::WinGTopDown, Buffer::Dib}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", " + bufferName(kind));
            open(kind, kFigureScene);
            DoPrint(row.mode);
            const host::RecordedBlock* b = printedBlock();
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(chosenArea(), row.area);
            for (const Probe& p : row.probes) {
                EXPECT_EQ(printedColour(*b, p.x - row.area.x, p.y - row.area.y), onPaper(p.colour))
                    << p.x << ", " << p.y;
                // The screen keeps the figure as printed.
                EXPECT_EQ(xGetPixel(int16_t(p.x), int16_t(p.y)), gColorTable[p.colour]);
            }
        }
    }
}

TEST_F(PrintTest, ModeFivePrintsSmallAndMiddleSizedObjectsOnTheRightWithTwoAndThreeLast)
{
    const std::vector<Placed> scene = {
        {3, 540, 120, 30, 30, 0x33},   // drawn last, over 2
        {2, 520, 110, 30, 30, 0x32},   // over 0
        {0, 500, 100, 30, 30, 0x30},
        {1, 500, 200, 13, 13, 0x31},   // small: both sides under 14
        {4, 500, 250, 10, 20, 0x34},   // one side of 14 or more
        {5, 420, 300, 30, 30, 0x35},   // left edge not right of 420
        {6, 530, 10, 20, 241, 0x36},   // taller than half the stage
        {7, 430, 10, 321, 20, 0x37},   // wider than half the stage
        {13, 550, 300, 30, 30, 0x3D},  // index 13
    };
    open(Buffer::WinGTopDown, scene, {}, 15);
    DoPrint(kPrintSmallRight);
    const host::RecordedBlock* b = printedBlock();
    ASSERT_NE(b, nullptr);
    const Rect area{500, 100, 70, 170};
    ASSERT_EQ(chosenArea(), area);
    const struct {
        int x, y, colour;
    } probes[] = {{505, 105, 0x30}, {525, 115, 0x32}, {545, 125, 0x33}, {505, 265, 0x34},
                  {505, 205, 0},    {535, 180, 0}};
    for (const auto& p : probes)
        EXPECT_EQ(printedColour(*b, p.x - area.x, p.y - area.y), onPaper(p.colour)) << p.x << ", " << p.y;
}

TEST_F(PrintTest, ModeSixPrintsTheMarginAroundObjectFiveLimitedToTheStage)
{
    struct Row {
        const char* what;
        Buffer kind;
        int16_t x, y;   // object 5 of the draw list, 40 x 20
        Rect area;
        Rect source;
    };
    const Row rows[] = {
        {"inside", Buffer::Dib, 200, 200, {156, 156, 128, 108}, {156, 156, 128, 108}},
        {"bottom-left corner", Buffer::Dib, 10, 450, {0, 406, 94, 74}, {0, 406, 94, 74}},
        {"bottom-left corner, WinG", Buffer::WinGTopDown, 10, 450, {0, 406, 94, 74}, {0, 0, 96, 74}},
        {"right edge, WinG", Buffer::WinGBottomUp, 561, 10, {517, 0, 123, 74}, {0, 0, 124, 74}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Placed> scene;
        for (int i = 0; i < 5; ++i)
            scene.push_back({20 + i, int16_t(10 * i), 0, 4, 4, 0x20});
        scene.push_back({25, row.x, row.y, 40, 20, 0x3A});
        open(row.kind, scene);
        DoPrint(kPrintAroundObject);
        const host::RecordedBlock* b = printedBlock();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(chosenArea(), row.area);
        const Rect& a = row.area;
        EXPECT_EQ(loggedParts(), std::vector<std::string>{"part 6 area " + std::to_string(a.x) + " " +
                                                          std::to_string(a.y) + " " + std::to_string(a.width) +
                                                          " " + std::to_string(a.height)});
        EXPECT_EQ(sourceOf(*b), row.source);
        EXPECT_EQ(printedColour(*b, row.x - row.area.x + 1, row.y - row.area.y + 1), onPaper(0x3A));
        // The WinG picture's last column: white past the stage's right edge,
        // else the (black) screen.
        if (row.source.width > row.area.width) {
            EXPECT_EQ(printedColour(*b, row.source.width - 1, 0),
                      row.area.x + row.source.width > 640 ? onPaper(0) : onPaper(255));
        }
    }
}

TEST_F(PrintTest, AnAreaWithoutPixelsPrintsNothing)
{
    struct Row {
        const char* what;
        int16_t mode;
        std::vector<Placed> scene;
    };
    const Row rows[] = {
        {"mode 6 with five objects in the draw list", kPrintAroundObject,
         {{0, 0, 0, 4, 4, 0x20}, {1, 0, 0, 4, 4, 0x20}, {2, 0, 0, 4, 4, 0x20}, {3, 0, 0, 4, 4, 0x20},
          {4, 0, 0, 4, 4, 0x20}}},
        {"mode 6 with object 5 off the stage", kPrintAroundObject,
         {{0, 0, 0, 4, 4, 0x20}, {1, 0, 0, 4, 4, 0x20}, {2, 0, 0, 4, 4, 0x20}, {3, 0, 0, 4, 4, 0x20},
          {4, 0, 0, 4, 4, 0x20}, {5, 700, 100, 4, 4, 0x20}}},
        {"mode 2 with the figure on the right", kPrintLeftFigure, {{15, 400, 100, 20, 20, 0x20}}},
        {"mode 3 with the figure on the left", kPrintRightFigure, {{15, 40, 100, 20, 20, 0x20}}},
        {"mode 5 with no object", kPrintSmallRight, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open(Buffer::Dib, row.scene);
        DoPrint(row.mode);
        expectNothingPrinted();
        EXPECT_EQ(chosenArea(), std::nullopt);
        EXPECT_EQ(loggedParts(), std::vector<std::string>{"part " + std::to_string(row.mode) + " nothing"});
    }
}

TEST_F(PrintTest, APrinterThatFailsPrintsNothing)
{
    struct Row {
        const char* what;
        std::function<void(host::RecordingPrinter&)> fault;
        bool noPrinter;
    };
    const Row rows[] = {
        {"no printer", nullptr, true},
        {"no RC_BITMAP64", nullptr, false},
        {"the document does not start", [](host::RecordingPrinter& p) { p.faults().startDocument = true; }, false},
        {"the page does not start", [](host::RecordingPrinter& p) { p.faults().startPage = 0; }, false},
        {"the transfer fails", [](host::RecordingPrinter& p) { p.faults().drawBlock = 0; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host::PrinterGeometry page;
        if (!row.fault && !row.noPrinter)
            page.rasterCaps = host::RC_BITBLT | host::RC_STRETCHDIB;
        open(Buffer::Dib, {}, page);
        if (row.fault)
            row.fault(printer());
        if (row.noPrinter)
            host::usePrinter(nullptr);
        DoPrint(kPrintStage);
        if (!row.noPrinter) {
            expectNothingPrinted();
            if (!row.fault) {
                EXPECT_TRUE(documents().empty());
            }
        }
    }
}

TEST_F(PrintTest, F2InTheProgramPrintsTheStage)
{
    startWorld("at 50 key F2");
    auto recorder = std::make_unique<host::RecordingPrinter>();
    const host::RecordingPrinter* printer = recorder.get();
    host::usePrinter(std::move(recorder));
    toy::program().endAt = 100;
    runProgram();
    ASSERT_EQ(printer->documents().size(), 1u);
    const host::RecordedDocument& d = printer->documents()[0];
    EXPECT_EQ(d.name, "Print");
    EXPECT_TRUE(d.finished);
    ASSERT_EQ(d.pages.size(), 1u);
    ASSERT_EQ(d.pages[0].blocks.size(), 1u);
    EXPECT_EQ(placeOf(d.pages[0].blocks[0]), (Rect{240, 1530, 4320, 3240}));
    EXPECT_EQ(sourceOf(d.pages[0].blocks[0]), (Rect{0, 0, 640, 480}));
}

} // namespace
