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
    const std::string command = "nm -D --defined-only '" + std::string(QV_TALLYPORT) + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string symbols;
    if (!pipe)
        return symbols;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        symbols.append(buffer, n);
    EXPECT_EQ(testsupport::closePipe(pipe, command), 0);
    return symbols;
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
    void text(const std::string& name, const std::string& content) const
    {
        hosttest::writeText(folder_ / name, content);
    }

    // Runs the program in the folder with these host settings besides the
    // headless ones; a timeline closes the window after `closeAfter`
    // milliseconds (and captures "shown" just before), unless one is given.
    Run run(std::map<std::string, std::string> settings = {}, uint32_t closeAfter = 3000) const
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
        command += " '" + std::string(QV_TALLYPORT) + "' >>out.txt 2>&1";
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
