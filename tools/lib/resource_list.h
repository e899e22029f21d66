#pragma once
// The resource lists the command-line writer reads: one "TYPE:ID=FILE" per
// argument or per line of a list file. ID is a number for a numbered
// resource, anything else names a named resource; TYPE keeps its blanks
// ("snd :3=click.snd").
#include "tools/lib/container_writer.h"

#include <string>
#include <vector>

namespace tools {

struct ResourceEntry {
    std::string type;
    uint16_t id = 0;
    std::string name;
    std::string file;
};

bool parseResourceEntry(const std::string& text, ResourceEntry& entry, std::string& error);

// Reads a list file: one entry per line; empty lines and lines that start
// with "#" are skipped.
bool readResourceList(const std::string& path, std::vector<ResourceEntry>& entries, std::string& error);

// Loads the data of each entry's file.
bool loadResources(const std::vector<ResourceEntry>& entries, std::vector<ContainerResource>& resources,
                   std::string& error);

} // namespace tools
