#include "host/print/cups_submit.h"

#include <sys/wait.h>

#include <chrono>
#include <vector>

#include "host/system/child_process.h"
#include "host/system/spawn.h"

namespace host {

bool isValidQueueName(std::string_view queue)
{
    if (queue.empty() || queue.size() > 40 || queue[0] == '-' || queue[0] == '.')
        return false;
    for (char c : queue) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

CupsSubmit submitToCups(const std::string& queue, const std::string& title, const std::string& file)
{
    if (!isValidQueueName(queue))
        return CupsSubmit::Refused;
    std::string cleanTitle = title;
    for (char& c : cleanTitle) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    // Every signal at its default in lp, SIGPIPE too, which this process
    // ignores. A helper, not one of the suite's programs: in a group of its
    // own, so that a run of the suite (qvchain) neither waits for it nor
    // counts its end, and a signal sent to the suite's group leaves it be;
    // what it prints goes nowhere (the outcome is in its exit status), so an
    // lp that runs on holds no reader of this program's output.
    SpawnOptions options;
    options.helper = true;
    options.waited = true;
    const SpawnResult started = spawnProgram({"lp", "-d", queue, "-t", cleanTitle, "--", file}, true, nullptr, options);
    if (!started.started)
        return CupsSubmit::Refused;
    const ChildWait wait = waitForChild(started.pid, std::chrono::seconds(kPrintHandOverSeconds));
    switch (wait.outcome) {
    case ChildWait::Outcome::Ended:
        return WIFEXITED(wait.status) && WEXITSTATUS(wait.status) == 0 ? CupsSubmit::Taken : CupsSubmit::Refused;
    case ChildWait::Outcome::Running:
        leaveChild(started.pid);
        return CupsSubmit::NoAnswer;
    case ChildWait::Outcome::NotWaited:
        leaveChild(started.pid);
        return CupsSubmit::NotWaited;
    case ChildWait::Outcome::Gone:
        break;
    }
    return CupsSubmit::Refused;
}

} // namespace host
