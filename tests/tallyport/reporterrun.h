#pragma once
// The reporter's working folder for a test: resource files written by the
// container, animation and palette writers, scripts and settings, and runs
// of the built program in it, headless on the virtual clock, with drive C on
// the folder; the event log, the trace and the captures read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/drawing/pixels.h"
#include "host/ui/png.h"
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/qvgb_writer.h"

namespace reportertest {

// A backdrop: one 640 x 480 picture of one palette index.
inline std::vector<uint8_t> backdrop(int index)
{
    char text[128];
    std::snprintf(text, sizeof text, "sequence\nstep 0 0 0 0\nstep 0 0 -1 0\nimage 640 480 %X\n", index);
    tools::AseqDescription description;
    std::string error;
    std::vector<uint8_t> out;
    EXPECT_TRUE(tools::parseAseqDescription(text, description, error)) << error;
    EXPECT_TRUE(tools::writeAseq(description, out, error)) << error;
    return out;
}

// A palette of grey ramps whose entry `index` is `color`.
inline std::vector<uint8_t> palette(int index, tools::PaletteColor color)
{
    tools::Palette p;
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = tools::PaletteColor{uint8_t(i), uint8_t(i), uint8_t(i)};
    p[size_t(index)] = color;
    return tools::writeQvgb(p);
}

// A picture of solid frames w x h (colours 10, 11, ...), each placed at
// (x, y) from the animation's point.
inline std::vector<uint8_t> placedPicture(int x, int y, int w, int h, int frames = 4)
{
    tools::AseqDescription d;
    std::vector<tools::AseqStepRecord> steps;
    for (int i = 0; i < frames; ++i) {
        tools::RlePicture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(size_t(w * h), 10 + i);
        d.images.push_back(p);
        steps.push_back({int16_t(x), int16_t(y), int16_t(i), 0});
    }
    steps.push_back({0, 0, -1, 0});
    d.sequences = {steps};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

// The screen's pictures: product buttons 0 to 3 at (10 + 100 i, 10), 80 x 30,
// their overlays under them, the command buttons at (10 + 100 i, 60), the
// dialog's panel, pictures and buttons at the dialog's places, the scroll
// bar's pieces.
inline std::vector<tools::ContainerResource> screenPictures()
{
    std::vector<tools::ContainerResource> out;
    auto add = [&](int id, std::vector<uint8_t> data) { out.push_back({"ASEQ", uint16_t(id), "", std::move(data)}); };
    for (int i = 0; i < 4; ++i) {
        add(10200 + 100 * i, placedPicture(10 + 100 * i, 10, 80, 30));
        add(10201 + 100 * i, placedPicture(10 + 100 * i, 45, 80, 5, 1));
        add(10600 + 100 * i, placedPicture(10 + 100 * i, 60, 80, 30));
    }
    add(12000, placedPicture(0, 0, 340, 200, 1));
    for (int id : {12010, 12015, 12020, 12030, 12040, 12050, 12060})
        add(id, placedPicture(0, 0, 100, 40, 1));
    add(12070, placedPicture(0, 0, 60, 30));
    add(13000, placedPicture(0, 0, 60, 30));
    for (int id : {11111, 11113, 11115})
        add(id, placedPicture(0, 0, 16, 16, 2));
    return out;
}

inline std::vector<uint8_t> bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Run {
    int exitCode = -1;
    std::vector<std::string> events;  // the event log's lines without their times
    std::string trace;                // debug.txt

    // The lines of one kind, without the kind.
    std::vector<std::string> logged(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const std::string& line : events) {
            if (line.compare(0, kind.size() + 1, kind + " ") == 0)
                out.push_back(line.substr(kind.size() + 1));
        }
        return out;
    }
};

// The program's dynamic symbol table as `nm -D --defined-only` lists it.
inline std::string exportedSymbols()
{
    const testsupport::CommandOutput nm =
        testsupport::commandOutput("nm -D --defined-only '" + std::string(QV_TALLYPORT) + "'");
    EXPECT_EQ(nm.exitCode, 0);
    return nm.out;
}

class ReporterFolder {
public:
    const std::string& path() const { return folder_.path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }

    void container(const std::string& name, const std::vector<tools::ContainerResource>& resources) const
    {
        std::string error;
        EXPECT_TRUE(tools::writeContainerFile(folder_ / name, resources, tools::ContainerOptions{}, error))
            << error;
    }
    // screen.rsc with the screen's pictures.
    void screen() const { container("screen.rsc", screenPictures()); }
    void text(const std::string& name, const std::string& content) const
    {
        hosttest::writeText(folder_ / name, content);
    }

    // Runs the program in the folder with these host settings besides the
    // headless ones; a timeline closes the window after `closeAfter`
    // milliseconds (and captures "shown" just before), unless one is given.
    Run run(std::map<std::string, std::string> settings = {}, uint32_t closeAfter = 3000,
            const std::string& program = QV_TALLYPORT) const
    {
        if (!settings.count("timeline")) {
            hosttest::writeText(folder_ / "walk.txt", "at " + std::to_string(closeAfter - 1) +
                                                          " capture shown\nat " + std::to_string(closeAfter) +
                                                          " close\n");
            settings["timeline"] = folder_ / "walk.txt";
        }
        settings.emplace("display", "headless");
        settings.emplace("clock", "virtual");
        settings.emplace("drive-c", folder_.path());
        settings.emplace("event-log", folder_ / "events.log");
        settings.emplace("capture-dir", folder_.path());
        settings.emplace("time-limit", "60000");
        for (const char* old : {"events.log", "debug.txt", "shown.png", "exit.png", "out.txt"})
            std::remove((folder_ / old).c_str());
        // The single-instance lock lives in the folder: runs of other
        // tests at the same time are other instances.
        std::string command = "cd '" + folder_.path() + "' && env 'XDG_RUNTIME_DIR=" + folder_.path() + "'";
        for (const auto& [name, value] : settings)
            command += " 'QVHOST_" + envName(name) + "=" + value + "'";
        command += " '" + program + "' >>out.txt 2>&1";
        Run run;
        run.exitCode = testsupport::runCommand(command);
        for (std::string line : hosttest::splitLines(hosttest::readText(folder_ / "events.log"))) {
            const size_t space = line.find(' ');
            run.events.push_back(space == std::string::npos ? line : line.substr(space + 1));
        }
        run.trace = hosttest::readText(folder_ / "debug.txt");
        return run;
    }

    // The colour of a pixel of a capture.
    std::optional<host::RgbQuad> pixel(const std::string& capture, int32_t x, int32_t y) const
    {
        const std::optional<host::PixelBuffer> png = host::readPng(folder_ / (capture + ".png"));
        if (!png)
            return std::nullopt;
        return png->colorOf(png->pixel(x, y));
    }

private:
    static std::string envName(std::string name)
    {
        for (char& c : name)
            c = c == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }

    hosttest::TempFolder folder_;
};

} // namespace reportertest
