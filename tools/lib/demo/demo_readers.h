#pragma once
// What the two code bases make of a container: the engine's lookup rules
// (as "qvrc list" prints them) and the older library's reader
// (QMX/SRC/WIN/wresfile.cpp), and where the older library keeps a WAVE
// among its seven data files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct FoundResource {
    std::string type;
    uint16_t id = 0;
    uint64_t offset = 0;   // in the file
    uint64_t length = 0;   // as the table gives it, padding included
};

// Every numbered resource the engine lists in a container's bytes, in file
// order. Nothing when the bytes are not a container.
std::optional<std::vector<FoundResource>> engineResources(const std::vector<uint8_t>& file);

// The older library's index (0 GRAPHIC ... 6 ZNTRES) of the data file that
// holds WAVE number id (its FindSoundDLL).
int olderLibrarySoundFile(uint16_t id);

// A container opened through the older library's reader. The file is named
// by host path; drive C must map to a folder that holds it.
class OlderLibraryContainer {
public:
    explicit OlderLibraryContainer(const std::string& hostPath);
    ~OlderLibraryContainer();
    OlderLibraryContainer(const OlderLibraryContainer&) = delete;
    OlderLibraryContainer& operator=(const OlderLibraryContainer&) = delete;

    bool isOpen() const { return handle_ != 0; }
    // The resource's bytes as the reader loads them (padding included);
    // nothing when it does not find it. Types the reader cannot name (not
    // three or four characters) are never found.
    std::optional<std::vector<uint8_t>> load(const std::string& type, uint16_t id) const;

private:
    int16_t handle_ = 0;
};

} // namespace demo
