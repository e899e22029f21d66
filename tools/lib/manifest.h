#pragma once
// The demo install's manifest (manifest.tsv): what a generated tree holds,
// one tab-separated line each, so that a check can find the first
// difference. The first line is "#mkdemo" and the generator's options
// (NAME=VALUE); then, each group sorted:
//   folder PATH
//   file PATH SIZE SHA256
//   resource CONTAINER TYPE ID ROLE SIZE SHA256   (the bytes as stored)
// Paths are relative to the tree, with "/".
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

struct ManifestFile {
    std::string path;
    uint64_t size = 0;
    std::string sha256;
};

struct ManifestResource {
    std::string container;
    std::string type;
    uint16_t id = 0;
    std::string role;
    uint64_t size = 0;
    std::string sha256;
};

struct Manifest {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> folders;
    std::vector<ManifestFile> files;
    std::vector<ManifestResource> resources;
};

inline constexpr std::string_view kManifestMark = "#mkdemo";

// Sorts the groups and writes the text.
std::string manifestText(Manifest manifest);

// False, with the line and the reason, when the text is not a manifest.
bool parseManifest(std::string_view text, Manifest& manifest, int& errorLine, std::string& error);

} // namespace tools
