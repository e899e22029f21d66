// Leaving the clubhouse for a sibling product: the guide announces it
// (asking for its CD while the CD is not in the drive), the players
// database records that the child came from the clubhouse, and the program
// quits so that the start at exit runs the product.
#include <cstring>
#include <string>

#include "Creative/clubhouse/clubhouse.h"
#include "Creative/exitlaunch.h"
#include "Creative/playersalert.h"
#include "Creative/randombag.h"
#include "Creative/studiomain.h"
#include "Creative/studiopaths.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/talkingcharacter.h"
#include "formats/players.h"
#include "host/system/roster.h"

namespace {

constexpr int16_t kProductSound = 29052;
constexpr int32_t kTriedProduct = 4;

struct Announcements {
    // Product k's announcement; cut to its first clip for the rest of the
    // run once the product's CD was found in the drive.
    int16_t clips[kProductCount][4] = {
        {12250, 12251, 12252, 0}, {12250, 12251, 12253, 0}, {12250, 12251, 12254, 0}, {12250, 12251, 12255, 0}};
};
Announcements announcements;

} // namespace

void resetProductAnnouncements()
{
    announcements = Announcements();
}

void ClubHouseActivity::productSpeech()
{
    ClubHouseRun& r = clubHouseRun();
    const int32_t k = r.chosenProductDoor - kFirstProductDoor;
    if (k < 0 || k >= kProductCount)
        return;
    // The CD's drive letter and colon, then the product's copy on the CD.
    const std::string cdPath = getCDPath();
    const size_t colon = cdPath.find(':');
    const std::string drive = colon == std::string::npos ? std::string() : cdPath.substr(0, colon + 1);
    const std::string onCD = drive + "\\HDInstall\\" + productProgramFiles[k];
    if (fileExists(onCD.c_str()))
        announcements.clips[k][1] = 0;
    say(announcements.clips[k]);
}

void ClubHouseActivity::startProduct(int32_t id)
{
    ClubHouseRun& r = clubHouseRun();
    interruptGuide();
    r.state = 5;
    playCurrent(kProductSound, nullptr);
    const int32_t k = id - kFirstProductDoor;
    if (k < 0 || k >= kProductCount || !productFlags[k])
        return;
    exitProductIndex = k;
    const std::string program = productPaths[k] + productProgramFiles[k];
    if (!fileExists(program.c_str()))
        return;
    // Its own two flags, set in the file as read again under the lock. The
    // child chose the product: flags not saved are said, and it starts all
    // the same, only without the flags that tell where the child came from.
    alertPlayersChangeFailed(
        host::setProductSwitch(host::playersFilesIn(studioPath + formats::kPlayersFolder).globals, k));
    if (!fileExists(program.c_str()))
        return;
    if (studioUserFile && !studioUserFile->record.triedFlags[kTriedProduct]) {
        studioUserFile->record.triedFlags[kTriedProduct] = 1;
        studioUserFile->recordChanged = 1;
    }
    r.selection = ClubHouseRun::kProductSelection;
    launchAtExit(program.c_str());
    requestQuit();
}
