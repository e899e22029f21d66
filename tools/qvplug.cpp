// qvplug: loads a product plug-in as the progress reporter does and shows
// what it answers, so that parents and support staff can see what the
// reporter will be told.
//
//   qvplug PLUGIN [QUERY...]      QUERY = CODE[:INDEX[:BUFLEN[:TEXT]]]
//
// Without queries: a readable report of the product, its skills and levels
// and each player's figures. Host settings come from the command line or the
// environment, as for every program, and reach the plug-in.
#include "host/system/plugin_library.h"
#include "host/system/settings.h"
#include "tools/lib/plugin_query.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    host::startProcess(argc, argv);
    const std::vector<std::string> args = host::ownArguments(argc, argv);
    if (args.empty()) {
        std::fprintf(stderr, "usage: qvplug PLUGIN [CODE[:INDEX[:BUFLEN[:TEXT]]]...]\n");
        return 2;
    }

    std::vector<tools::PluginQuery> queries;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string error;
        std::optional<tools::PluginQuery> query = tools::parsePluginQuery(args[i], error);
        if (!query) {
            std::fprintf(stderr, "qvplug: %s\n", error.c_str());
            return 2;
        }
        queries.push_back(*query);
    }

    std::error_code ec;
    const std::string path = std::filesystem::absolute(args[0], ec).lexically_normal().string();
    std::string error;
    std::unique_ptr<host::PluginLibrary> library = host::PluginLibrary::open(path, &error);
    if (!library) {
        std::fprintf(stderr, "qvplug: cannot load %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    auto plug = reinterpret_cast<tools::ZNTPlugFunction>(library->symbol("ZNTPlug"));
    if (!plug) {
        std::fprintf(stderr, "qvplug: %s has no entry ZNTPlug\n", path.c_str());
        return 2;
    }

    if (queries.empty())
        tools::printPluginReport(plug, stdout);
    for (const tools::PluginQuery& query : queries)
        std::printf("%s\n", tools::runPluginQuery(plug, query).c_str());
    std::fflush(stdout);
    return 0;
}
