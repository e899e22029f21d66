// qvstudio: the creative program's work before its stage exists and after
// it has gone, from the command line.
//   qvstudio startup      the machine checks, the players database, the
//                         product flags and the player's user file
//   qvstudio at-exit K    the same, then product K (0-3) is chosen as the
//                         clubhouse chooses it: its program starts at exit
//   qvstudio open NAME... resource containers opened by base name
//   qvstudio play NAME ID... WAVE resources of container NAME played in turn
//                         (tools/qvstudio_media.h)
//   qvstudio talk [--head ID] NAME ITEM...  a speech list said by a talking
//                         character
//   qvstudio picture FILE W H OUT.png  a picture file read into a W x H
//                         canvas (tools/qvstudio_talk.h)
// Headless on the virtual clock unless the host settings say otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Creative/exitlaunch.h"
#include "Creative/randombag.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "tools/qvstudio_media.h"
#include "tools/qvstudio_talk.h"
#include "host/system/program.h"
#include "host/system/settings.h"
#include "omwinmain.h"

namespace {

std::vector<std::string> gArgs;
int gStatus = 2;

int usage()
{
    std::fprintf(stderr, "usage: qvstudio startup\n"
                         "       qvstudio at-exit K    (K = 0 to 3)\n"
                         "       qvstudio open NAME...\n"
                         "       qvstudio play NAME ID...\n"
                         "       qvstudio talk [--head ID] NAME ITEM...\n"
                         "       qvstudio picture FILE W H OUT.png\n");
    return 2;
}

// The product number of "at-exit K", or -1.
int productArgument()
{
    if (gArgs.size() != 2 || gArgs[0] != "at-exit")
        return -1;
    const std::string& k = gArgs[1];
    return (k.size() == 1 && k[0] >= '0' && k[0] <= '3') ? k[0] - '0' : -1;
}

// The WAVE numbers of "play NAME ID...", or none when one is not a number
// from 1 to 32767.
std::vector<int> playIds()
{
    std::vector<int> ids;
    if (gArgs.size() < 3 || gArgs[0] != "play")
        return ids;
    for (size_t i = 2; i < gArgs.size(); ++i) {
        const std::string& a = gArgs[i];
        if (a.empty() || a.size() > 5 || a.find_first_not_of("0123456789") != std::string::npos)
            return {};
        const int id = std::stoi(a);
        if (id < 1 || id > 32767)
            return {};
        ids.push_back(id);
    }
    return ids;
}

// A whole decimal word from low to high.
bool number(const std::string& a, int low, int high, int& value)
{
    const size_t digits = a.size() - (a.rfind('-', 0) == 0 ? 1 : 0);
    if (digits == 0 || digits > 5 || a.find_first_not_of("0123456789", a.size() - digits) != std::string::npos)
        return false;
    value = std::stoi(a);
    return value >= low && value <= high;
}

// "talk [--head ID] NAME ITEM...": false when it is not that command.
struct TalkArguments {
    int head = 0;
    std::string name;
    std::vector<int16_t> items;
};

bool talkArguments(TalkArguments& t)
{
    if (gArgs.empty() || gArgs[0] != "talk")
        return false;
    size_t at = 1;
    if (at < gArgs.size() && gArgs[at] == "--head") {
        if (at + 1 >= gArgs.size() || !number(gArgs[at + 1], 1, 32767, t.head))
            return false;
        at += 2;
    }
    if (at + 2 > gArgs.size())
        return false;
    t.name = gArgs[at++];
    for (; at < gArgs.size(); ++at) {
        int item = 0;
        if (!number(gArgs[at], -32768, 32767, item))
            return false;
        t.items.push_back(int16_t(item));
    }
    return true;
}

// "picture FILE W H OUT.png".
bool pictureArguments(int& width, int& height)
{
    return gArgs.size() == 5 && gArgs[0] == "picture" && number(gArgs[2], 1, 4096, width) &&
           number(gArgs[3], 1, 4096, height);
}

bool isOpen()
{
    return gArgs.size() >= 2 && gArgs[0] == "open";
}

void qvstudioEntry()
{
    if (isOpen()) {
        gStatus = qvstudioOpen(std::vector<std::string>(gArgs.begin() + 1, gArgs.end()));
        return;
    }
    if (!playIds().empty()) {
        gStatus = qvstudioPlay(gArgs[1], playIds());
        return;
    }
    TalkArguments talk;
    if (talkArguments(talk)) {
        gStatus = qvstudioTalk(talk.name, int16_t(talk.head), talk.items);
        return;
    }
    int width = 0;
    int height = 0;
    if (pictureArguments(width, height)) {
        gStatus = qvstudioPicture(gArgs[1], width, height, gArgs[4]);
        return;
    }
    if (!loadStudioUsers()) {
        gStatus = 1;
        return;
    }
    setProductFlags();
    {
        StudioUserFile userFile(userFilePath.c_str());
        userFile.readRecord();
        userFile.save();
    }
    std::printf("player %s\n", playerName.c_str());
    std::printf("birthday %d %d\n", birthMonth, birthDay);
    std::printf("userfile %s\n", userFilePath.c_str());
    std::printf("programFlag %d\n", programFlag);
    std::printf("products %d %d %d %d\n", productFlags[0], productFlags[1], productFlags[2], productFlags[3]);
    std::printf("derived %d %d %d\n", product2or3Present, products0and2Present, products1and3Present);

    const int k = productArgument();
    if (k >= 0) {
        // As the clubhouse does once the product is chosen: the program
        // must be in the product's install folder.
        exitProductIndex = k;
        const std::string program = productPaths[k] + productProgramFiles[k];
        if (fileExists(program.c_str())) {
            launchAtExit(program.c_str());
            std::printf("launch %s\n", program.c_str());
        } else {
            std::printf("no-launch %s\n", program.c_str());
        }
    }
    std::fflush(stdout);
    gStatus = 0;
}

} // namespace

void (*const OMProgramEntry)() = qvstudioEntry;

int main(int argc, char** argv)
{
    std::vector<std::string> args{argv[0]};
    std::vector<std::string> own;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
        if (std::string(argv[i]).rfind("--host-", 0) != 0)
            own.emplace_back(argv[i]);
    }
    gArgs = own;
    TalkArguments talk;
    int width = 0;
    int height = 0;
    if (!(gArgs.size() == 1 && gArgs[0] == "startup") && productArgument() < 0 && !isOpen() && playIds().empty() &&
        !talkArguments(talk) && !pictureArguments(width, height))
        return usage();

    std::vector<std::string> probe;
    const host::Settings given = host::Settings::fromProcess(probe);
    if (!given.get("display"))
        args.insert(args.begin() + 1, "--host-display=headless");
    if (!given.get("clock"))
        args.insert(args.begin() + 1, "--host-clock=virtual");
    std::vector<char*> argvHost;
    for (std::string& a : args)
        argvHost.push_back(a.data());
    host::startProcess(int(argvHost.size()), argvHost.data());

    // It outlives main: the exit handler's CD dialog makes an application
    // object, which reads it.
    static host::Instance instance;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
    instance.programFile = ec ? std::string(argv[0]) : self.string();
    // A product of its own per run, so that runs side by side all start.
    instance.versionStrings["ProductName"] = "qvstudio " + std::to_string(host::currentProcessId());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    // Returning runs the exit handlers: the product's start among them.
    return gStatus;
}
