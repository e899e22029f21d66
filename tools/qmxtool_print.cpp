// qmxtool print DATA SCENE MODE: places the scene's objects (as qmxtool
// anim), draws each object of the draw list once over the background and
// prints the stage in print mode MODE (0, 2, 3, 5 or 6) on a recording
// printer with the host's default page. For each document it prints
// "document NAME", for each transfer "area X Y WIDTH HEIGHT" (the part of
// the stage chosen) and "block X Y WIDTH HEIGHT source SX SY SW SH" (where
// on the page, from the printable corner, and which part of the picture,
// from its top row); "nothing printed" when no document was delivered.
#include "tools/qmxtool.h"

#include "animlist.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wscreen.h"

#include "host/print/recording_printer.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qmxtool {

namespace {

bool printMode(const std::string& text, int16_t& mode)
{
    for (int16_t m : {kPrintStage, kPrintLeftFigure, kPrintRightFigure, kPrintSmallRight, kPrintAroundObject}) {
        if (text == std::to_string(m)) {
            mode = m;
            return true;
        }
    }
    return false;
}

// The areas xCopy2Printer chose, in order.
std::vector<std::string> chosenAreas()
{
    constexpr std::string_view kArea = "xCopy2Printer area ";
    std::vector<std::string> areas;
    for (const std::string& call : QMXTraceCalls())
        if (call.rfind(kArea, 0) == 0)
            areas.push_back(call.substr(kArea.size()));
    return areas;
}

} // namespace

int printScreen(const std::vector<std::string>& args)
{
    int16_t mode = 0;
    if (!printMode(args[3], mode)) {
        std::fprintf(stderr, "qmxtool: %s: MODE is 0, 2, 3, 5 or 6\n", args[3].c_str());
        return kUsageError;
    }
    if (const int failed = loadScene(args[2]))
        return failed;
    for (int i = 0; i < gAnimCount; ++i)
        cDrawAnim(gAnimList[i]);

    auto owned = std::make_unique<host::RecordingPrinter>("Recorder");
    const host::RecordingPrinter* printer = owned.get();
    host::usePrinter(std::move(owned));
    QMXTraceCalls().clear();
    QMXTraceOn(true);
    DoPrint(mode);
    QMXTraceOn(false);
    const std::vector<std::string> areas = chosenAreas();
    QMXTraceCalls().clear();

    size_t transfer = 0;
    bool printed = false;
    for (const host::RecordedDocument& document : printer->documents()) {
        // A dropped document leaves no paper.
        if (!document.finished)
            continue;
        printed = true;
        std::printf("document %s\n", document.name.c_str());
        for (const host::RecordedPage& page : document.pages) {
            for (const host::RecordedBlock& b : page.blocks) {
                if (transfer < areas.size())
                    std::printf("area %s\n", areas[transfer].c_str());
                ++transfer;
                std::printf("block %d %d %d %d source %d %d %d %d\n", b.x, b.y, b.width, b.height, b.sourceX,
                            b.sourceY, b.sourceWidth, b.sourceHeight);
            }
        }
    }
    if (!printed)
        std::printf("nothing printed\n");
    host::resetPrinter();
    return 0;
}

} // namespace qmxtool
