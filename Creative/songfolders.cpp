#include "Creative/songfolders.h"

#include <string>
#include <vector>

#include "Creative/studiopaths.h"
#include "omqtmusic.h"

void setupSongFolders()
{
    const std::string cd = getCDPath();
    std::vector<std::string> folders{cd};
    // "D:\DATA\" also adds "\DATA\"; a path without a colon adds no second entry.
    if (const size_t colon = cd.find(':'); colon != std::string::npos)
        folders.push_back(cd.substr(colon + 1));
    // The list's order is kept, with the relative folder last.
    folders.push_back("data\\");
    OMQTMusicPlayer::setSongFolders(std::move(folders));
}
