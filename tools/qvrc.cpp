// qvrc: writes a resource container file from a list of resources.
//
//   qvrc write OUT [options] TYPE:ID=FILE... [@LISTFILE...]
//
// A MENU resource from a ".mnu" file is written from its description
// (tools/lib/menu_description.h): MENU:ID=FILE.mnu.
//
// Options:
//   --no-name-table   no name table (types must then be named or standard)
//   --named-types     store the type names in the resource table
//   --align N         alignment shift 0-15 (default: the smallest from 4 up)
//   --module NAME     module name (default: OUT's name without extension)
#include "tools/lib/container_writer.h"
#include "tools/lib/menu_description.h"
#include "tools/lib/resource_list.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: qvrc write OUT [--no-name-table] [--named-types] [--align N] [--module NAME]\n"
                 "                      TYPE:ID=FILE... [@LISTFILE...]\n"
                 "       qvrc list FILE\n");
    return 2;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "qvrc: %s\n", message.c_str());
    return 1;
}

std::string moduleNameOf(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() ? "RESOURCES" : name;
}

} // namespace

int qvrcList(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "list")
        return qvrcList({args.begin() + 1, args.end()}, stdout, stderr);
    if (args.size() < 2 || args[0] != "write")
        return usage();
    const std::string outPath = args[1];

    tools::ContainerOptions options;
    options.moduleName = moduleNameOf(outPath);
    std::vector<tools::ResourceEntry> entries;
    std::string error;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--no-name-table") {
            options.nameTable = false;
        } else if (a == "--named-types") {
            options.types = tools::TypeStorage::Named;
        } else if (a == "--align" && i + 1 < args.size()) {
            const std::string& n = args[++i];
            if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos)
                return fail("bad alignment shift " + n);
            options.alignShift = std::stoi(n);
        } else if (a == "--module" && i + 1 < args.size()) {
            options.moduleName = args[++i];
        } else if (a.size() > 1 && a[0] == '@') {
            if (!tools::readResourceList(a.substr(1), entries, error))
                return fail(error);
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            tools::ResourceEntry entry;
            if (!tools::parseResourceEntry(a, entry, error))
                return fail(error);
            entries.push_back(std::move(entry));
        }
    }

    std::vector<tools::ContainerResource> resources;
    if (!tools::loadResources(entries, resources, error))
        return fail(error);
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!tools::compileMenuResource(entries[i].file, resources[i], error))
            return fail(error);
    }
    if (!tools::writeContainerFile(outPath, resources, options, error))
        return fail(error);
    return 0;
}
