#pragma once
// Resource containers for the engine's resource tests: built with the writer
// at test time, damaged on purpose where a test asks, written to a fresh
// folder that goes away with the test (testfiles.h).
#include "formats/necontainer.h"
#include "testfiles.h"
#include "tools/lib/container_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace restest {

inline std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> buildContainer(const std::vector<tools::ContainerResource>& resources,
                                           const tools::ContainerOptions& options = {}) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeContainer(resources, options, out, error)) << error;
    return out;
}

inline formats::ByteView view(const std::vector<uint8_t>& bytes) {
    return {bytes.data(), bytes.size()};
}

// Where the parts of a written container lie, for tests that damage them.
struct Layout {
    size_t neOffset = 0;
    size_t tableOffset = 0;                   // file offset of the resource table
    std::vector<formats::TypeInfo> types;     // offsets within the table
    formats::ContainerLayout parsed;

    // File offset of the index-th resource record of a type.
    size_t nameInfoOffset(size_t type, size_t index) const {
        return tableOffset + types.at(type).offset + formats::kTypeInfoSize + formats::kNameInfoSize * index;
    }
    size_t typeInfoOffset(size_t type) const { return tableOffset + types.at(type).offset; }
};

inline Layout layoutOf(const std::vector<uint8_t>& bytes) {
    Layout layout;
    const auto parsed = formats::readContainerLayout(view(bytes));
    EXPECT_TRUE(parsed);
    if (!parsed)
        return layout;
    layout.parsed = *parsed;
    layout.neOffset = parsed->newHeaderOffset;
    layout.tableOffset = size_t(parsed->tableSpan.offset);
    for (auto type = formats::readTypeInfo(parsed->table, formats::kFirstTypeOffset); type && type->typeId != 0;
         type = formats::readTypeInfo(parsed->table, type->next))
        layout.types.push_back(*type);
    return layout;
}

} // namespace restest
