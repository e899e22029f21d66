// qvmenu: builds a stage menu from a MENU resource of a resource container
// through the menu's resource constructor, on a headless stage, lays it out
// and prints it: one line per menu and per item, each submenu after the
// item that opens it.
//
//   qvmenu FILE ID [--at X,Y]
//
//   menu LEVEL LEFT TOP RIGHT BOTTOM "TITLE"
//   item KIND ENABLED CHECKED LEFT TOP RIGHT BOTTOM "TEXT"
// KIND: 0 text, -1 separator, -2 submenu.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system/program.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "ompalurl.h"
#include "omresource.h"
#include "omtmenu.h"
#include "omtworld.h"
#include "omwinmain.h"

namespace {

struct Request {
    std::string file;
    int id = 0;
    int x = 0;
    int y = 0;
    int status = 0;
} gRequest;

void printMenu(OMTMenu* menu)
{
    const OMRect& b = menu->getBounds();
    const char* title = menu->getTitle();
    std::printf("menu %d %d %d %d %d \"%s\"\n", int(menu->getLevel(0)), int(b.left()), int(b.top()), int(b.right()),
                int(b.bottom()), title ? title : "");
    for (int32_t i = 0; i < menu->getItemCount(); ++i) {
        OMTMenuItem* item = menu->getItem(i);
        const OMRect& r = item->getBounds();
        const char* text = item->getText();
        std::printf("item %d %d %d %d %d %d %d \"%s\"\n", int(item->getKind()), int(item->isEnabled()),
                    int(item->isChecked()), int(r.left()), int(r.top()), int(r.right()), int(r.bottom()),
                    text ? text : "");
        if (OMTMenu* submenu = item->getSubmenu())
            printMenu(submenu);
    }
}

// Items first, then the menus, as their creator must.
void deleteMenu(OMTMenu* menu)
{
    while (menu->getItemCount() > 0) {
        OMTMenu* submenu = menu->remove(0);
        if (submenu)
            deleteMenu(submenu);
    }
    delete menu;
}

void qvmenuEntry()
{
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    auto* world = new OMTrinketWorld(OMRect(0, 0, 640, 480), new OMPaletteURL, 0);
    auto* module = new OMResourceModule(gRequest.file.c_str());
    if (module->getStatus() != OMResourceModule::kOk) {
        std::fprintf(stderr, "qvmenu: cannot read %s\n", gRequest.file.c_str());
        gRequest.status = 1;
    } else {
        auto* menu = new OMTMenu(uint16_t(gRequest.id), module, nullptr);
        menu->moveTo(gRequest.x, gRequest.y);
        menu->layout();
        printMenu(menu);
        deleteMenu(menu);
    }
    delete module;
    delete world;
    delete app;
}

int usage()
{
    std::fprintf(stderr, "usage: qvmenu FILE ID [--at X,Y]\n");
    return 2;
}

} // namespace

void (*const OMProgramEntry)() = qvmenuEntry;

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return usage();
    char* end = nullptr;
    const long id = std::strtol(argv[2], &end, 0);
    if (*end || id < 1 || id > 0x7FFF)
        return usage();
    if (argc == 5) {
        const std::string at = argv[4];
        if (std::string(argv[3]) != "--at" || std::sscanf(at.c_str(), "%d,%d", &gRequest.x, &gRequest.y) != 2)
            return usage();
    }
    gRequest.file = std::filesystem::absolute(argv[1]).string();
    gRequest.id = int(id);

    // Headless on the virtual clock; the container is named by its host
    // path, drive C being the host's root.
    std::vector<std::string> args{argv[0], "--host-display=headless", "--host-clock=virtual", "--host-drive-c=/"};
    std::vector<char*> argvHost;
    for (std::string& a : args)
        argvHost.push_back(a.data());
    host::startProcess(int(argvHost.size()), argvHost.data());
    host::Instance instance;
    instance.programFile = argv[0];
    instance.versionStrings["ProductName"] = "qvmenu " + std::to_string(host::currentProcessId());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return gRequest.status;
}
