#pragma once
// What the tests of the creative program's media services share: resource
// containers written by the tools' writers into a fresh folder and kept
// open as the program keeps its files, ASEQ blocks and waves made from a
// few numbers, the host event log read back, and a folder with no room for
// pictures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "omanimation.h"
#include "omdll16.h"
#include "omresfile.h"
#include "omsearch.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/sound_writer.h"

namespace creativetest {

// A wave of `count` samples of one value.
inline std::vector<uint8_t> wave(size_t count, uint8_t value = 200, uint32_t rate = 11025)
{
    return tools::writeWave(std::vector<uint8_t>(count, value), rate);
}

// A wave of 1024-byte blocks, block k holding k + 1.
inline std::vector<uint8_t> countingWave(int blocks, uint32_t rate = 11025)
{
    std::vector<uint8_t> samples;
    for (int k = 0; k < blocks; ++k)
        samples.insert(samples.end(), 1024, uint8_t(k + 1));
    return tools::writeWave(samples, rate);
}

// One picture record of an ASEQ sequence: where it stands and its picture.
struct Step {
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t frame = 0;
    int16_t pad = 0;
};

// An ASEQ block of one sequence (the steps, then an end record) and
// pictures of w x h pixels, picture i of colour colours[i].
inline std::vector<uint8_t> aseq(const std::vector<Step>& steps, const std::vector<int>& colours, int w = 8,
                                 int h = 6)
{
    tools::AseqDescription d;
    d.framesPerSecond = 10;
    std::vector<tools::AseqStepRecord> records;
    for (const Step& s : steps)
        records.push_back({s.dx, s.dy, s.frame, s.pad});
    records.push_back({0, 0, -1, 0});
    d.sequences = {records};
    for (int colour : colours)
        d.images.push_back({w, h, std::vector<int>(size_t(w * h), colour)});
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

// What createAnimationRegistry changed, back as a program starts.
inline void restoreAnimationDefaults()
{
    OMTrinket::setDefaultVisible(1);
    OMAnimation::setSourceHook(nullptr);
    OMAnimation::setSoundHook(nullptr);
}

inline void writeContainer(const std::string& hostPath, const std::vector<tools::ContainerResource>& resources)
{
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    std::string error;
    ASSERT_TRUE(tools::writeContainerFile(hostPath, resources, {}, error)) << error;
}

inline std::string windowsPath(const std::string& hostPath)
{
    return host::paths().toWindows(hostPath).value_or("");
}

// A container in a fresh folder, kept open for lookups as the program's
// resource files are, and closed again at the end.
class OpenContainer {
public:
    explicit OpenContainer(const std::vector<tools::ContainerResource>& resources, const std::string& name = "test.rsc")
        : name_(name)
    {
        writeContainer(folder_ / name, resources);
        OMSearchPath::clear();
        OMSearchPath::addDirectory(windowsPath(folder_.path()).c_str(), false);
        OMIStreamDLL16::openFile(name_.c_str(), true);
        OMResFile::open(name_.c_str(), true);
    }
    ~OpenContainer()
    {
        OMResFile::close(name_.c_str(), true);
        OMIStreamDLL16::closeFile(name_.c_str());
        OMSearchPath::clear();
    }
    OpenContainer(const OpenContainer&) = delete;
    OpenContainer& operator=(const OpenContainer&) = delete;

    std::string hostPath() const { return folder_ / name_; }

private:
    hosttest::TempFolder folder_;
    std::string name_;
};

// The event log written to a file for a scope; lines read back without
// their times, of one kind or all.
class EventLog {
public:
    EventLog() { host::openEventLog(path_); }
    ~EventLog() { host::openEventLog(""); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<std::string> lines(const std::string& kind = "") const
    {
        std::vector<std::string> out;
        for (const std::string& line : hosttest::splitLines(hosttest::readText(path_))) {
            const size_t space = line.find(' ');
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            if (kind.empty() || rest.compare(0, kind.size() + 1, kind + " ") == 0 || rest == kind)
                out.push_back(rest);
        }
        return out;
    }
    const std::string& path() const { return path_; }
    // The log as written so far.
    std::string text() const { return hosttest::readText(path_); }

private:
    hosttest::TempFolder folder_;
    std::string path_ = folder_ / "events.log";
};

// A users folder with room for the user file but none for a picture: the
// save of a picture file fails at its write (the temporary file names it).
inline int noRoomForPictures(host::SafeSaveStep step, int fd)
{
    if (step != host::SafeSaveStep::Write && step != host::SafeSaveStep::InPlaceWrite)
        return 0;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return file.filename().string().find("user3P") != std::string::npos ? ENOSPC : 0;
}

} // namespace creativetest
