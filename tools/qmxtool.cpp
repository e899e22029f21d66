// qmxtool: the older library's command-line tool. It runs headless, on the
// virtual clock unless the host settings ask for the real one.
//
//   qmxtool anim DATA SCENE [FRAMES]   plays a scene of animated objects
//   qmxtool print DATA SCENE MODE      prints a scene in a print mode
//   qmxtool sound DATA [--music NUMBER] [--effect NUMBER] [--out FILE]
//                                      mixes music and an effect
//   qmxtool text DATA FONT TEXT         measures and draws a text in a font
//   qmxtool record FOLDER BOOK PAGE    records a page's voice file
//   qmxtool playback FOLDER BOOK PAGE  plays a page's voice file
#include "tools/qmxtool.h"

#include "host/system/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qmxtool anim DATA SCENE [FRAMES]\n"
                         "       qmxtool print DATA SCENE MODE\n"
                         "       qmxtool sound DATA [--music NUMBER] [--effect NUMBER] [--out FILE]\n"
                         "       qmxtool text DATA FONT TEXT\n"
                         "       qmxtool record FOLDER BOOK PAGE\n"
                         "       qmxtool playback FOLDER BOOK PAGE\n");
    return qmxtool::kUsageError;
}

} // namespace

int main(int argc, char** argv)
{
    // Headless, and virtual time unless the command line or the environment
    // ask otherwise: given first, these lose to the caller's settings.
    // Drive C is the host's root, so that DATA may be any host path.
    std::vector<std::string> given = {"--host-display=headless"};
    if (!std::getenv("QVHOST_DRIVE_C"))
        given.push_back("--host-drive-c=/");
    if (!std::getenv("QVHOST_CLOCK"))
        given.push_back("--host-clock=virtual");
    given.insert(given.end(), argv + 1, argv + argc);
    std::vector<char*> hostArgs = {argv[0]};
    for (std::string& arg : given)
        hostArgs.push_back(arg.data());
    host::startProcess(int(hostArgs.size()), hostArgs.data());

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--host-", 0) != 0)
            args.emplace_back(argv[i]);
    if (args.size() >= 3 && args.size() <= 4 && args[0] == "anim")
        return qmxtool::runWithData(args[1], qmxtool::animScreen, args);
    if (args.size() == 4 && args[0] == "print")
        return qmxtool::runWithData(args[1], qmxtool::printScreen, args);
    if (args.size() >= 2 && args[0] == "sound")
        return qmxtool::runWithData(args[1], qmxtool::soundScreen, args);
    if (args.size() == 4 && args[0] == "text")
        return qmxtool::runWithData(args[1], qmxtool::textScreen, args);
    if (args.size() == 4 && args[0] == "record")
        return qmxtool::runOnPlayersFolder(args[1], qmxtool::recordScreen, args);
    if (args.size() == 4 && args[0] == "playback")
        return qmxtool::runOnPlayersFolder(args[1], qmxtool::playbackScreen, args);
    return usage();
}
