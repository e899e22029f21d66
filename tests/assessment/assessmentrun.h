#pragma once
// Runs the pre-assessment program headless on the virtual clock over a
// fixture folder: drive C (the current folder), drive E (the CD), the
// registry file, the programs folder it may start from, the event log and
// the captures. Resource containers, animations and fonts are written with
// the tools' writers.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/nfnt_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace assessmenttest {

// An ASEQ block of one w x h picture of one colour whose stored place is
// (x, y), 0 to 4095.
inline std::vector<uint8_t> solidAnimation(int w, int h, uint8_t color, int x = 0, int y = 0)
{
    tools::AseqDescription d;
    d.slot0 = {uint8_t(x), uint8_t(y), uint8_t((x >> 8 & 0x0F) | (y >> 8 & 0x0F) << 4), 0};
    // It rests on its picture: a pause point, the picture, the end.
    d.sequences = {{{0, 0, -4, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}}};
    tools::RlePicture picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.assign(size_t(w * h), int(color));
    d.images = {picture};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

// A bitmap font of the engine's form whose capitals are blocks `ascent`
// high.
inline std::vector<uint8_t> blockFont(int ascent)
{
    tools::NfntFont font;
    font.ascent = ascent;
    font.descent = 2;
    for (int c = 'A'; c <= 'Z'; ++c)
        font.glyphs[c] = {std::vector<std::string>(size_t(ascent), std::string(6, '#')), 0, 8};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeNfnt(font, out, error)) << error;
    return out;
}

struct RunResult {
    int exitCode = -1;
    // The event log without the times.
    std::vector<std::string> events;
    std::string trace;

    // The events of one kind, without it.
    std::vector<std::string> of(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const std::string& e : events) {
            if (e.rfind(kind + " ", 0) == 0)
                out.push_back(e.substr(kind.size() + 1));
        }
        return out;
    }
};

class ProgramFolder {
public:
    ProgramFolder()
    {
        std::filesystem::create_directories(c());
        std::filesystem::create_directories(e());
        std::filesystem::create_directories(root_ / "windows");
        // The programs "exec" may name: present, never run (starts=log).
        for (const char* name : {"QVPW32", "Creative"}) {
            const std::string program = root_ / ("programs/" + std::string(name));
            hosttest::writeText(program, "#!/bin/sh\nexit 0\n");
            ::chmod(program.c_str(), 0755);
        }
        registry("");
    }

    std::string c() const { return root_ / "c"; }
    std::string e() const { return root_ / "e"; }
    std::string path(const std::string& relative) const { return root_ / relative; }

    // A text file below the root ("c/ZNTDescriptor.txt").
    void write(const std::string& relative, const std::string& text) const
    {
        hosttest::writeText(root_ / relative, text);
    }
    void container(const std::string& relative, const std::vector<tools::ContainerResource>& resources) const
    {
        std::filesystem::create_directories(std::filesystem::path(root_ / relative).parent_path());
        std::string error;
        EXPECT_TRUE(tools::writeContainerFile(root_ / relative, resources, {}, error)) << error;
    }
    // The registry file's keys and values after its first line.
    void registry(const std::string& body) const { write("registry.reg", "REGEDIT4\r\n\r\n" + body); }
    void timeline(const std::string& text) const { write("timeline.txt", text); }

    // The folder the program runs in, below the root (default "c").
    void runIn(const std::string& relative) { cwd_ = relative; }
    // Leaves the windows setting unset: the Windows folder is drive C's
    // "windows" folder, as in a family's own install.
    void windowsOnDriveC() { windowsOnDriveC_ = true; }

    // Runs the program with the folder's settings and any more
    // ("screen=1024x768").
    RunResult run(const std::vector<std::string>& settings = {}) const
    {
        RunResult result;
        result.exitCode = testsupport::runCommand(command(settings));
        return finished(result);
    }

    // The shell command that runs the program as run() does; the program
    // takes the shell's process (exec), so a test may signal it.
    std::string command(const std::vector<std::string>& settings = {}) const
    {
        std::filesystem::remove(root_ / "log.txt");
        std::filesystem::remove(root_ / (cwd_ + "/debug.txt"));
        // The single-instance lock in a folder of the run's own, so that runs
        // side by side each start.
        const std::string windows =
            windowsOnDriveC_ ? std::string(" -u QVHOST_WINDOWS") : " QVHOST_WINDOWS='" + (root_ / "windows") + "'";
        std::string command = "cd '" + (root_ / cwd_) + "' && exec " + runAs_ + " env" + windows +
                              " XDG_RUNTIME_DIR='" + root_.path() + "' QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual" +
                              " QVHOST_STARTS=log QVHOST_TIME_LIMIT=30000 QVHOST_DRIVE_C='" + c() +
                              "' QVHOST_DRIVE_E='" + e() + "' QVHOST_REGISTRY='" + (root_ / "registry.reg") +
                              "' QVHOST_PROGRAMS='" + (root_ / "programs") + "' QVHOST_EVENT_LOG='" +
                              (root_ / "log.txt") + "'";
        // Captures only for a run with a timeline.
        if (std::filesystem::exists(root_ / "timeline.txt")) {
            command += " QVHOST_TIMELINE='" + (root_ / "timeline.txt") + "' QVHOST_CAPTURE_DIR='" +
                       (root_ / "captures") + "'";
            std::filesystem::create_directories(root_ / "captures");
        }
        for (const std::string& s : settings) {
            std::string name = s.substr(0, s.find('='));
            for (char& ch : name)
                ch = ch == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(ch)));
            command += " 'QVHOST_" + name + "=" + s.substr(s.find('=') + 1) + "'";
        }
        command += " '" + std::string(QV_ASSESSMENT) + "' >'" + (root_ / "out.txt") + "' 2>&1";
        return command;
    }

    // The event log and the trace of the run that ended with that code.
    RunResult finished(RunResult result) const
    {
        for (const std::string& line : hosttest::splitLines(hosttest::readText(root_ / "log.txt")))
            result.events.push_back(line.substr(line.find(' ') + 1));
        result.trace = hosttest::readText(root_ / (cwd_ + "/debug.txt"));
        return result;
    }

    // Runs the program through this command's prefix ("setpriv ...").
    void runAs(const std::string& prefix) { runAs_ = prefix; }

private:
    hosttest::TempFolder root_;
    std::string cwd_ = "c";
    std::string runAs_;
    bool windowsOnDriveC_ = false;
};

} // namespace assessmenttest
