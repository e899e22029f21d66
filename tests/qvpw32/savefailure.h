#pragma once
// What the tests of a failed save in the older library's programs share:
// the program's window (gWnd) in a headless world, over which the message
// box shows (gWnd is null again after); a disk with no room, nor inode, for
// a new image; and counting an event log's lines.
#include "wapplic.h"

#include "host/system/safe_save.h"
#include "host/ui/window.h"
#include "tests/host/uitest.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

namespace programtest {

class ProgramWindow {
public:
    ProgramWindow()
    {
        host::WindowClass frame;
        frame.procedure = host::defWindowProc;
        frame.name = "QVPROGRAMWINDOW";
        host::registerClass(frame);
        gWnd = host::createWindow(frame.name, "program", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    }
    ~ProgramWindow() { gWnd = nullptr; }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

private:
    uitest::HeadlessWorld world_;
};

// A safe-save probe: every step fails as on a full disk.
inline int diskFull(host::SafeSaveStep, int)
{
    return ENOSPC;
}

// Whether a save's temporary file, named after the file it replaces,
// stands for a file whose name (lower case) holds what.
inline bool savingFile(int fd, const std::string& what)
{
    if (fd < 0)
        return false;
    char target[512] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    std::string name(target, size_t(std::max<ssize_t>(n, 0)));
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name.find(what) != std::string::npos;
}

// Safe-save probes: a save of a globals.dat, or of the third child's
// record, fails as a file that may not be written does (one copied from a
// CD); other files save.
inline int globalsRefused(host::SafeSaveStep step, int fd)
{
    return step == host::SafeSaveStep::Write && savingFile(fd, "globals.dat") ? EACCES : 0;
}
inline int recordRefused(host::SafeSaveStep step, int fd)
{
    return step == host::SafeSaveStep::Write && savingFile(fd, "user3gp.dat") ? EACCES : 0;
}

// How often what occurs in text.
inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace programtest
