#pragma once
// Writes resource container files: 16-bit executable-format ("NE") files that
// carry only resources, addressed by type name and 16-bit number.
//
// Default layout, read by both code bases: the name table (type 15) comes
// first with its one resource; it holds one 12-byte entry per resource, in
// the order of the resource entries, naming the resource's type. Types are
// numbered from 16 up in the order of their names, each type's resources are
// sorted by number, and every type has at least one resource.
//
// The older library steps through the name table by a fixed 12 bytes per
// entry (11 for a three-letter type name), so its files must keep type names
// to three or four characters ("snd " keeps its space and is four).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ContainerResource {
    std::string type;   // "ASEQ", "snd ", or a standard name such as "RCDATA"
    uint16_t id = 0;    // 1 to 32767, for a numbered resource
    std::string name;   // not empty: a named resource (id is not used)
    std::vector<uint8_t> data;
};

enum class TypeStorage {
    Numbered,  // integer types (bit 15 set), named by the name table
    Named,     // types stored as names in the resource table
};

struct ContainerOptions {
    bool nameTable = true;
    TypeStorage types = TypeStorage::Numbered;
    // Offsets and lengths count in units of 2^alignShift bytes. None: the
    // smallest shift from 4 up that lets every offset and length fit.
    std::optional<int> alignShift;
    std::string moduleName = "RESOURCES";
};

// Standard type names stand for the integer types of the system
// ("RCDATA" is 10); 0 when typeName is not one of them.
uint16_t standardTypeNumber(const std::string& typeName);

// Builds the container in memory. False, with a message in error, when the
// resources cannot be stored (a duplicate, an id out of range, a name too
// long, data too large for the offsets, numbered types without a name table).
bool writeContainer(const std::vector<ContainerResource>& resources, const ContainerOptions& options,
                    std::vector<uint8_t>& out, std::string& error);

bool writeContainerFile(const std::string& path, const std::vector<ContainerResource>& resources,
                        const ContainerOptions& options, std::string& error);

} // namespace tools
